// What the sales page shows of one session on one day, worked out from the
// held records: the day's sessions, the tickets of the session (all, the
// cashier's, and those of the chosen status), how much of each ticket the
// customer's deposits cover, and the page's figures. Statistics live in
// salesStatistics.ts and the daily SMS report in salesSmsReport.ts.
//
// Money is summed in cents: a session holds thousands of tickets and the
// figures must agree to the cent with the ticket lines. The service's
// date-time texts are local times, so a ticket's day is the date part of
// its text, never a UTC date.
import type { CustomerDeposit, PosCustomer, PosSession, PosTicket } from '../core/records/index'
import { WALK_IN_CUSTOMER, allocateDepositsOfCustomers, type CoverageStatus } from '../core/allocateDeposits'
import { finiteOr0, fromCents, toCents } from '../../foundation/format/money'
import { parseDateTime, isOnDay } from '../../foundation/format/date'

// ---------------------------------------------------------------- records ---

export type SaleTicket = Pick<PosTicket, 'id' | 'cid' | 'uid' | 'session' | 'status' | 'total' | 'created' | 'details'>
export type SaleSession = Pick<PosSession, 'id' | 'status' | 'started' | 'stopped'>
export type SaleCustomer = Pick<PosCustomer, 'id' | 'name' | 'debt' | 'balance' | 'smsDisabled'>
export type SaleDeposit = Pick<CustomerDeposit, 'id' | 'cid' | 'method' | 'amount' | 'deleted' | 'created'>

/** An item of a ticket's decoded details, as far as this page reads it. */
export interface SaleItem {
  id: number
  quantity: number
  total: number
  unit?: number
  orig?: number
  baseQuantity?: number
  adjustments?: unknown[]
}

/** A ticket's decoded details: items by product id, amounts paid by provider id. */
export interface SaleDetails {
  items: ReadonlyMap<number, SaleItem>
  payments: ReadonlyMap<number, number>
}

/** Reads a ticket's details; the page passes a cached decoder (ticketDecodeCache.ts). */
export type DecodeTicket = (ticket: SaleTicket) => SaleDetails

/** Records by id: a store collection, or any list of records. */
export type ById<R extends { id: number }> = ReadonlyMap<number, R> | Iterable<R>

export function byId<R extends { id: number }>(records: ById<R>): ReadonlyMap<number, R> {
  if (records instanceof Map) return records as ReadonlyMap<number, R>
  const m = new Map<number, R>()
  for (const r of records as Iterable<R>) m.set(r.id, r)
  return m
}

export const NO_CUSTOMER = 0
export { WALK_IN_CUSTOMER }

/** A customer whose tickets belong to an account (not "none", not the walk-in customer). */
export const isAccountCustomer = (cid: number): boolean => cid !== NO_CUSTOMER && cid !== WALK_IN_CUSTOMER

// ------------------------------------------------------------------ dates ---

/** A closed session ends when it stopped; an open one (or one without a readable stop) runs until now. */
export function sessionEnd(session: SaleSession, now: Date): Date {
  if (session.status !== 0 && session.stopped) {
    const d = parseDateTime(session.stopped)
    if (!Number.isNaN(d.getTime())) return d
  }
  return now
}

export const isLiveSession = (session: SaleSession): boolean => session.status === 0

// ------------------------------------------------------- day and session ---

/**
 * The sessions to offer for a day, newest first: those started on the day,
 * and those with a ticket created on the day (an evening session whose
 * sales run past midnight belongs to both days).
 */
export function daySessions<S extends SaleSession>(sessions: Iterable<S>, tickets: Iterable<Pick<SaleTicket, 'session' | 'created'>>, day: string): S[] {
  const sold = new Set<number>()
  for (const t of tickets) if (isOnDay(t.created, day)) sold.add(t.session)
  const out: S[] = []
  for (const s of sessions) if (sold.has(s.id) || isOnDay(s.started, day)) out.push(s)
  return out.sort((a, b) => b.id - a.id)
}

/** The session to show once the day's sessions are known: the newest when none is chosen, none when the chosen one left the day. */
export function chooseSession(current: number, daySessionIds: readonly number[]): number {
  if (current === 0) return daySessionIds[0] ?? 0
  return daySessionIds.includes(current) ? current : 0
}

// ------------------------------------------------------ paid and covered ---

// What the page sums of a ticket's details, kept on the decoded object
// itself: it lives exactly as long as the cache keeps that object.
const PAID = Symbol('paidCents')
const SOLE = Symbol('soleMethod')
const METHODS = Symbol('methodCents')

