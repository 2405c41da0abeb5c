// The reports page's figures, from the business's own records over the
// chosen period: rent received by month and by building, occupancy now, the
// share of the period's expected rent that came in, and per-building
// performance. Money is added in whole cents.
import type { RentPayment, RentalBuilding, RentalUnit } from '../records'
import { parseRecordTime } from '../time'
import { fromCents, toCentsHalfAwayFromZero } from '../../foundation/format/money'
import { DataRequest } from '../../foundation/business/dataRequest'
import { formatDateTime, formatMonthLabel } from '../../foundation/format/date'

export const REPORT_PERIODS = [
  { value: '30days', label: 'Last 30 Days' },
  { value: '3months', label: 'Last 3 Months' },
  { value: '6months', label: 'Last 6 Months' },
  { value: 'year', label: 'Last Year' },
  { value: 'ytd', label: 'Year to Date' },
] as const
export type ReportPeriod = (typeof REPORT_PERIODS)[number]['value']
export const INITIAL_PERIOD: ReportPeriod = '6months'

export interface PeriodRange {
  start: Date
  end: Date
}

/** From the start of the period's first day to the end of today. */
export function periodRange(period: string, now: Date): PeriodRange {
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59, 59, 999)
  const day = (y: number, m: number, d: number) => new Date(y, m, d)
  const [y, m, d] = [now.getFullYear(), now.getMonth(), now.getDate()]
  switch (period) {
    case '30days':
      return { start: day(y, m, d - 29), end }
    case '3months':
      return { start: day(y, m - 3, d + 1), end }
    case 'year':
      return { start: day(y - 1, m, d + 1), end }
    case 'ytd':
      return { start: day(y, 0, 1), end }
    default:
      return { start: day(y, m - 6, d + 1), end }
  }
}

const inRange = (text: string, r: PeriodRange): boolean => {
  const at = parseRecordTime(text)
  return at !== null && at >= r.start && at <= r.end
}

export interface MonthTotal {
  label: string
  cents: number
}

/** Rent received in each month the period touches, oldest first. */
export function revenueByMonth(payments: Iterable<RentPayment>, r: PeriodRange): MonthTotal[] {
  const base = r.start.getFullYear() * 12 + r.start.getMonth()
  const count = r.end.getFullYear() * 12 + r.end.getMonth() - base + 1
  const out = Array.from({ length: count }, (_, i) => ({ label: formatMonthLabel(new Date(r.start.getFullYear(), r.start.getMonth() + i, 1)), cents: 0 }))
  for (const p of payments) {
    if (!inRange(p.received, r)) continue
    const at = parseRecordTime(p.received)!
    out[at.getFullYear() * 12 + at.getMonth() - base].cents += toCentsHalfAwayFromZero(p.amount)
  }
  return out
}

export interface BuildingReport {
  id: number
  name: string
  units: number
  occupied: number
  /** Rent received in the period from this building's units. */
  receivedCents: number
  /** Monthly rent of its occupied units. */
  monthlyRentCents: number
}

export function buildingReports(s: { buildings: Iterable<RentalBuilding>; units: Iterable<RentalUnit>; payments: Iterable<RentPayment> }, r: PeriodRange): BuildingReport[] {
  const rows = new Map<number, BuildingReport>()
  for (const b of [...s.buildings].sort((x, y) => x.id - y.id)) rows.set(b.id, { id: b.id, name: b.name, units: 0, occupied: 0, receivedCents: 0, monthlyRentCents: 0 })
  for (const u of s.units) {
    const row = rows.get(u.bid)
    if (!row) continue
    row.units++
    if (u.tenant > 0) {
      row.occupied++
      row.monthlyRentCents += toCentsHalfAwayFromZero(u.cost)
    }
  }
  for (const p of s.payments) {
    const row = rows.get(p.bid)
    if (row && inRange(p.received, r)) row.receivedCents += toCentsHalfAwayFromZero(p.amount)
  }
  return [...rows.values()]
}

export interface ReportSummary {
  /** Every payment received in the period, assigned or not. */
  revenueCents: number
  /** Percent of units occupied now, one decimal; null without units. */
  occupancy: number | null
  /** Percent of the period's expected rent received, whole; null when nothing was expected. */
  collectionRate: number | null
  units: number
}

/** Whole months the period spans, at least one. */
export const periodMonths = (r: PeriodRange): number => Math.max(1, Math.round((r.end.getTime() - r.start.getTime()) / (30.4375 * 86_400_000)))

export function reportSummary(rows: readonly BuildingReport[], payments: Iterable<RentPayment>, r: PeriodRange): ReportSummary {
  let revenueCents = 0
  for (const p of payments) if (inRange(p.received, r)) revenueCents += toCentsHalfAwayFromZero(p.amount)
  const units = rows.reduce((s, b) => s + b.units, 0)
  const occupied = rows.reduce((s, b) => s + b.occupied, 0)
  const expected = rows.reduce((s, b) => s + b.monthlyRentCents, 0) * periodMonths(r)
  const assigned = rows.reduce((s, b) => s + b.receivedCents, 0)
  return {
    revenueCents,
    occupancy: units > 0 ? Math.round((1000 * occupied) / units) / 10 : null,
    collectionRate: expected > 0 ? Math.round((100 * assigned) / expected) : null,
    units,
  }
}

/** The range request for the period's payments, naming those already held. */
export function reportPaymentsRequest(payments: Iterable<RentPayment>, r: PeriodRange): DataRequest {
  return Object.assign(new DataRequest(), {
    keys: ['payments'],
    existingKeys: [...payments].filter((p) => inRange(p.received, r)).map((p) => p.id),
    startDate: formatDateTime(r.start),
    endDate: formatDateTime(r.end),
  })
}

/** The ring of rent received by building. */
export function revenueDistributionChart(rows: readonly BuildingReport[], colours: readonly string[]): Record<string, unknown> {
  return {
    tooltip: { trigger: 'item' },
    legend: { bottom: 0 },
    series: [{
      type: 'pie',
      radius: ['40%', '70%'],
      data: rows.filter((b) => b.receivedCents > 0).map((b, i) => ({ name: b.name, value: fromCents(b.receivedCents), itemStyle: { color: colours[i % colours.length] } })),
    }],
  }
}
