// A customer's ticket as the ticket view shows it and as it prints as an
// invoice: its lines, its payments with the deposits' share, what is still
// due, and the invoice document with the validity and terms that depend on
// whether the ticket was settled at the sale.
import { formatLocalDate, parseDateTime } from '../../foundation/format/date'
import type { InvoiceInput } from '../core/print/invoiceModel'
import type { PosCustomer, PosProduct, PosTicket, TicketItem } from '../core/records/index'
import { DEPOSIT_METHOD, DEPOSIT_METHOD_LABEL, type TicketPayment } from './customerView'
import { fromCents, toCents } from '../../foundation/format/money'

const SETTLED = 1
export const PAID_NOTES = 'Thank you for your business. PAID IN FULL.'
export const PAID_TERMS = 'PAID'
export const DUE_TERMS = 'Payment due within 30 days.'
const VALID_DAYS_SETTLED = 365
const VALID_DAYS_OPEN = 30

export interface TicketLine {
  id: number
  name: string
  quantity: number
  unit: string
  unitPrice: number
  amount: number
}

export const productName = (id: number, products: ReadonlyMap<number, Pick<PosProduct, 'name'>>): string => products.get(id)?.name || `Product #${id}`

export function ticketLines(items: Iterable<TicketItem>, products: ReadonlyMap<number, Pick<PosProduct, 'name'>>): TicketLine[] {
  return [...items].map((item) => ({
    id: item.id,
    name: productName(item.id, products),
    quantity: item.quantity,
    unit: item.unittype || 'pcs',
    unitPrice: item.unit,
    amount: item.total,
  }))
}

/** total − tax + discount, to the cent. */
export const ticketSubtotal = (t: Pick<PosTicket, 'total' | 'tax' | 'discount'>): number => fromCents(toCents(t.total) - toCents(t.tax) + toCents(t.discount))

export interface TicketBalance {
  totalPaid: number
  /** |paid − total| */
  balance: number
  /** Less was paid than the total. */
  short: boolean
}

/** What the shown payments (the deposits' share included) leave against the total. */
export function ticketBalance(total: number, payments: readonly TicketPayment[]): TicketBalance {
  const paid = payments.reduce((s, p) => s + toCents(p.amount), 0)
  return { totalPaid: fromCents(paid), balance: fromCents(Math.abs(paid - toCents(total))), short: paid < toCents(total) }
}

/** A payment's label: the deposits' share, a known method by name, else its id. */
export function paymentLabel(method: number, methodName: (id: number) => string | undefined): string {
  if (method === DEPOSIT_METHOD) return DEPOSIT_METHOD_LABEL
  return methodName(method) || `Method ${method}`
}

/** The client of the invoice: the ticket's own name and address first, else the customer's. */
export function invoiceClient(t: Pick<PosTicket, 'name' | 'address'>, customer: Pick<PosCustomer, 'name' | 'address' | 'phone' | 'email'> | undefined) {
  return {
    clientName: t.name || customer?.name || 'Cash Customer',
    clientAddress: t.address || customer?.address || '',
    clientPhone: customer?.phone ?? '',
    clientEmail: customer?.email ?? '',
  }
}

/**
 * The invoice of a customer's ticket. A settled ticket is valid a year and
 * says it is paid; an open one is valid 30 days, with the business's own
 * notes and payment due in 30 days. Throws when `created` cannot be read:
 * an invoice with no date would be wrong.
 */
export function ticketInvoice(t: PosTicket, lines: readonly TicketLine[], customer: Pick<PosCustomer, 'name' | 'address' | 'phone' | 'email'> | undefined): InvoiceInput {
  const created = t.created ? parseDateTime(t.created) : new Date(Number.NaN)
  if (Number.isNaN(created.getTime())) throw new Error(`Not a date: ${t.created}`)
  const settled = t.status === SETTLED
  const valid = new Date(created.getFullYear(), created.getMonth(), created.getDate() + (settled ? VALID_DAYS_SETTLED : VALID_DAYS_OPEN))
  return {
    invoiceNumber: `INV-${t.id}`,
    date: formatLocalDate(created),
    validThrough: formatLocalDate(valid),
    ...invoiceClient(t, customer),
    items: lines.map((l, i) => ({ id: String(i + 1), description: l.name, quantity: l.quantity, unit: l.unit, unitPrice: l.unitPrice, amount: l.amount })),
    subtotal: ticketSubtotal(t),
    tax: t.tax,
    total: t.total,
    // Left empty, the business's own notes print.
    notes: settled ? PAID_NOTES : '',
    paymentTerms: settled ? PAID_TERMS : DUE_TERMS,
  }
}