interface SaleFacts {
  /** Σ payments, cents. */
  [PAID]?: number
  /** The provider id of the only payment; NaN with none or several. Most tickets are paid one way, and their sums need nothing more. */
  [SOLE]?: number
  /** Provider id and amount in cents, pair after pair. */
  [METHODS]?: number[]
}

function learnFacts(details: SaleDetails): { paid: number; sole: number; methods: number[] } {
  let paid = 0
  const methods: number[] = []
  for (const [id, v] of details.payments) {
    const c = toCents(v)
    paid += c
    methods.push(id, c)
  }
  const sole = methods.length === 2 ? methods[0] : NaN
  // A frozen object from some other decoder is summed again each time instead.
  if (Object.isExtensible(details)) {
    Object.defineProperty(details, PAID, { value: paid, enumerable: false })
    Object.defineProperty(details, SOLE, { value: sole, enumerable: false })
    Object.defineProperty(details, METHODS, { value: methods, enumerable: false })
  }
  return { paid, sole, methods }
}

/** Σ of the payments of decoded details, in cents. */
export function paidCentsOf(details: SaleDetails): number {
  const paid = (details as SaleFacts)[PAID]
  return paid !== undefined ? paid : learnFacts(details).paid
}

/** The provider id of the only payment of decoded details (which is then all they paid); NaN otherwise. */
function soleMethodOf(details: SaleDetails): number {
  const sole = (details as SaleFacts)[SOLE]
  return sole !== undefined ? sole : learnFacts(details).sole
}

/** The payments of decoded details in cents, as provider id and amount pair after pair. */
function methodCentsOf(details: SaleDetails): number[] {
  const methods = (details as SaleFacts)[METHODS]
  return methods !== undefined ? methods : learnFacts(details).methods
}

/** paid(t): Σ of the ticket's payment amounts. */
export const paidByPayments = (ticket: SaleTicket, decode: DecodeTicket): number => fromCents(paidCentsOf(decode(ticket)))

export type TicketStatus = CoverageStatus

/** The status the payments alone give a ticket. */
export function statusByPayments(ticket: SaleTicket, decode: DecodeTicket): TicketStatus {
  const paid = paidCentsOf(decode(ticket))
  return paid >= toCents(ticket.total) ? 'paid' : paid > 0 ? 'partial' : 'pending'
}

export interface Coverage {
  paid: number
  /** The share of the customer's deposits given to the ticket. */
  allocated: number
  /** paid + allocated. */
  covered: number
  status: TicketStatus
  /** max(0, total − covered). */
  due: number
}

/** A ticket's standing with its deposit share counted (`allocation` by ticket id; unset is 0). */
export function coverage(ticket: SaleTicket, allocation: ReadonlyMap<number, number>, decode: DecodeTicket): Coverage {
  const paid = paidCentsOf(decode(ticket))
  const allocated = allocation.size === 0 ? 0 : allocation.get(ticket.id) ?? 0
  const covered = paid + toCents(allocated)
  const total = toCents(ticket.total)
  const status: TicketStatus = covered >= total ? 'paid' : covered > 0 ? 'partial' : 'pending'
  return { paid: fromCents(paid), allocated, covered: fromCents(covered), status, due: fromCents(Math.max(0, total - covered)) }
}

/** The status of a ticket with its deposit share counted (coverage without the amounts). */
export function ticketStatus(ticket: SaleTicket, allocation: ReadonlyMap<number, number>, decode: DecodeTicket): TicketStatus {
  const covered = paidCentsOf(decode(ticket)) + (allocation.size === 0 ? 0 : toCents(allocation.get(ticket.id) ?? 0))
  return covered >= toCents(ticket.total) ? 'paid' : covered > 0 ? 'partial' : 'pending'
}

// ---------------------------------------------------------- allocation ---

/** Customers with a ticket among `tickets` that its payments leave open, ascending; never "none" or walk-in. */
export function pendingCustomers(tickets: Iterable<SaleTicket>, decode: DecodeTicket): number[] {
  const ids = new Set<number>()
  // Every ticket is read in turn, which the decode cache follows without a
  // lookup; asking first whether its customer is known would cost more.
  for (const t of tickets) if (isAccountCustomer(t.cid) && statusByPayments(t, decode) !== 'paid') ids.add(t.cid)
  return [...ids].sort((a, b) => a - b)
}

