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
  const given = new Map<number, number>()
  if (customer.id === WALK_IN_CUSTOMER) return given
  const own = [...tickets].filter((t) => t.cid === customer.id)
  let pool = -toCents(customer.debt)
  for (const d of deposits) if (d.cid === customer.id && !d.deleted) pool += toCents(d.amount)
  if (options.overpaid) {
    for (const t of own) if (finite(t.paid) - finite(t.total) > OVERPAID_TOLERANCE) pool += toCents(t.paid) - toCents(t.total)
  }
  let remaining = Math.max(0, pool)
  for (const t of own.filter((x) => x.status !== SETTLED).sort((a, b) => a.id - b.id)) {
    const due = toCents(t.total) - toCents(t.paid)
    if (due <= 0 || remaining <= 0) continue
    const share = Math.min(due, remaining)
    given.set(t.id, share / 100)
    remaining -= share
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
