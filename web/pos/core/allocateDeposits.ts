// How a customer's deposits cover their unpaid tickets: the deposits that
// stand, less the debt carried over from before, are spent on the open
// tickets oldest first. The customers page and the sales page walk the same
// way; the sales page also counts what the customer overpaid on tickets.
// Amounts are worked in cents so that a long walk leaves no binary tail.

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

const finite = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0)
const toCents = (x: unknown): number => Math.round(finite(x) * 100)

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
  // Cents left to spend per customer: deposits − debt (+ overpaid).
  const pool = new Map<number, number>()
  for (const c of customers) if (c.id !== WALK_IN_CUSTOMER) pool.set(c.id, -toCents(c.debt))
  const given = new Map<number, number>()
  if (pool.size === 0) return given
  // The open tickets, as flat columns: no object per ticket on a page that walks thousands.
  const ids: number[] = []
  const cids: number[] = []
  const dues: number[] = []
  let ascending = true
  for (const t of tickets) {
    const left = pool.get(t.cid)
    if (left === undefined) continue
    const p = finite(paid(t))
    const total = finite(t.total)
    if (options.overpaid && p - total > OVERPAID_TOLERANCE) pool.set(t.cid, left + toCents(p) - toCents(total))
    if (t.status === SETTLED) continue
    const due = toCents(total) - toCents(p)
    if (due <= 0) continue
    if (ids.length > 0 && ids[ids.length - 1] >= t.id) ascending = false
    ids.push(t.id)
    cids.push(t.cid)
    dues.push(due)
  }
  for (const d of deposits) {
    const left = d.deleted ? undefined : pool.get(d.cid)
    if (left !== undefined) pool.set(d.cid, left + toCents(d.amount))
  }
  const order = ids.map((_, i) => i)
  // Oldest first; held tickets mostly come in id order already.
  if (!ascending) order.sort((a, b) => ids[a] - ids[b])
  for (const i of order) {
    const left = pool.get(cids[i])!
    if (left <= 0) continue
    const share = Math.min(dues[i], left)
    given.set(ids[i], share / 100)
    pool.set(cids[i], left - share)
  }
  return given
}

export type CoverageStatus = 'paid' | 'partial' | 'pending'

/** A ticket's standing once its share of the deposits is counted. */
export function ticketCoverage(total: number, paid: number, given = 0): { covered: number; status: CoverageStatus; due: number } {
  const covered = toCents(paid) + toCents(given)
  const t = toCents(total)
  const status: CoverageStatus = covered >= t ? 'paid' : covered > 0 ? 'partial' : 'pending'
  return { covered: covered / 100, status, due: Math.max(0, t - covered) / 100 }
}