export interface AllocationInput {
  /** Every held ticket: older tickets of a customer take their deposits first. */
  tickets: Iterable<SaleTicket>
  customers: ById<SaleCustomer>
  deposits: Iterable<SaleDeposit>
  /** Only these customers are given anything on this page. */
  pending: Iterable<number>
  decode: DecodeTicket
}

/**
 * The share of their deposits (less the debt carried over, plus what they
 * overpaid on any ticket) each pending customer's open tickets are given,
 * by ticket id, in KES; tickets given nothing are left out.
 */
export function salesAllocation({ tickets, customers, deposits, pending, decode }: AllocationInput): Map<number, number> {
  const byCustomer = byId(customers)
  const walking: SaleCustomer[] = []
  for (const cid of pending) {
    const c = isAccountCustomer(cid) ? byCustomer.get(cid) : undefined
    if (c) walking.push(c)
  }
  if (walking.length === 0) return new Map()
  return allocateDepositsOfCustomers(walking, tickets, (t) => fromCents(paidCentsOf(decode(t))), deposits, { overpaid: true })
}

// ---------------------------------------------------------- ticket sets ---

export type StatusFilter = 'all' | 'paid' | 'partial' | 'pending' | 'deposit'
export const STATUS_FILTERS: readonly StatusFilter[] = ['all', 'paid', 'partial', 'pending', 'deposit']

export interface SetsInput {
  /** Every held ticket. */
  tickets: Iterable<SaleTicket>
  customers: ById<SaleCustomer>
  deposits: Iterable<SaleDeposit>
  /** Chosen session id; 0 = none. */
  session: number
  day: string
  /** 0 = all cashiers. */
  cashier: number
  status: StatusFilter
  decode: DecodeTicket
}

export interface TicketSets<T extends SaleTicket = SaleTicket> {
  /** The session's tickets created on the day. */
  S: T[]
  /** S of the cashier filter. */
  A: T[]
  /** A of the status filter, newest first. */
  L: T[]
  /** Customers of A with tickets their payments leave open. */
  pending: number[]
  /** Deposit share by ticket id (KES). */
  allocation: Map<number, number>
}

/** Sorts by id descending; held tickets mostly come oldest first, which a reversal puts right. */
function newestFirst(list: SaleTicket[]): void {
  let ascending = true
  for (let i = 1; i < list.length && ascending; i++) ascending = list[i - 1].id < list[i].id
  if (ascending) list.reverse()
  else list.sort((a, b) => b.id - a.id)
}

/** S, A and L with the deposit allocation they depend on; all empty with no session chosen. */
export function ticketSets<T extends SaleTicket>(input: Omit<SetsInput, 'tickets'> & { tickets: Iterable<T> }): TicketSets<T> {
  const { session, day, cashier, status, decode } = input
  if (session === 0) return { S: [], A: [], L: [], pending: [], allocation: new Map() }
  const all = Array.isArray(input.tickets) ? (input.tickets as T[]) : [...input.tickets]
  const S: T[] = []
  for (const t of all) if (t.session === session && isOnDay(t.created, day)) S.push(t)
  const A = cashier === 0 ? S : S.filter((t) => t.uid === cashier)
  const pending = pendingCustomers(A, decode)
  const allocation = salesAllocation({ tickets: all, customers: input.customers, deposits: input.deposits, pending, decode })
  let L: T[]
  if (status === 'all') L = [...A]
  else if (status === 'deposit') L = A.filter((t) => (allocation.get(t.id) ?? 0) > 0)
  else L = A.filter((t) => ticketStatus(t, allocation, decode) === status)
  newestFirst(L)
  return { S, A, L, pending, allocation }
}

// ---------------------------------------------------------------- figures ---

/** Method key: a payment provider id (0 = cash), or the deposit share. */
export type MethodKey = number | 'deposit'

export interface SalesFigures {
  tickets: number
  totalSales: number
  paidCount: number
  partialCount: number
  pendingCount: number
  /** P: Σ paid(t). */
  paidByPayments: number
  /** D: Σ covered(t). */
  covered: number
  /** D − P. */
  fromDeposits: number
  /** Σ total of the pending tickets. */
  unpaid: number
  /** U: ticket payments by provider id. */
  methods: Map<number, number>
}

/** Cents by provider id, in the order the ids were first seen; the usual small ids are summed without a lookup. */
class MethodCents {
  private static readonly DENSE = 64
  private readonly dense: number[] = []
  private readonly other = new Map<number, number>()
  private readonly order: number[] = []

