// What the invoices and quotes lists show: the records of the chosen range
// (newest first, searched from three characters), their customer and items
// labels, the summary cards, the numbered page buttons, the details panel
// and the invoice document data of a record.
import { type DateRange, type DateRangeFilter, formatDateTime, formatLocalDate, parseDateTime, resolveDateRange } from '../../foundation/format/date'
import type { PosCustomer, PosProduct, PosTicket, TicketItem } from '../core/records/index'
import { decodeTicketDetails, type DecodedTicketDetails } from '../core/ticketBuilding'
import { eachTicketFacts, ticketFacts, type TicketFacts } from './ticketFacts'
import { newestFirst } from './newestFirst'
import type { InvoiceInput } from '../core/print/invoiceModel'
import { fromCents, roundToCents, sumCents, toCents } from '../../foundation/format/money'
import { pageWindow } from '../../foundation/format/paging'

export interface Lookups {
  customers: ReadonlyMap<number, PosCustomer>
  products: ReadonlyMap<number, PosProduct>
}

export const PAGE_SIZES = [10, 20, 50, 100] as const
export const SEARCH_MIN = 3
/** How long a printed quote or invoice holds. */
const VALID_DAYS = 30

/** "Customer #<cid>" when the customer is not held; the ticket's label (or "Cash Customer") without one. */
export function customerLabel(t: PosTicket, customers: ReadonlyMap<number, PosCustomer>): string {
  if (t.cid > 0) return customers.get(t.cid)?.name || `Customer #${t.cid}`
  return t.address || 'Cash Customer'
}

/** "No items", the lone product's name ("1 item" when not held), "<n> items", or "Error loading items". */
export function itemsLabel(t: PosTicket, products: ReadonlyMap<number, PosProduct>): string {
  return itemsLabelOf(ticketFacts(t).details, products)
}

function itemsLabelOf(d: DecodedTicketDetails, products: ReadonlyMap<number, PosProduct>): string {
  if (d.failed) return 'Error loading items'
  if (d.items.size === 0) return 'No items'
  if (d.items.size === 1) {
    const [item] = d.items.values()
    return products.get(item.id)?.name || '1 item'
  }
  return `${d.items.size} items`
}

const createdMs = (t: PosTicket): number => {
  const ms = ticketFacts(t).ms
  return Number.isNaN(ms) ? -Infinity : ms
}

/** The range of the shared date filter, as of `now`. */
export function rangeOf(filter: DateRangeFilter, now: Date): DateRange {
  return resolveDateRange(filter, now)
}

const inRange = (ms: number, range: DateRange) => ms >= range.start.getTime() && ms <= range.end.getTime()

/**
 * The records created in the range, newest first; a search of three or more
 * characters keeps those whose customer label, id or items label holds it.
 * Each record's time and details are read once (see ticketFacts.ts).
 */
export function listRecords(records: Iterable<PosTicket>, range: DateRange, search: string, look: Lookups): PosTicket[] {
  const needle = search.trim().length >= SEARCH_MIN ? search.trim().toLowerCase() : ''
  const [from, to] = [range.start.getTime(), range.end.getTime()]
  // Whether a customer's, a ticket label's or an items label holds the text
  // is worked out once per listing, not once per ticket; an items label
  // depends only on the lone product or on the number of items. An id can
  // only hold a text of digits.
  const customerHits = new Map<number, boolean>()
  const addressHits = new Map<string, boolean>()
  const productHits = new Map<number, boolean>()
  const countHits = new Map<number, boolean>()
  const digits = /^\d+$/.test(needle)
  const holds = (label: string) => label.toLowerCase().includes(needle)
  const itemsHit = (f: TicketFacts): boolean => {
    const hits = f.itemCount === 1 ? productHits : countHits
    const key = f.itemCount === 1 ? f.soleItem : f.itemCount
    let hit = hits.get(key)
    if (hit === undefined) hits.set(key, (hit = holds(itemsLabelOf(f.details, look.products))))
    return hit
  }
  const matches = (t: PosTicket, f: TicketFacts): boolean => {
    let hit: boolean | undefined
    if (t.cid > 0) {
      hit = customerHits.get(t.cid)
      if (hit === undefined) customerHits.set(t.cid, (hit = holds(customerLabel(t, look.customers))))
    } else {
      const label = t.address || 'Cash Customer'
      hit = addressHits.get(label)
      if (hit === undefined) addressHits.set(label, (hit = holds(label)))
    }
    return hit || (digits && String(t.id).includes(needle)) || itemsHit(f)
  }
  const kept: TicketFacts[] = []
  eachTicketFacts(records, (facts, t) => {
    const ms = facts.ms
    if (!(ms >= from && ms <= to)) return
    if (needle && !matches(t, facts)) return
    kept.push(facts)
  })
  return newestFirst(kept, (f) => f.ms).map((f) => f.ticket)
}

