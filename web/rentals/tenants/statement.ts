// A tenant's month-by-month statement: the rent of each month from the
// unit's rent history, how long the tenant has stayed, the statement rows
// with their running balance, the figures of the profile page and the print
// job of the statement. Every sum runs in whole cents, so that balances and
// the 10-cent thresholds never drift the way sums of floats do.
import { formatLocalDate } from '../../foundation/format/date'
import { fromCents, toCentsHalfAwayFromZero } from '../../foundation/format/money'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { PENALTY_CATEGORIES, PenaltyStatus, type RentPayment, type RentalBuilding, type RentalTenant, type RentalUnit, type TenantPenalty, type UnitRent } from '../records'
import { isTimeSet, parseRecordTime } from '../time'

const DAY_MS = 86_400_000

const monthIndex = (d: Date) => d.getFullYear() * 12 + d.getMonth()
const addMonth = (d: Date) => new Date(d.getFullYear(), d.getMonth() + 1, 1)
const firstOfMonth = (d: Date) => new Date(d.getFullYear(), d.getMonth(), 1)
const wholeDays = (from: Date, to: Date) => Math.max(0, Math.floor((to.getTime() - from.getTime()) / DAY_MS))

/** The rent in force in the month of `date`: the latest enabled rent of the unit started in or before that month; 0 without one. */
export function rentForMonth(unitRents: Iterable<UnitRent>, hid: number, date: Date): number {
  const rents = [...unitRents]
    .filter((r) => r.hid === hid && r.enabled)
    .map((r) => ({ r, start: parseRecordTime(r.started) }))
    .filter((x): x is { r: UnitRent; start: Date } => x.start !== null)
    .sort((a, b) => a.start.getTime() - b.start.getTime())
  const month = monthIndex(date)
  for (let i = rents.length - 1; i >= 0; i--) if (monthIndex(rents[i].start) <= month) return rents[i].r.cost
  return 0
}

/** When the statement ends: the move-out time when set, else now. */
function statementEnd(tenant: Pick<RentalTenant, 'exited'>, now: Date): Date {
  return isTimeSet(tenant.exited) ? parseRecordTime(tenant.exited)! : now
}

/** Whole months from the first of the rent-start month, and the days after the last of them. */
export function tenancyDuration(tenant: Pick<RentalTenant, 'rstart' | 'exited'>, now: Date): { months: number; days: number } {
  const start = parseRecordTime(tenant.rstart)
  if (!start) return { months: 0, days: 0 }
  const end = statementEnd(tenant, now)
  let cursor = firstOfMonth(start)
  let months = 0
  while (cursor < end) {
    const next = addMonth(cursor)
    if (next > end) break
    months++
    cursor = next
  }
  return { months, days: wholeDays(cursor, end) }
}

export interface StatementRow {
  key: string
  /** "Jan 2024", or "Deposit". */
  monthLabel: string
  note: string
  days: number
  rentDue: number
  cumulativeRent: number
  cumulativePaid: number
  /** Positive: owed by the tenant. */
  cumulativeBalance: number
}

export interface TenantLedger {
  payments: Iterable<RentPayment>
  penalties: Iterable<TenantPenalty>
  unitRents: Iterable<UnitRent>
}

const timeOf = (text: string) => parseRecordTime(text)?.getTime() ?? Number.NaN

export function paymentsOf(tenantId: number, payments: Iterable<RentPayment>): RentPayment[] {
  return [...payments].filter((p) => p.uid === tenantId)
}

export function activePenaltiesOf(tenantId: number, penalties: Iterable<TenantPenalty>): TenantPenalty[] {
  return [...penalties].filter((p) => p.uid === tenantId && p.status === PenaltyStatus.ACTIVE)
}

const monthLabel = new Intl.DateTimeFormat('en-US', { month: 'short', year: 'numeric' })

