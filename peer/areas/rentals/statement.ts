// A tenant's statement as the service works it out: from the first of the
// month the rent started, each month's rent from the unit's rent history
// (a month the tenant left before the 15th is not charged), with the
// payments and the penalties in force up to the end of that month, and, for
// a tenant who paid no deposit yet, a deposit row of the first month's rent
// and the registration fee. The tenant's balance is the newest row's. Sums
// run in whole cents.
import { PenaltyStatus, type RentPayment, type RentalTenant, type TenantPenalty, type UnitRent } from '../../../web/rentals/records'
import { readRecordTime, timeIsSet } from './time'
import { fromCents, toCentsHalfAwayFromZero } from '../../../web/foundation/format/money'

const monthNumber = (d: Date) => d.getFullYear() * 12 + d.getMonth()

/** The rent in force in the month of `date`: the unit's latest enabled rent that started in or before that month; 0 without one. */
export function rentInMonth(unitRents: Iterable<UnitRent>, unitId: number, date: Date): number {
  let best: { start: number; cost: number } | null = null
  for (const r of unitRents) {
    if (r.hid !== unitId || !r.enabled) continue
    const start = readRecordTime(r.started)
    if (!start || monthNumber(start) > monthNumber(date)) continue
    // The later start wins; of two with the same start, the one listed last.
    if (best === null || start.getTime() >= best.start) best = { start: start.getTime(), cost: r.cost }
  }
  return best?.cost ?? 0
}

/** The tenant's rent payments. */
export const tenantPayments = (tenantId: number, payments: Iterable<RentPayment>): RentPayment[] => [...payments].filter((p) => p.uid === tenantId)

/** The tenant's penalties in force. */
export const penaltiesInForce = (tenantId: number, penalties: Iterable<TenantPenalty>): TenantPenalty[] =>
  [...penalties].filter((p) => p.uid === tenantId && p.status === PenaltyStatus.ACTIVE)

export interface StatementMonth {
  /** "deposit", or the year and month as "2026-3". */
  key: string
  /** "Mar 2026", or "Deposit". */
  monthLabel: string
  /** Shillings charged in the row. */
  rentDue: number
  /** Shillings owed at the row's end (below 0: in credit). */
  balance: number
}

export interface StatementSources {
  payments: Iterable<RentPayment>
  penalties: Iterable<TenantPenalty>
  unitRents: Iterable<UnitRent>
}

const label = new Intl.DateTimeFormat('en-US', { month: 'short', year: 'numeric' })

/** The statement's rows, newest first with the deposit row last; none without a readable rent start. */
export function statementMonths(tenant: RentalTenant, sources: StatementSources, now: Date): StatementMonth[] {
  const start = readRecordTime(tenant.rstart)
  if (!start) return []
  const left = timeIsSet(tenant.exited) ? readRecordTime(tenant.exited) : null
  const end = left ?? now
  const dated = (at: string, amount: number) => ({ at: readRecordTime(at)?.getTime() ?? Number.NaN, cents: toCentsHalfAwayFromZero(amount) })
  const paid = tenantPayments(tenant.id, sources.payments).map((p) => dated(p.received, p.amount))
  const fined = penaltiesInForce(tenant.id, sources.penalties).map((p) => dated(p.created, p.amount))
  // NaN times compare false: an unreadable date counts in no month.
  const upTo = (list: { at: number; cents: number }[], before: (at: number) => boolean) => list.reduce((sum, x) => (before(x.at) ? sum + x.cents : sum), 0)
  const rents = [...sources.unitRents]
  const rent = (d: Date) => toCentsHalfAwayFromZero(rentInMonth(rents, tenant.hid, d))

  const rows: StatementMonth[] = []
  let month = new Date(start.getFullYear(), start.getMonth(), 1)
  let charged = toCentsHalfAwayFromZero(tenant.opening)
  if (tenant.rdeposit === 0) {
    const due = rent(month) + toCentsHalfAwayFromZero(tenant.registration)
    charged += due
    const before = (at: number) => at < start.getTime()
    rows.push({ key: 'deposit', monthLabel: 'Deposit', rentDue: fromCents(due), balance: fromCents(charged + upTo(fined, before) - upTo(paid, before)) })
  }
  while (month <= end) {
    const next = new Date(month.getFullYear(), month.getMonth() + 1, 1)
    // The month the tenant left is charged only when they stayed to the 15th.
    if (!(next > end && left !== null && end.getDate() < 15)) {
      const due = rent(month)
      charged += due
      const within = (at: number) => at <= next.getTime() - 1
      rows.push({ key: `${month.getFullYear()}-${month.getMonth() + 1}`, monthLabel: label.format(month), rentDue: fromCents(due), balance: fromCents(charged + upTo(fined, within) - upTo(paid, within)) })
    }
    month = next
  }
  return rows.reverse()
}