/** Ids of held records created inside the range: the range fetch leaves them out. */
export function heldIdsInRange(records: Iterable<PosTicket>, range: DateRange): number[] {
  const ids: number[] = []
  for (const t of records) if (inRange(createdMs(t), range)) ids.push(t.id)
  return ids
}

/** The range as the service's texts. */
export const rangeTexts = (range: DateRange) => ({ startDate: formatDateTime(range.start), endDate: formatDateTime(range.end) })

export interface ListSummary {
  count: number
  /** In cents, summed exactly. */
  totalCents: number
  averageCents: number
}

export function listSummary(list: readonly PosTicket[]): ListSummary {
  const totalCents = sumCents(list.map((t) => t.total))
  return { count: list.length, totalCents, averageCents: list.length ? Math.round(totalCents / list.length) : 0 }
}

/** "<n> invoice found " / "<n> invoices found ". */
export const foundText = (n: number, noun: string) => `${n} ${noun}${n === 1 ? '' : 's'} found `

export interface Paging {
  pages: number
  page: number
  from: number
  to: number
}

/** The page clamped to what there is, and the 1-based range it shows. */
export function paging(count: number, page: number, size: number): Paging {
  const { pages, page: p, first, last } = pageWindow(count, page, size)
  return { pages, page: p, from: first, to: last }
}

export interface DetailLine {
  name: string
  quantity: number
  unitPrice: number
  amount: number
}

export interface RecordDetails {
  subtotal: number
  discount: number
  tax: number
  total: number
  lines: DetailLine[]
}

const productName = (item: TicketItem, products: ReadonlyMap<number, PosProduct>) => products.get(item.id)?.name || `Product #${item.id}`

/** The details panel: totals and each item with quantity × unit price. */
export function recordDetails(t: PosTicket, products: ReadonlyMap<number, PosProduct>): RecordDetails {
  const lines = [...decodeTicketDetails(t).items.values()].map((item) => ({
    name: productName(item, products),
    quantity: item.quantity,
    unitPrice: item.unit,
    amount: roundToCents(item.quantity * item.unit),
  }))
  return { subtotal: subtotalOf(t), discount: t.discount, tax: t.tax, total: t.total, lines }
}

/** total − tax + discount, to the cent. */
const subtotalOf = (t: PosTicket) => fromCents(toCents(t.total) - toCents(t.tax) + toCents(t.discount))

/**
 * The invoice document of a record: items numbered from "1" in stored
 * order, the held customer's particulars (or the ticket's label), the
 * date of `created` and a validity of 30 days from today. Throws when the
 * details cannot be read: an invoice without its lines would be wrong.
 */
export function invoiceData(t: PosTicket, look: Lookups, now: Date): InvoiceInput {
  const d = decodeTicketDetails(t)
  if (d.failed) throw new Error('The items of this record cannot be read.')
  const items = [...d.items.values()].map((item, i) => ({
    id: String(i + 1),
    description: productName(item, look.products),
    quantity: item.quantity,
    unit: item.unittype || 'pcs',
    unitPrice: item.unit,
    amount: item.total,
  }))
  const customer = t.cid > 0 ? look.customers.get(t.cid) : undefined
  const created = parseDateTime(t.created)
  if (Number.isNaN(created.getTime())) throw new Error(`Not a date: ${t.created}`)
  const valid = new Date(now.getFullYear(), now.getMonth(), now.getDate() + VALID_DAYS)
  return {
    items,
    invoiceNumber: `INV-${t.id}`,
    date: formatLocalDate(created),
    validThrough: formatLocalDate(valid),
    clientName: customer ? customer.name : t.address || 'Cash Customer',
    clientAddress: customer?.address ?? '',
    clientPhone: customer?.phone ?? '',
    clientEmail: customer?.email ?? '',
    subtotal: subtotalOf(t),
    tax: t.tax,
    total: t.total,
  }
}

/** A number the WhatsApp form may send: 10 characters or more. */
export const PHONE_MIN = 10
export const phoneSendable = (phone: string) => phone.trim().length >= PHONE_MIN