/** The statement rows, newest first (the Deposit row last); none without a tenant or a readable rent start. */
export function tenantStatementRows(tenant: RentalTenant | undefined, ledger: TenantLedger, now: Date): StatementRow[] {
  if (!tenant) return []
  const rstart = parseRecordTime(tenant.rstart)
  if (!rstart) return []
  const end = statementEnd(tenant, now)
  const payments = paymentsOf(tenant.id, ledger.payments).map((p) => ({ at: timeOf(p.received), cents: toCentsHalfAwayFromZero(p.amount) }))
  const penalties = activePenaltiesOf(tenant.id, ledger.penalties).map((p) => ({ at: timeOf(p.created), cents: toCentsHalfAwayFromZero(p.amount) }))
  const sumUntil = (list: { at: number; cents: number }[], test: (at: number) => boolean) => list.reduce((s, x) => (test(x.at) ? s + x.cents : s), 0)
  const unitRents = [...ledger.unitRents]
  const rent = (d: Date) => toCentsHalfAwayFromZero(rentForMonth(unitRents, tenant.hid, d))
  const opening = toCentsHalfAwayFromZero(tenant.opening)

  const rows: StatementRow[] = []
  let cursor = firstOfMonth(rstart)
  let cumulativeRent = opening

  if (tenant.rdeposit === 0) {
    const due = rent(cursor) + toCentsHalfAwayFromZero(tenant.registration)
    const paid = sumUntil(payments, (at) => at < rstart.getTime())
    const fined = sumUntil(penalties, (at) => at < rstart.getTime())
    rows.push({
      key: 'deposit',
      monthLabel: 'Deposit',
      note: '(security deposit + registration fee)',
      days: 0,
      rentDue: fromCents(due),
      cumulativeRent: fromCents(opening + due),
      cumulativePaid: fromCents(paid),
      cumulativeBalance: fromCents(opening + due + fined - paid),
    })
    cumulativeRent = opening + due
  }

  while (cursor <= end) {
    const next = addMonth(cursor)
    const partial = next > end
    const days = partial ? wholeDays(cursor, end) : new Date(cursor.getFullYear(), cursor.getMonth() + 1, 0).getDate()
    // A tenant who left before the 15th is not charged for that month.
    if (partial && isTimeSet(tenant.exited) && end.getDate() < 15) {
      cursor = next
      continue
    }
    const due = rent(cursor)
    cumulativeRent += due
    const monthEnd = next.getTime() - 1
    const paid = sumUntil(payments, (at) => at <= monthEnd)
    const fined = sumUntil(penalties, (at) => at <= monthEnd)
    rows.push({
      key: `${cursor.getFullYear()}-${cursor.getMonth() + 1}`,
      monthLabel: monthLabel.format(cursor),
      note: '',
      days,
      rentDue: fromCents(due),
      cumulativeRent: fromCents(cumulativeRent),
      cumulativePaid: fromCents(paid),
      cumulativeBalance: fromCents(cumulativeRent + fined - paid),
    })
    cursor = next
  }
  return rows.reverse()
}

export interface TenantFigures {
  totalPaid: number
  rentDue: number
  penalties: number
  relief: number
  totalDue: number
  /** The service's balance, as its absolute value. */
  balance: number
  /** "DR" (owed), "CR", or "" within 10 cents of 0. */
  balanceSuffix: '' | 'DR' | 'CR'
  balanceOwed: boolean
  monthsStayed: number
}

/** The payments tab's figures. */
export function tenantFigures(tenant: RentalTenant, rows: readonly StatementRow[], ledger: Pick<TenantLedger, 'payments' | 'penalties'>, now: Date): TenantFigures {
  const paid = paymentsOf(tenant.id, ledger.payments).reduce((s, p) => s + toCentsHalfAwayFromZero(p.amount), 0)
  const rentDue = rows.reduce((s, r) => s + toCentsHalfAwayFromZero(r.rentDue), 0)
  const penalties = activePenaltiesOf(tenant.id, ledger.penalties).reduce((s, p) => s + toCentsHalfAwayFromZero(p.amount), 0)
  const relief = toCentsHalfAwayFromZero(tenant.relief)
  const balance = toCentsHalfAwayFromZero(tenant.balance)
  const abs = Math.abs(balance)
  return {
    totalPaid: fromCents(relief + paid),
    rentDue: fromCents(rentDue),
    penalties: fromCents(penalties),
    relief: fromCents(relief),
    totalDue: fromCents(rentDue + penalties + toCentsHalfAwayFromZero(tenant.opening)),
    balance: fromCents(abs),
    balanceSuffix: abs > 10 ? (balance > 0 ? 'DR' : 'CR') : '',
    balanceOwed: balance > 0,
    monthsStayed: tenancyDuration(tenant, now).months,
  }
}

/** "TenantStatement_<name>_<today>.pdf": the name with everything but ASCII letters and digits made "_", 20 characters at most. */
export function statementFileName(tenant: Pick<RentalTenant, 'firstname' | 'lastname'>, now: Date): string {
  const name = `${tenant.firstname} ${tenant.lastname}`.replace(/[^A-Za-z0-9]/g, '_').slice(0, 20)
  return `TenantStatement_${name}_${formatLocalDate(now)}.pdf`
}

