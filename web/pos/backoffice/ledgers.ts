// The four ledgers of the reports page, worked out from the held records of
// a period: the general sales ledger, a customer's ledger with the debt
// brought from a previous system, a product's sales and a supplier's
// deliveries and payments. Amounts are summed in cents; entries are ordered
// by their parsed time, never by their texts (an ISO date and a local
// date-time text do not sort together).
import { type DateRange, parseDateTime, resolveDateRange } from '../../foundation/format/date'
import type { CustomerDeposit, Delivery, PosCustomer, PosProduct, PosTicket, SupplierPayment } from '../core/records/index'
import { decodeDeliveryDetails } from '../core/ticketBuilding'
import { eachTicketFacts, factsOfList, keepFactsOfList, ticketFacts, type TicketFacts } from './ticketFacts'
import { newestFirst } from './newestFirst'
import { fromCents, roundQuantity, toCents } from '../../foundation/format/money'

export type LedgerType = 'general' | 'customer' | 'product' | 'suppliers'

const timeOf = (text: string): number => {
  const ms = parseDateTime(text).getTime()
  return Number.isNaN(ms) ? 0 : ms
}

/** "alltime" has no period; "custom" with a date missing is today. */
export function ledgerPeriod(timeFilter: string, customStart: string, customEnd: string, now: Date): DateRange | null {
  if (timeFilter === 'alltime') return null
  if (timeFilter === 'custom' && (!customStart || !customEnd)) return resolveDateRange({ timeFilter: 'today', startDate: '', endDate: '' }, now)
  return resolveDateRange({ timeFilter, startDate: customStart, endDate: customEnd }, now)
}

export function inPeriod(created: string, period: DateRange | null): boolean {
  if (!period) return true
  const ms = parseDateTime(created).getTime()
  return ms >= period.start.getTime() && ms <= period.end.getTime()
}

/** Held tickets of the period (of one customer when `cid` is given), newest first. */
export function periodTickets(tickets: Iterable<PosTicket>, period: DateRange | null, cid?: number): PosTicket[] {
  const [from, to] = period ? [period.start.getTime(), period.end.getTime()] : [-Infinity, Infinity]
  const facts: TicketFacts[] = []
  const take = (f: TicketFacts): void => {
    if (!period || (f.ms >= from && f.ms <= to)) facts.push(f)
  }
  // One customer's tickets are read alone; the others' details are never needed.
  if (cid !== undefined) for (const t of tickets) t.cid === cid && take(ticketFacts(t))
  else eachTicketFacts(tickets, take)
  const ordered = newestFirst(facts, (f) => (Number.isNaN(f.ms) ? 0 : f.ms))
  const list: PosTicket[] = new Array(ordered.length)
  for (let i = 0; i < ordered.length; i++) list[i] = ordered[i].ticket
  // The ledgers read these tickets' facts next: leave them beside the list.
  keepFactsOfList(list, ordered)
  return list
}

/** Σ of a ticket's payments in cents; 0 when its details cannot be read. */
export function ticketCreditCents(t: PosTicket): number {
  return ticketFacts(t).creditCents
}

// --- general ---------------------------------------------------------------

export interface GeneralRow {
  ticket: PosTicket
  debit: number
  credit: number
  balance: number
}

export interface GeneralLedger {
  rows: GeneralRow[]
  totalSales: number
  paidAmount: number
  outstanding: number
  transactions: number
}

/** `tickets` newest first, as `periodTickets` gives them. */
export function generalLedger(tickets: readonly PosTicket[]): GeneralLedger {
  let balance = 0
  let sales = 0
  let paid = 0
  const rows: GeneralRow[] = new Array(tickets.length)
  const factsAt = factsOfList(tickets)
  for (let i = tickets.length - 1; i >= 0; i--) {
    const t = tickets[i]
    const debit = toCents(t.total)
    const credit = factsAt(i).creditCents
    balance += credit - debit
    sales += debit
    if (t.status === 1) paid += debit
    rows[i] = { ticket: t, debit: fromCents(debit), credit: fromCents(credit), balance: fromCents(balance) }
  }
  return { rows, totalSales: fromCents(sales), paidAmount: fromCents(paid), outstanding: fromCents(sales - paid), transactions: tickets.length }
}

