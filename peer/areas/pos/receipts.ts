// Receipt copies the stand-in sends with a sale or a reprint, built from the
// stored ticket: as many copies as the business's receipt settings ask for,
// each one JSON text.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { PaymentMethodCategory as C, PaymentProvider } from '../../../web/foundation/records/index'
import { PosCustomer, PosProduct, PosSettings, type PosTicket, type TicketItem } from '../../../web/pos/core/records/index'
import { readTicketDetails } from './ticketDetails'
import type { ReceiptAdjustmentLine, ReceiptData, ReceiptLine } from '../../../web/pos/core/receipts/receiptData'
import { WALK_IN } from './catalogue'
import { fromCents, roundToCents, toCents } from '../../../web/foundation/format/money'
import { formatDayMonthYear, formatTimeShort } from '../../../web/foundation/format/date'

/** What a receipt needs of the business besides the ticket. */
export interface ReceiptContext {
  settings: PosSettings
  businessName: string
  products: ReadonlyMap<string, SFSObject>
  customers: ReadonlyMap<string, SFSObject>
  providers: ReadonlyMap<string, SFSObject>
  cashier: string
}

/** Receipt copies by the settings: 0 all (the customer copies, then a kitchen copy), 1 the customer copy, 2 customer and kitchen, 3 none. */
export function receiptCopies(settings: Pick<PosSettings, 'receiptMode' | 'numOfReceipts'>): { customer: number; kitchen: boolean } {
  switch (settings.receiptMode) {
    case 1:
      return { customer: 1, kitchen: false }
    case 2:
      return { customer: 1, kitchen: true }
    case 3:
      return { customer: 0, kitchen: false }
    default:
      return { customer: Math.max(1, Math.min(5, settings.numOfReceipts)), kitchen: true }
  }
}

/** The M-Pesa instruction of the first M-Pesa method the settings choose for receipts. */
function instruction(ctx: ReceiptContext): Pick<ReceiptData, 'paymentMode' | 'mpesaAccount' | 'mpesaPaybill'> {
  for (const text of ctx.settings.paymentMethods.split(',')) {
    const record = ctx.providers.get(text.trim())
    if (!record) continue
    const p = new PaymentProvider().decode(record)
    switch (p.category) {
      case C.METHOD_MPESA_TILL:
        return { paymentMode: 2, mpesaAccount: p.account3 }
      case C.METHOD_MPESA_PABYILL:
        return { paymentMode: 1, mpesaPaybill: p.account2, mpesaAccount: p.account3 }
      case C.METHOD_MPESA_POCHI:
        return { paymentMode: 3, mpesaAccount: p.account3 }
      case C.METHOD_MPESA_CLIENT:
        return { paymentMode: 0, mpesaAccount: p.account3 }
    }
  }
  return {}
}

const productName = (ctx: ReceiptContext, id: number): string => {
  const r = ctx.products.get(String(id))
  return r ? new PosProduct().decode(r).name : `Product #${id}`
}

function lines(ctx: ReceiptContext, items: Iterable<TicketItem>): { products: ReceiptLine[]; adjustments: ReceiptAdjustmentLine[] } {
  const products: ReceiptLine[] = []
  const adjustments: ReceiptAdjustmentLine[] = []
  for (const item of items) {
    const name = productName(ctx, item.id)
    products.push({ name, quantity: item.quantity, unitPrice: item.unit, totalPrice: item.total })
    for (const a of item.adjustments) {
      adjustments.push({ type: a.type, name, quantity: a.quantity, unitPrice: item.unit, totalPrice: roundToCents(a.quantity * item.unit) })
    }
  }
  return { products, adjustments }
}

/** The receipt document of one or more stored tickets (several for a combined bill). */
export function receiptData(ctx: ReceiptContext, tickets: readonly PosTicket[], isReprint: boolean): ReceiptData {
  const first = tickets[0]
  const merged = new Map<number, TicketItem>()
  let total = 0
  let discount = 0
  let tax = 0
  for (const t of tickets) {
    total += toCents(t.total)
    discount += toCents(t.discount)
    tax += toCents(t.tax)
    for (const item of readTicketDetails(t).items.values()) {
      const held = merged.get(item.id)
      if (!held) merged.set(item.id, item)
      else {
        held.quantity += item.quantity
        held.total = roundToCents(held.total + item.total)
        held.adjustments.push(...item.adjustments)
      }
    }
  }
  const created = new Date(first.created.replace(' ', 'T'))
  const valid = !Number.isNaN(created.getTime())
  const customer = ctx.customers.get(String(first.cid))
  const { products, adjustments } = lines(ctx, merged.values())
  const s = ctx.settings
  return {
    businessName: s.businessName || ctx.businessName,
    businessAddress: s.businessAddress,
    businessPhone: s.businessPhone,
    receiptNumber: tickets.map((t) => String(t.id)).join(' + '),
    date: valid ? formatDayMonthYear(created) : '',
    time: valid ? formatTimeShort(created) : '',
    name: customer && first.cid !== WALK_IN ? new PosCustomer().decode(customer).name : '',
    address: first.address,
    products,
    adjustmentLines: adjustments,
    discount: fromCents(discount),
    tax: fromCents(tax),
    total: fromCents(total),
    showPrices: true,
    isReprint,
    ...instruction(ctx),
    cashier: ctx.cashier,
  }
}

/** The copies of a receipt as the settings ask for them, as JSON texts. */
export function receiptTexts(ctx: ReceiptContext, tickets: readonly PosTicket[], isReprint: boolean): string[] {
  const { customer, kitchen } = isReprint ? { customer: receiptCopies(ctx.settings).customer > 0 ? 1 : 0, kitchen: false } : receiptCopies(ctx.settings)
  const data = receiptData(ctx, tickets, isReprint)
  const out: string[] = []
  for (let i = 0; i < customer; i++) out.push(JSON.stringify(data))
  if (kitchen) out.push(JSON.stringify({ ...data, showPrices: false }))
  return out
}
