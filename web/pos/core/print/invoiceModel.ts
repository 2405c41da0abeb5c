// The invoice (or quote) document: the print data the invoice action builds
// from a page's data and the business's letterhead, and the totals the
// template prints.
import type { InvoicePaymentMethod, InvoiceSettings } from '../state/invoices'
import { fromCents, toCents } from '../../../foundation/format/money'

export const INVOICE_JOB = 'invoice'

export interface InvoiceItem {
  /** Line number text, from "1". */
  id: string
  /** Product name, or "Product #" + id. */
  description: string
  quantity: number
  /** Unit key. */
  unit: string
  unitPrice: number
  amount: number
}

/** What a page hands to the invoice action. */
export interface InvoiceInput {
  /** "INV-" + the ticket id. */
  invoiceNumber: string
  date: string
  validThrough: string
  clientName: string
  clientAddress?: string
  clientPhone?: string
  clientEmail?: string
  items: InvoiceItem[]
  subtotal?: number
  tax?: number
  total?: number
  notes?: string
  paymentTerms?: string
}

export interface InvoicePrintData extends InvoiceInput {
  companyName: string
  companyTagline: string
  companyAddress: string
  companyPhone: string
  companyEmail: string
  clientAddress: string
  clientPhone: string
  clientEmail: string
  taxRate: number
  notes: string
  paymentTerms: string
  paymentMethods: Record<string, InvoicePaymentMethod>
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '')

/** The page's data with the letterhead, and the notes and terms of the settings where the page gave none. */
export function invoicePrintData(data: InvoiceInput, settings: InvoiceSettings): InvoicePrintData {
  const methods: Record<string, InvoicePaymentMethod> = {}
  for (const [key, m] of Object.entries(settings.paymentMethods)) methods[key] = { name: m.name, details: { ...m.details } }
  return {
    ...data,
    items: Array.isArray(data.items) ? data.items : [],
    companyName: settings.companyName,
    companyTagline: settings.tagline,
    companyAddress: settings.address,
    companyPhone: settings.phone,
    companyEmail: settings.email,
    taxRate: settings.taxRate,
    paymentMethods: methods,
    clientAddress: text(data.clientAddress),
    clientPhone: text(data.clientPhone),
    clientEmail: text(data.clientEmail),
    notes: text(data.notes) || settings.notes || '',
    paymentTerms: text(data.paymentTerms) || settings.paymentTerms || '',
  }
}

export interface InvoiceTotals {
  subtotal: number
  tax: number
  total: number
  /** Subtotal + tax − total, when the total is lower by more than half a cent; else null. */
  discount: number | null
  /** The rate as a whole percentage ("16"). */
  taxPercent: string
}

const num = (v: unknown): number | undefined => (typeof v === 'number' && Number.isFinite(v) ? v : undefined)

/**
 * Subtotal: the given one when not zero, else the sum of the item amounts.
 * Tax: the given one when there is one (0 included), else subtotal × rate.
 * Total: the given one when not zero, else subtotal + tax. A total below
 * subtotal + tax is a discount, and the invoice shows it so that its rows
 * add up.
 */
export function invoiceTotals(d: Pick<InvoicePrintData, 'items' | 'subtotal' | 'tax' | 'total' | 'taxRate'>): InvoiceTotals {
  const rate = num(d.taxRate) ?? 0
  const itemsCents = (d.items ?? []).reduce((sum, item) => sum + toCents(num(item.amount) ?? 0), 0)
  const subtotal = num(d.subtotal) || fromCents(itemsCents)
  const tax = num(d.tax) ?? subtotal * rate
  const total = num(d.total) || subtotal + tax
  const gap = toCents(subtotal + tax) - toCents(total)
  return { subtotal, tax, total, discount: gap > 0 ? fromCents(gap) : null, taxPercent: String(Math.round(rate * 100)) }
}