// --- customer and supplier entries -----------------------------------------

export type EntryType = 'sale' | 'deposit' | 'delivery' | 'payment'

export interface LedgerEntry {
  key: string
  type: EntryType
  date: string
  reference: string
  description: string
  debit: number
  credit: number
  balance: number
}

export interface EntryLedger {
  /** Newest first. */
  entries: LedgerEntry[]
  totalDebit: number
  totalCredit: number
  /** credit − debit. */
  net: number
}

export const OPENING_KEY = 'opening-debt'

/** Oldest first by parsed time, the opening entry first among equals; running balance += credit − debit. */
function settle(entries: Omit<LedgerEntry, 'balance'>[]): EntryLedger {
  const sorted = entries
    .map((e, i) => ({ e, ms: timeOf(e.date), i }))
    .sort((a, b) => a.ms - b.ms || Number(b.e.key === OPENING_KEY) - Number(a.e.key === OPENING_KEY) || a.i - b.i)
  let balance = 0
  let debit = 0
  let credit = 0
  const out: LedgerEntry[] = []
  for (const { e } of sorted) {
    balance += toCents(e.credit) - toCents(e.debit)
    debit += toCents(e.debit)
    credit += toCents(e.credit)
    out.push({ ...e, balance: fromCents(balance) })
  }
  return { entries: out.reverse(), totalDebit: fromCents(debit), totalCredit: fromCents(credit), net: fromCents(credit - debit) }
}

export interface CustomerLedger extends EntryLedger {
  depositsTotal: number
  depositsCount: number
}

/**
 * A customer's ledger: the opening debt (dated a second before the oldest
 * ticket of the period, or at 1970-01-01 UTC without one), the tickets of
 * the period and its deposits that were not deleted.
 */
export function customerLedger(
  customer: Pick<PosCustomer, 'id' | 'debt'>,
  tickets: readonly PosTicket[],
  deposits: Iterable<CustomerDeposit>,
  period: DateRange | null,
  methodName: (id: number) => string,
): CustomerLedger {
  const entries: Omit<LedgerEntry, 'balance'>[] = []
  if (customer.debt > 0) {
    const oldest = tickets.length ? Math.min(...tickets.map((t) => timeOf(t.created))) : null
    entries.push({
      key: OPENING_KEY,
      type: 'sale',
      date: new Date(oldest === null ? 0 : oldest - 1000).toISOString(),
      reference: 'B/F',
      description: 'Opening Balance (Previous System)',
      debit: customer.debt,
      credit: 0,
    })
  }
  for (const t of tickets) {
    entries.push({ key: `sale-${t.id}`, type: 'sale', date: t.created, reference: `INV-${t.id}`, description: `Sale - ${ticketFacts(t).details.items.size} items`, debit: t.total, credit: fromCents(ticketCreditCents(t)) })
  }
  let depositCents = 0
  let depositCount = 0
  for (const d of deposits) {
    if (d.cid !== customer.id || d.deleted || !inPeriod(d.created, period)) continue
    depositCents += toCents(d.amount)
    depositCount++
    entries.push({ key: `deposit-${d.id}`, type: 'deposit', date: d.created, reference: `DEP-${d.id}`, description: d.notes ? `Deposit - ${d.notes}` : `Deposit (${methodName(d.method)})`, debit: 0, credit: d.amount })
  }
  return { ...settle(entries), depositsTotal: fromCents(depositCents), depositsCount: depositCount }
}

export interface SupplierLedger extends EntryLedger {
  deliveries: number
  payments: number
}