  add(id: number, cents: number): void {
    if (id >= 0 && id < MethodCents.DENSE && Number.isInteger(id)) {
      const had = this.dense[id]
      if (had === undefined) this.order.push(id)
      this.dense[id] = (had ?? 0) + cents
    } else {
      const had = this.other.get(id)
      if (had === undefined) this.order.push(id)
      this.other.set(id, (had ?? 0) + cents)
    }
  }

  forEach(f: (id: number, cents: number) => void): void {
    for (const id of this.order) f(id, id >= 0 && id < MethodCents.DENSE && Number.isInteger(id) ? this.dense[id] : this.other.get(id)!)
  }
}

/** The figures of a list of tickets (L). */
export function salesFigures(tickets: Iterable<SaleTicket>, allocation: ReadonlyMap<number, number>, decode: DecodeTicket): SalesFigures {
  let count = 0
  let total = 0
  let paid = 0
  let covered = 0
  let unpaid = 0
  let paidCount = 0
  let partialCount = 0
  let pendingCount = 0
  const methods = new Map<number, number>()
  const sums = new MethodCents()
  const anyAllocation = allocation.size > 0
  for (const t of tickets) {
    const details = decode(t)
    const p = paidCentsOf(details)
    const tc = toCents(t.total)
    const c = anyAllocation ? p + toCents(allocation.get(t.id) ?? 0) : p
    count++
    total += tc
    paid += p
    covered += c
    if (c >= tc) paidCount++
    else if (c > 0) partialCount++
    else {
      pendingCount++
      unpaid += tc
    }
    const sole = soleMethodOf(details)
    if (!Number.isNaN(sole)) sums.add(sole, p)
    else {
      const m = methodCentsOf(details)
      for (let i = 0; i < m.length; i += 2) sums.add(m[i], m[i + 1])
    }
  }
  sums.forEach((id, c) => methods.set(id, fromCents(c)))
  return {
    tickets: count,
    totalSales: fromCents(total),
    paidCount,
    partialCount,
    pendingCount,
    paidByPayments: fromCents(paid),
    covered: fromCents(covered),
    fromDeposits: fromCents(covered - paid),
    unpaid: fromCents(unpaid),
    methods,
  }
}

export interface MethodSums {
  total: number
  methods: Map<number, number>
}

/** Deposits taken during the session (until now while it is open): N and B by method. */
export function sessionDeposits(deposits: Iterable<SaleDeposit>, session: SaleSession | null | undefined, now: Date): MethodSums {
  const methods = new Map<number, number>()
  let total = 0
  if (session) {
    const from = parseDateTime(session.started).getTime()
    const to = sessionEnd(session, now).getTime()
    if (!Number.isNaN(from)) {
      for (const d of deposits) {
        if (d.deleted || !d.created) continue
        const at = parseDateTime(d.created).getTime()
        if (!(at >= from && at <= to)) continue
        const c = toCents(d.amount)
        total += c
        methods.set(d.method, (methods.get(d.method) ?? 0) + c)
      }
    }
  }
  for (const [id, c] of methods) methods.set(id, fromCents(c))
  return { total: fromCents(total), methods }
}

/** Sums of several method maps: F = U + B with its total V. */
export function combinedMethods(...parts: ReadonlyMap<number, number>[]): MethodSums {
  const cents = new Map<number, number>()
  let total = 0
  for (const part of parts) {
    for (const [id, amount] of part) {
      const c = toCents(amount)
      cents.set(id, (cents.get(id) ?? 0) + c)
      total += c
    }
  }
  const methods = new Map<number, number>()
  for (const [id, c] of cents) methods.set(id, fromCents(c))
  return { total: fromCents(total), methods }
}

/** A quantity for display: whole numbers as they are, else at most two decimals (1.5, 0.33). */
export function quantityText(q: number): string {
  const x = finiteOr0(q)
  if (Number.isInteger(x)) return String(x)
  const text = x.toFixed(2).replace(/0+$/, '').replace(/\.$/, '')
  return text === '-0' ? '0' : text
}

export type ProviderNames = ReadonlyMap<number, { name?: string }> | ((id: number) => string | undefined)

/** The name of a payment method: cash, the deposit share, or the provider's name. */
export function methodLabel(key: MethodKey, providers?: ProviderNames): string {
  if (key === 'deposit') return 'Deposit'
  if (key === 0) return 'Cash'
  const name = typeof providers === 'function' ? providers(key) : providers?.get(key)?.name
  return name || `Method ${key}`
}
