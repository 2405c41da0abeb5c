// The stock sheet and delivery documents: their print data and rows.
import { PosProduct, type CustomerHold, type PosSession, type StockSheetDetails } from '../records/index'
import { shortDate } from './statementModel'
import { formatMoney, formatNumber } from '../../../foundation/format/number'

export interface StocksheetPrintData {
  type: string
  session: PosSession
  products: ReadonlyMap<number, PosProduct>
  stocksheet: StockSheetDetails
  customerHolds: ReadonlyMap<number, CustomerHold>
}

export interface StocksheetRow {
  n: number
  id: number
  name: string
  price: string
  open: string
  held: string
}

/** Goods kept for customers and not yet handed over (open holds), by product. */
export function heldByProduct(holds: Iterable<CustomerHold>): Map<number, number> {
  const out = new Map<number, number>()
  for (const h of holds) if (h.status === 0) out.set(h.product, (out.get(h.product) ?? 0) + h.remaining)
  return out
}

/** One row per item of the sheet, in the products' display order; "Add", "Total" and "Close" are left for handwriting. */
export function stocksheetRows(data: StocksheetPrintData): StocksheetRow[] {
  const held = heldByProduct(data.customerHolds?.values() ?? [])
  const items = [...(data.stocksheet?.items?.values() ?? [])].map((item) => ({
    item,
    product: data.products?.get(item.id) ?? new PosProduct(),
  }))
  items.sort((a, b) => a.product.did - b.product.did)
  return items.map(({ item, product }, i) => ({
    n: i + 1,
    id: item.id,
    name: product.name,
    price: formatMoney(product.sell),
    open: formatNumber(item.open),
    held: formatNumber(held.get(item.id) ?? 0),
  }))
}

/** The session's start as a local date. */
export function sessionDate(session: Pick<PosSession, 'started'> | null | undefined): string {
  const text = session?.started ?? ''
  const d = new Date(text.includes(' ') ? text.replace(' ', 'T') : text)
  return Number.isNaN(d.getTime()) ? text : d.toLocaleDateString()
}

export interface DeliveryPrintData {
  /** "order" an order sheet, "full" a priced delivery note, anything else an unpriced note. */
  mode: string
  supplier: { id: number; name: string }
  date: string
  deliveryId: number | null
  sessionId: number
  items: { productId: number; productName: string; quantity: number; buyPrice: number }[]
  totalQuantity: number
  totalAmount: number
}

export interface DeliveryDocument {
  heading: 'ORDER SHEET' | 'DELIVERY NOTE'
  priced: boolean
  dateText: string
  reference: string
  secondSignature: string
  rows: { n: number; id: number; name: string; quantity: string; price: string; total: string }[]
}

export function deliveryDocument(data: DeliveryPrintData): DeliveryDocument {
  const priced = data.mode === 'full'
  const id = data.deliveryId
  return {
    heading: data.mode === 'order' ? 'ORDER SHEET' : 'DELIVERY NOTE',
    priced,
    dateText: shortDate(data.date),
    reference: `Delivery #: ${id === null || id === undefined || id === 0 ? 'NEW' : id} | Session: #${data.sessionId}`,
    secondSignature: `${data.mode === 'order' ? 'Supplier' : 'Received By'}: _______________________`,
    rows: (data.items ?? []).map((item, i) => ({
      n: i + 1,
      id: item.productId,
      name: item.productName,
      quantity: formatNumber(item.quantity),
      price: priced ? formatMoney(item.buyPrice) : '',
      total: priced ? formatMoney(item.quantity * item.buyPrice) : '',
    })),
  }
}