export function supplierLedger(
  supplierId: number,
  deliveries: Iterable<Delivery>,
  payments: Iterable<SupplierPayment>,
  period: DateRange | null,
  now: Date,
  methodName: (id: number) => string,
): SupplierLedger {
  const entries: Omit<LedgerEntry, 'balance'>[] = []
  const mine = [...deliveries].filter((d) => d.supplier === supplierId && inPeriod(d.created, period)).sort((a, b) => b.id - a.id)
  for (const d of mine) {
    const decoded = decodeDeliveryDetails(d)
    entries.push({ key: `delivery-${d.id}`, type: 'delivery', date: d.created || now.toISOString(), reference: `DEL-${d.id}`, description: `Delivery - ${decoded.items.size} items`, debit: fromCents(toCents(decoded.total)), credit: 0 })
  }
  let paymentCount = 0
  for (const p of payments) {
    if (p.supplier !== supplierId || p.deleted || !inPeriod(p.created, period)) continue
    paymentCount++
    entries.push({ key: `payment-${p.id}`, type: 'payment', date: p.created, reference: `PAY-${p.id}`, description: p.notes ? `Payment - ${p.notes}` : `Payment (${methodName(p.method)})`, debit: 0, credit: p.amount })
  }
  return { ...settle(entries), deliveries: mine.length, payments: paymentCount }
}

/** The supplier balance card's word: "Owed" when the net (credit − debit) is 0 or more, else "Credit". */
export const supplierBalanceWord = (net: number): 'Owed' | 'Credit' => (net >= 0 ? 'Owed' : 'Credit')

// --- product ----------------------------------------------------------------

export interface ProductRow {
  key: string
  ticketId: number
  date: string
  product: string
  customer: string
  quantity: number
  unit: string
  unitPrice: number
  total: number
}

export interface ProductLedger {
  rows: ProductRow[]
  totalQuantity: number
  totalAmount: number
  averagePrice: number
}

/** "Walk-in Customer" without one; the held name or "Customer #<id>". */
export function ticketCustomerName(t: Pick<PosTicket, 'cid'>, customers: ReadonlyMap<number, PosCustomer>): string {
  if (!t.cid) return 'Walk-in Customer'
  return customers.get(t.cid)?.name || `Customer #${t.cid}`
}

/** `tickets` newest first; every product's items, or only those of `productId`. */
export function productLedger(tickets: readonly PosTicket[], productId: number | null, products: ReadonlyMap<number, PosProduct>, customers: ReadonlyMap<number, PosCustomer>): ProductLedger {
  const rows: ProductRow[] = []
  let quantity = 0
  let total = 0
  for (const t of tickets) {
    for (const item of ticketFacts(t).details.items.values()) {
      if (productId !== null && item.id !== productId) continue
      quantity += item.quantity
      total += toCents(item.total)
      rows.push({
        key: `${t.id}-${item.id}`,
        ticketId: t.id,
        date: t.created,
        product: products.get(item.id)?.name || `Product #${item.id}`,
        customer: ticketCustomerName(t, customers),
        quantity: item.quantity,
        unit: item.unittype || 'pcs',
        unitPrice: item.unit,
        total: item.total,
      })
    }
  }
  const totalQuantity = roundQuantity(quantity)
  return { rows, totalQuantity, totalAmount: fromCents(total), averagePrice: totalQuantity === 0 ? 0 : fromCents(total) / totalQuantity }
}

// --- statements -------------------------------------------------------------

/** The entity's name with every character but A-Z, a-z and 0-9 as "_", cut to 20 characters. */
export const fileStem = (name: string): string => name.replace(/[^A-Za-z0-9]/g, '_').slice(0, 20)

/**
 * A statement's period: the chosen one, or with "All Time" from the oldest
 * entry's date (the opening entry's placeholder date left out; the
 * statement date when there is none) to now.
 */
export function statementPeriod(period: DateRange | null, entries: readonly LedgerEntry[], now: Date): { periodStart: string; periodEnd: string } {
  if (period) return { periodStart: period.start.toISOString(), periodEnd: period.end.toISOString() }
  const dated = entries.filter((e) => !(e.key === OPENING_KEY && timeOf(e.date) === 0)).map((e) => timeOf(e.date))
  const start = dated.length ? new Date(Math.min(...dated)) : now
  return { periodStart: start.toISOString(), periodEnd: now.toISOString() }
}