export interface StatementLetterhead {
  companyName: string
  companyTagline: string
  companyAddress: string
  companyPhone: string
}

export interface TenantStatementJob extends StatementLetterhead {
  tenant: { name: string; phone: string; entered: string; exited: string; exitedYear: number; monthlyRent: number }
  unit: { address: string }
  statementDate: string
  monthsStayed: number
  daysInCurrentMonth: number
  openingBalance: number
  entries: { key: string; monthLabel: string; note: string; days: number; rentDue: number; amountPaid: number; balance: number }[]
  paymentDetails: { key: string; date: string; reference: string; amount: number }[]
  penalties: { key: string; date: string; category: string; amount: number }[]
  totals: { rentDue: number; penalties: number; relief: number; totalRent: number; totalPaid: number; closingBalance: number }
}

export interface StatementSources extends TenantLedger {
  units: ReadonlyMap<number, RentalUnit>
  buildings: ReadonlyMap<number, RentalBuilding>
}

const latestFirst = (a: string, b: string) => (timeOf(b) || 0) - (timeOf(a) || 0)

/** The print job's data. The printed "Total Due" includes the opening balance, as the screen's does. */
export function tenantStatementJob(tenant: RentalTenant, sources: StatementSources, letterhead: StatementLetterhead, now: Date): TenantStatementJob {
  const rows = tenantStatementRows(tenant, sources, now)
  const figures = tenantFigures(tenant, rows, sources, now)
  const duration = tenancyDuration(tenant, now)
  const unit = sources.units.get(tenant.hid)
  const building = unit ? sources.buildings.get(unit.bid) : undefined
  const exited = parseRecordTime(tenant.exited)
  const totalRent = toCentsHalfAwayFromZero(figures.totalDue)
  return {
    ...letterhead,
    tenant: {
      name: `${tenant.firstname} ${tenant.lastname}`.trim(),
      phone: tenant.username,
      entered: tenant.created,
      exited: tenant.exited,
      exitedYear: exited ? exited.getFullYear() : 0,
      monthlyRent: rentForMonth(sources.unitRents, tenant.hid, now),
    },
    unit: { address: unit && building ? `${building.name} - ${unit.name}` : 'Unknown Unit' },
    statementDate: now.toISOString(),
    monthsStayed: duration.months,
    daysInCurrentMonth: duration.days,
    openingBalance: tenant.opening,
    entries: rows.map((r) => ({ key: r.key, monthLabel: r.monthLabel, note: r.note, days: r.days, rentDue: r.rentDue, amountPaid: 0, balance: r.cumulativeBalance })),
    paymentDetails: paymentsOf(tenant.id, sources.payments)
      .sort((a, b) => latestFirst(a.received, b.received))
      .map((p) => ({ key: `payment-${p.id}`, date: p.received, reference: p.code !== '' ? `MPESA-${p.code}` : `PAY-${p.id}`, amount: p.amount })),
    penalties: activePenaltiesOf(tenant.id, sources.penalties)
      .sort((a, b) => latestFirst(a.created, b.created))
      .map((p) => ({ key: `penalty-${p.id}`, date: p.created, category: PENALTY_CATEGORIES[p.category] ?? 'General Fine', amount: p.amount })),
    totals: {
      rentDue: figures.rentDue,
      penalties: figures.penalties,
      relief: figures.relief,
      totalRent: fromCents(totalRent),
      totalPaid: figures.totalPaid,
      closingBalance: fromCents(toCentsHalfAwayFromZero(figures.totalPaid) - totalRent),
    },
  }
}

/** Queues the statement's print job. */
export function printTenantStatement(
  printer: { printDocument(name: string, filename: string, pageSize: PageSize, pageOrientation: PageOrientation, data: unknown): void },
  tenant: RentalTenant,
  sources: StatementSources,
  letterhead: StatementLetterhead,
  now: Date,
): void {
  printer.printDocument('tenant-statement', statementFileName(tenant, now), PageSize.A4, PageOrientation.Portrait, tenantStatementJob(tenant, sources, letterhead, now))
}

/** Whole days from today's date to the vacating date's, at least 0 (0 when it does not parse). */
export function daysRemaining(nexpiry: string, now: Date): number {
  const d = parseRecordTime(nexpiry)
  if (!d) return 0
  const from = Date.UTC(now.getFullYear(), now.getMonth(), now.getDate())
  const to = Date.UTC(d.getFullYear(), d.getMonth(), d.getDate())
  return Math.max(0, Math.round((to - from) / DAY_MS))
}
