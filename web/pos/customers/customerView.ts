// One customer as the customers page shows them: the period chosen on their
// deposits and tickets tabs, the figure cards over it, their tickets with
// what their deposits cover, and the range requests that fetch their
// records. Plain functions over records; amounts are summed in cents.
import { formatDateTime, parseDateTime, resolveDateRange, TIME_FILTERS } from '../../foundation/format/date'
import { DataRequest } from '../../foundation/business/dataRequest'
import { allocateDeposits, ticketCoverage, type CoverageStatus } from '../core/allocateDeposits'
import type { CustomerDeposit, PosCustomer, PosTicket } from '../core/records/index'
import { fromCents, roundToCents, toCents } from '../../foundation/format/money'

/** The period buttons of a customer's tabs: the named periods but the last six months. */
export const CUSTOMER_PERIODS = TIME_FILTERS.filter((f) => f.value !== '6months')

/** The method key under which a ticket shows its share of the deposits. */
export const DEPOSIT_METHOD = -1
export const DEPOSIT_METHOD_LABEL = 'Deposit (from balance)'
const SETTLED = 1

export interface CustomerPeriod {
  customerDataTimeFilter: string
  customerDataCustomStart: string
  customerDataCustomEnd: string
}

/** The period's bounds in milliseconds; null for "All Time", which has none. */
export function periodBounds(p: CustomerPeriod, now: Date): { start: number; end: number } | null {
  if (p.customerDataTimeFilter === 'alltime') return null
  const r = resolveDateRange({ timeFilter: p.customerDataTimeFilter, startDate: p.customerDataCustomStart, endDate: p.customerDataCustomEnd }, now)
  return { start: r.start.getTime(), end: r.end.getTime() }
}

/** Whether a service date-time falls in the bounds; one that cannot be read is outside any bounds. */
export function inPeriod(created: string, bounds: { start: number; end: number } | null): boolean {
  if (bounds === null) return true
  const t = created ? parseDateTime(created).getTime() : Number.NaN
  return !Number.isNaN(t) && t >= bounds.start && t <= bounds.end
}

const newestFirst = <T extends { id: number }>(list: T[]): T[] => list.sort((a, b) => b.id - a.id)

/** The customer's deposits in the period, newest first, deleted ones included. */
export function customerDeposits(cid: number, deposits: Iterable<CustomerDeposit>, bounds: { start: number; end: number } | null): CustomerDeposit[] {
  return newestFirst([...deposits].filter((d) => d.cid === cid && inPeriod(d.created, bounds)))
}

export interface CustomerCards {
  purchased: number
  deposits: number
  /** Settled at the sale. */
  paid: number
  /** Taken on credit. */
  credited: number
  totalGiven: number
  openingDebt: number
  net: number
}

/** The figure cards over the tickets and deposits of the period. */
export function customerCards(customer: Pick<PosCustomer, 'debt' | 'balance'>, tickets: Iterable<Pick<PosTicket, 'total' | 'status'>>, deposits: Iterable<Pick<CustomerDeposit, 'amount' | 'deleted'>>): CustomerCards {
  let purchased = 0
  let paid = 0
  let credited = 0
  let given = 0
  for (const t of tickets) {
    purchased += toCents(t.total)
    if (t.status === SETTLED) paid += toCents(t.total)
    else if (t.status === 0) credited += toCents(t.total)
  }
  for (const d of deposits) if (!d.deleted) given += toCents(d.amount)
  return {
    purchased: fromCents(purchased),
    deposits: fromCents(given),
    paid: fromCents(paid),
    credited: fromCents(credited),
    totalGiven: fromCents(given + paid),
    openingDebt: roundToCents(customer.debt),
    net: roundToCents(customer.balance),
  }
}

/** "+" before an amount at or above zero: the cards' signed figures. */
export const signed = (x: number, format: (v: number) => string): string => (x >= 0 ? `+${format(x)}` : format(x))

