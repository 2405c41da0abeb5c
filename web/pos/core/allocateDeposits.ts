// How a customer's deposits cover their unpaid tickets: the deposits that
// stand, less the debt carried over from before, are spent on the open
// tickets oldest first. The customers page and the sales page walk the same
// way; the sales page also counts what the customer overpaid on tickets.
// Amounts are worked in cents so that a long walk leaves no binary tail.
import { finiteOr0, fromCents, toCents } from '../../foundation/format/money'

/** What the walk needs of a ticket; `paid` is the sum of its payments. */
export interface AllocationTicket {
  id: number
  cid: number
  /** 1 = settled at the sale: never given anything. */
  status: number
  total: number
  paid: number
}

export interface AllocationDeposit {
  cid: number
  amount: number
  deleted: boolean
}

export interface AllocationOptions {
  /** Adds to the pool what the customer paid beyond the total of any of their tickets. */
  overpaid?: boolean
}

/** The walk-in customer: their tickets belong to no account. */
export const WALK_IN_CUSTOMER = 1
const SETTLED = 1
/** Overpayment below this is rounding, not money. */
const OVERPAID_TOLERANCE = 0.00001

/**
 * The amount each of the customer's open tickets is given from their
 * deposits, by ticket id; tickets given nothing are left out. Tickets and
 * deposits of other customers are ignored.
 */
export function allocateDeposits(
  customer: { id: number; debt?: number },
  tickets: Iterable<AllocationTicket>,
  deposits: Iterable<AllocationDeposit>,
  options: AllocationOptions = {},
): Map<number, number> {
  return allocateDepositsOfCustomers([customer], tickets, (t) => t.paid, deposits, options)
}

/**
 * The same walk for many customers at once, reading every ticket and
 * deposit once: a page that covers a whole session needs the cover of
 * thousands of tickets per render. `paid` gives a ticket's sum of payments.
 */
export function allocateDepositsOfCustomers<T extends Omit<AllocationTicket, 'paid'>>(
  customers: Iterable<{ id: number; debt?: number }>,
  tickets: Iterable<T>,
  paid: (ticket: T) => number,
  deposits: Iterable<AllocationDeposit>,
  options: AllocationOptions = {},
): Map<number, number> {
  // Each customer walked gets a slot; the slot holds the cents left to spend
  // (deposits − debt, + overpaid), so the walk itself needs no lookups.
  const slotOf = new Map<number, number>()
  const pool: number[] = []
  for (const c of customers) {
    if (c.id === WALK_IN_CUSTOMER || slotOf.has(c.id)) continue
    slotOf.set(c.id, pool.length)
    pool.push(-toCents(c.debt))
  }
  const given = new Map<number, number>()
  if (pool.length === 0) return given
  // The open tickets, as flat columns: no object per ticket on a page that walks thousands.
  const ids: number[] = []
  const slots: number[] = []
  const dues: number[] = []
  let ascending = true
  for (const t of tickets) {
    const slot = slotOf.get(t.cid)
    if (slot === undefined) continue
    const p = finiteOr0(paid(t))
    const total = finiteOr0(t.total)
    if (options.overpaid && p - total > OVERPAID_TOLERANCE) pool[slot] += toCents(p) - toCents(total)
    if (t.status === SETTLED) continue
    const due = toCents(total) - toCents(p)
    if (due <= 0) continue
    if (ids.length > 0 && ids[ids.length - 1] >= t.id) ascending = false
    ids.push(t.id)
    slots.push(slot)
    dues.push(due)
  }
  for (const d of deposits) {
    const slot = d.deleted ? undefined : slotOf.get(d.cid)
    if (slot !== undefined) pool[slot] += toCents(d.amount)
  }
  const walk = (i: number): void => {
    const left = pool[slots[i]]
    if (left <= 0) return
    const share = Math.min(dues[i], left)
    given.set(ids[i], fromCents(share))
    pool[slots[i]] = left - share
  }
  // Oldest first; held tickets mostly come in id order already.
  if (ascending) for (let i = 0; i < ids.length; i++) walk(i)
  else for (const i of ids.map((_, k) => k).sort((a, b) => ids[a] - ids[b])) walk(i)
  return given
}

export type CoverageStatus = 'paid' | 'partial' | 'pending'

/** A ticket's standing once its share of the deposits is counted. */
export function ticketCoverage(total: number, paid: number, given = 0): { covered: number; status: CoverageStatus; due: number } {
  const covered = toCents(paid) + toCents(given)
  const t = toCents(total)
  const status: CoverageStatus = covered >= t ? 'paid' : covered > 0 ? 'partial' : 'pending'
  return { covered: fromCents(covered), status, due: fromCents(Math.max(0, t - covered)) }
}
