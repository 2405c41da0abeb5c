// The rental dashboard's figures and series, from the store's records: the
// five cards, revenue by month, units and occupancy by building, revenue by
// building, the payment standing of active tenants and repairs by building.
// Sums of money are added in whole cents. The two range requests the page
// sends when it opens are made here too.
import type { RentPayment, RentalBuilding, RentalTenant, RentalUnit, RepairRequest } from '../records'
import { hasNoticeInForce, isActiveTenant, parseRecordTime } from '../time'
import { fromCents, kshTitleMoneyUpToCents, sumCents, toCentsHalfAwayFromZero } from '../../foundation/format/money'
import { isOverdue } from '../premises/premises'
import { DataRequest } from '../../foundation/business/dataRequest'
import { formatDateTime, formatMonthLabel, resolveDateRange } from '../../foundation/format/date'

export interface DashboardCard {
  title: string
  value: string
  line: string
  tone?: 'success' | 'danger'
}

export interface DashboardSources {
  buildings: Iterable<RentalBuilding>
  units: Iterable<RentalUnit>
  tenants: Iterable<RentalTenant>
  payments: Iterable<RentPayment>
  repairs: Iterable<RepairRequest>
}

/** The five figure cards. */
export function dashboardCards(s: Pick<DashboardSources, 'buildings' | 'units' | 'repairs'>): DashboardCard[] {
  const units = [...s.units]
  const occupied = units.filter((u) => u.tenant > 0)
  const buildings = [...s.buildings].length
  const pending = [...s.repairs].filter((r) => r.status === 0).length
  const rate = units.length > 0 ? ((occupied.length / units.length) * 100).toFixed(1) : '0'
  return [
    { title: 'Net Expected', value: kshTitleMoneyUpToCents(fromCents(sumCents(units.map((u) => u.cost), toCentsHalfAwayFromZero))), line: 'Expected income (if all occupied)' },
    { title: 'Net Available', value: kshTitleMoneyUpToCents(fromCents(sumCents(occupied.map((u) => u.cost), toCentsHalfAwayFromZero))), line: 'Actual income from occupied units' },
    { title: 'Total Properties', value: String(buildings), line: `${buildings} buildings` },
    { title: 'Occupied Units', value: `${occupied.length}/${units.length}`, line: `${rate}% occupancy rate` },
    pending === 0
      ? { title: 'Pending Maintenance', value: '0', line: 'All caught up!', tone: 'success' }
      : { title: 'Pending Maintenance', value: String(pending), line: 'Needs attention', tone: 'danger' },
  ]
}

export interface MonthBucket {
  label: string
  /** Whole cents received in the month. */
  cents: number
}

/** Payments summed by the local month of `received`: this month and the five before it, oldest first. */
export function revenueTrends(payments: Iterable<RentPayment>, now: Date): MonthBucket[] {
  const first = new Date(now.getFullYear(), now.getMonth() - 5, 1)
  const buckets: MonthBucket[] = Array.from({ length: 6 }, (_, i) => ({ label: formatMonthLabel(new Date(first.getFullYear(), first.getMonth() + i, 1)), cents: 0 }))
  const base = first.getFullYear() * 12 + first.getMonth()
  for (const p of payments) {
    const d = parseRecordTime(p.received)
    if (!d) continue
    const i = d.getFullYear() * 12 + d.getMonth() - base
    if (i >= 0 && i < 6) buckets[i].cents += toCentsHalfAwayFromZero(p.amount)
  }
  return buckets
}

export interface BuildingSeries {
  id: number
  name: string
  /** The first word of the name for crowded axes; the whole name when another building starts with the same word. */
  short: string
  units: number
  occupied: number
  vacant: number
  /** Whole cents of rent of the occupied units. */
  revenueCents: number
  pending: number
  received: number
  completed: number
}

/** Per building (by id ascending): units, occupancy, rent of occupied units and repairs of its tenants by status. */
export function buildingSeries(s: Pick<DashboardSources, 'buildings' | 'units' | 'tenants' | 'repairs'>): BuildingSeries[] {
  const rows = new Map<number, BuildingSeries>()
  const buildings = [...s.buildings].sort((x, y) => x.id - y.id)
  const firstWord = (name: string) => name.trim().split(/\s+/)[0] ?? ''
  const firstWords = buildings.map((b) => firstWord(b.name))
  for (const b of buildings) {
    // Buildings that share a first word ("Block A", "Block B") keep their whole name, or the axis could not tell them apart.
    const word = firstWord(b.name)
    const short = firstWords.filter((w) => w === word).length > 1 ? b.name.trim() : word
    rows.set(b.id, { id: b.id, name: b.name, short, units: 0, occupied: 0, vacant: 0, revenueCents: 0, pending: 0, received: 0, completed: 0 })
  }
  for (const u of s.units) {
    const row = rows.get(u.bid)
    if (!row) continue
    row.units++
    if (u.tenant > 0) {
      row.occupied++
      row.revenueCents += toCentsHalfAwayFromZero(u.cost)
    } else row.vacant++
  }
  const buildingOf = new Map<number, number>()
  for (const t of s.tenants) buildingOf.set(t.id, t.bid)
  for (const r of s.repairs) {
    const row = rows.get(buildingOf.get(r.uid) ?? -1)
    if (!row) continue
    if (r.status === 0) row.pending++
    else if (r.status === 1) row.received++
    else if (r.status === 2) row.completed++
  }
  return [...rows.values()]
}

export interface PaymentShares {
  paidOnTime: number
  overdue: number
  noticeIssued: number
  /** What the other three leave of 100; negative when they overlap past it. */
  partial: number
}

/** The payment standing of active tenants, in whole percent; all 0 without active tenants. */
export function paymentStatusShares(tenants: Iterable<RentalTenant>): PaymentShares {
  const active = [...tenants].filter(isActiveTenant)
  const n = active.length
  if (n === 0) return { paidOnTime: 0, overdue: 0, noticeIssued: 0, partial: 0 }
  const share = (count: number) => Math.round((100 * count) / n)
  const overdueCount = active.filter(isOverdue).length
  const paidOnTime = share(n - overdueCount)
  const overdue = share(overdueCount)
  const noticeIssued = share(active.filter(hasNoticeInForce).length)
  return { paidOnTime, overdue, noticeIssued, partial: 100 - paidOnTime - overdue - noticeIssued }
}

export const DASHBOARD_RANGE = '6months'

/**
 * The two range requests of the page's opening, over the last six months:
 * payments by when they were received and repairs by when they were made,
 * each naming the records already held in the range.
 */
export function dashboardRequests(held: Pick<DashboardSources, 'payments' | 'repairs'>, now: Date): DataRequest[] {
  const { start, end } = resolveDateRange({ timeFilter: DASHBOARD_RANGE, startDate: '', endDate: '' }, now)
  const within = (text: string) => {
    const d = parseRecordTime(text)
    return d !== null && d >= start && d <= end
  }
  const request = (key: string, existingKeys: number[]) =>
    Object.assign(new DataRequest(), { keys: [key], existingKeys, startDate: formatDateTime(start), endDate: formatDateTime(end) })
  return [
    request('payments', [...held.payments].filter((p) => within(p.received)).map((p) => p.id)),
    request('repairs', [...held.repairs].filter((r) => within(r.created)).map((r) => r.id)),
  ]
}