export interface TicketPayment {
  method: number
  amount: number
}

export interface CustomerTicketRow {
  ticket: PosTicket
  items: number
  paid: number
  /** What the deposits give this ticket. */
  given: number
  covered: number
  due: number
  status: CoverageStatus
  /** Its payments by method, the deposits' share last under `DEPOSIT_METHOD`. */
  payments: TicketPayment[]
  /** The details could not be read: no items, no payments. */
  failed: boolean
}

type Decoder = (t: PosTicket) => { items: Map<number, unknown>; payments: Map<number, number>; failed: boolean }

/**
 * Every held ticket of the customer, newest first, each with its share of
 * the deposits. The deposits count whatever the period, and every open
 * ticket takes part in the walk, so a ticket's share does not change with
 * the period shown.
 */
export function customerTickets(customer: Pick<PosCustomer, 'id' | 'debt'>, tickets: Iterable<PosTicket>, deposits: Iterable<CustomerDeposit>, decode: Decoder): CustomerTicketRow[] {
  const own = [...tickets].filter((t) => t.cid === customer.id)
  const decoded = new Map(own.map((t) => [t.id, decode(t)]))
  const paidOf = (id: number) => {
    let sum = 0
    for (const a of decoded.get(id)!.payments.values()) sum += toCents(a)
    return fromCents(sum)
  }
  const given = allocateDeposits(customer, own.map((t) => ({ id: t.id, cid: t.cid, status: t.status, total: t.total, paid: paidOf(t.id) })), deposits)
  return newestFirst(own).map((ticket) => {
    const d = decoded.get(ticket.id)!
    const paid = paidOf(ticket.id)
    const share = given.get(ticket.id) ?? 0
    const payments = [...d.payments].map(([method, amount]) => ({ method, amount }))
    if (share > 0) payments.push({ method: DEPOSIT_METHOD, amount: share })
    return { ticket, items: d.items.size, paid, given: share, ...ticketCoverage(ticket.total, paid, share), payments, failed: d.failed }
  })
}

export type TicketStatusFilter = 'pending' | 'paid' | 'all'

export const TICKET_STATUS_FILTERS: { value: TicketStatusFilter; label: string; empty: string }[] = [
  { value: 'pending', label: 'Pending Only (Debt)', empty: 'No pending tickets' },
  { value: 'paid', label: 'Paid Only', empty: 'No paid tickets' },
  { value: 'all', label: 'All Tickets', empty: 'No tickets found' },
]

/** The rows of the period that the status filter lets through; a partly covered ticket is neither pending nor paid. */
export function shownTickets(rows: readonly CustomerTicketRow[], filter: TicketStatusFilter, bounds: { start: number; end: number } | null): CustomerTicketRow[] {
  return rows.filter((r) => inPeriod(r.ticket.created, bounds) && (filter === 'all' || r.status === filter))
}

export const STATUS_LABEL: Record<CoverageStatus, string> = { pending: 'Pending', partial: 'Partial', paid: 'Paid' }

/**
 * The range request of a customer's tickets or deposits: those of the
 * customer not held yet, within the period unless it is "All Time".
 */
export function customerDataRequest(key: 'tickets' | 'customerDeposits', cid: number, held: Iterable<{ id: number; cid: number }>, bounds: { start: number; end: number } | null): DataRequest {
  const request = new DataRequest()
  request.keys = [key]
  request.filters = [cid]
  request.existingKeys = [...held].filter((r) => r.cid === cid).map((r) => r.id)
  if (bounds !== null) {
    request.startDate = formatDateTime(new Date(bounds.start))
    request.endDate = formatDateTime(new Date(bounds.end))
  }
  return request
}

/** The fields whose change reloads the details form: the record as the service holds it. */
export function recordKey(c: PosCustomer | undefined): string {
  return c ? JSON.stringify(c) : ''
}
