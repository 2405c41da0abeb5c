// The payments dashboard's figures: the period of its filter, counts and
// rates over the period, the last seven days, and the figures of each method.
import { parseDateTime, resolveDateRange } from '../../foundation/format/date'
import { PaymentStatus } from '../enums'
import type { PaymentCategory, PaymentProvider, PaymentTransaction } from '../records'
import { effectiveDate } from '../transactionList'
import { fromCents, toCents } from '../../foundation/format/money'

const DAY = 86_400_000
const WEEK = 604_800_000

export const PERIOD_LABELS: Record<string, string> = {
  today: 'Today', yesterday: 'Yesterday', week: 'This Week', month: 'This Month', '6months': 'Last 6 Months', alltime: 'All Time', custom: 'Custom Duration',
}

/** The period of the dashboard's filter, in epoch milliseconds, both ends included. */
export function dashboardDateRange(filter: string, startDate: string, endDate: string, now: Date): { start: number; end: number } {
  const today = new Date(now.getFullYear(), now.getMonth(), now.getDate()).getTime()
  const t = now.getTime()
  switch (filter) {
    case 'yesterday':
      return { start: today - DAY, end: today - 1 }
    case 'week':
      return { start: today - WEEK, end: t }
    case 'month':
      return { start: today - 2_592_000_000, end: t }
    case '6months':
      return { start: today - 15_552_000_000, end: t }
    case 'alltime':
      return { start: new Date(2000, 0, 1).getTime(), end: t }
    case 'custom': {
      const start = resolveDateRange({ timeFilter: 'custom', startDate, endDate: '' }, now).start.getTime()
      const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(endDate)
      const end = m ? new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 23, 59, 59).getTime() : t
      return { start: startDate ? start : today, end: Number.isNaN(end) ? t : end }
    }
    default:
      return { start: today, end: today + DAY - 1 }
  }
}

const when = (t: PaymentTransaction) => parseDateTime(effectiveDate(t) || 'x').getTime()
const inProgress = (s: number) =>
  s === PaymentStatus.PAYMENT_PENDING || s === PaymentStatus.PAYMENT_PROCESSING || s === PaymentStatus.PAYMENT_CONFIRMING || s === PaymentStatus.PAYMENT_CONFIRMED

export function inRange(transactions: Iterable<PaymentTransaction>, range: { start: number; end: number }): PaymentTransaction[] {
  const out: PaymentTransaction[] = []
  for (const t of transactions) {
    const at = when(t)
    if (at >= range.start && at <= range.end) out.push(t)
  }
  return out
}

export interface Figures {
  total: number
  successful: number
  failed: number
  pending: number
  /** Sum of completed amounts. */
  volume: number
  average: string
  successRate: string
  failureRate: string
}

export function dashboardFigures(list: readonly PaymentTransaction[]): Figures {
  let successful = 0
  let failed = 0
  let pending = 0
  let cents = 0
  for (const t of list) {
    if (t.status === PaymentStatus.PAYMENT_COMPLETED) {
      successful++
      cents += toCents(t.amount)
    } else if (t.status === PaymentStatus.PAYMENT_FAILED) failed++
    else if (inProgress(t.status)) pending++
  }
  const total = list.length
  const volume = fromCents(cents)
  return {
    total, successful, failed, pending, volume,
    average: total === 0 ? '0.00' : (volume / total).toFixed(2),
    successRate: total === 0 ? '0.0' : ((successful / total) * 100).toFixed(1),
    failureRate: total === 0 ? '0.0' : ((failed / total) * 100).toFixed(1),
  }
}

export function successBadge(rate: number): { badge: string; achieved: boolean } {
  return { badge: rate >= 95 ? ' EXCELLENT ' : rate >= 85 ? ' GOOD ' : ' NEEDS ATTENTION ', achieved: rate >= 95 }
}

/** The last seven days, whatever the filter. */
export function weeklyFigures(transactions: Iterable<PaymentTransaction>, now: Date): Figures {
  return dashboardFigures(inRange(transactions, { start: now.getTime() - WEEK, end: now.getTime() }))
}

const COLOURS: Record<number, string> = { 1: 'amber', 2: 'violet', 3: 'cyan', 4: 'emerald', 5: 'blue', 6: 'cyan', 7: 'teal', 8: 'lime', 9: 'red', 10: 'indigo', 11: 'orange' }

export interface MethodStats extends Figures {
  id: number
  name: string
  category: string
  colour: string
}

/** The figures of each method with at least one transaction in the list, in the order of the methods. */
export function methodStats(list: readonly PaymentTransaction[], providers: ReadonlyMap<number, PaymentProvider>, categories: ReadonlyMap<number, PaymentCategory>): MethodStats[] {
  const byProvider = new Map<number, PaymentTransaction[]>()
  for (const t of list) {
    const l = byProvider.get(t.provider)
    if (l) l.push(t)
    else byProvider.set(t.provider, [t])
  }
  const out: MethodStats[] = []
  for (const p of providers.values()) {
    const mine = byProvider.get(p.id)
    if (!mine) continue
    out.push({ id: p.id, name: p.name, category: categories.get(p.category)?.name ?? 'Unknown', colour: COLOURS[p.category] ?? 'blue', ...dashboardFigures(mine) })
  }
  return out
}
