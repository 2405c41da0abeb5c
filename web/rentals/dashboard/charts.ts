// The options of the rental dashboard's six charts, from the series in
// dashboard.ts. Colours come from the page's theme tokens, read when the
// charts are drawn; the four of the ring charts repeat.
import { fromCents, kshTitleMoney, kshTitleMoneyUpToCents } from '../../foundation/format/money'
import type { BuildingSeries, MonthBucket, PaymentShares } from './dashboard'

export interface RentalChartColours {
  /** Four colours that repeat over buildings. */
  ring: [string, string, string, string]
  success: string
  danger: string
  warning: string
  info: string
  text: string
}

/** "Ksh 12K" on a money axis. */
export const kshThousands = (n: number): string => `${kshTitleMoney(Math.round(n / 1000), String)}K`

type Option = Record<string, unknown>
const axisLabel = (c: RentalChartColours, extra: Option = {}) => ({ color: c.text, ...extra })

export function revenueTrendsChart(buckets: readonly MonthBucket[], c: RentalChartColours): Option {
  const amounts = buckets.map((b) => fromCents(b.cents))
  return {
    tooltip: { trigger: 'axis', formatter: (ps: { dataIndex: number }[]) => `${buckets[ps[0]?.dataIndex ?? 0]?.label ?? ''}<br/>${kshTitleMoneyUpToCents(amounts[ps[0]?.dataIndex ?? 0] ?? 0)}` },
    grid: { left: 64, right: 16, top: 16, bottom: 28 },
    xAxis: { type: 'category', data: buckets.map((b) => b.label), axisLabel: axisLabel(c) },
    yAxis: { type: 'value', axisLabel: axisLabel(c, { formatter: kshThousands }) },
    series: [{ type: 'line', smooth: true, data: amounts, itemStyle: { color: c.ring[0] }, areaStyle: { opacity: 0.12 } }],
  }
}

export function propertyDistributionChart(rows: readonly BuildingSeries[], c: RentalChartColours): Option {
  return {
    tooltip: { trigger: 'item', formatter: (p: { name: string; value: number; percent: number }) => `${p.name}: ${p.value} units (${p.percent}%)` },
    legend: { bottom: 0, textStyle: { color: c.text } },
    series: [{
      type: 'pie', radius: ['45%', '70%'], center: ['50%', '45%'], label: { show: false },
      data: rows.map((r, i) => ({ name: r.name, value: r.units, itemStyle: { color: c.ring[i % 4] } })),
    }],
  }
}

export function occupancyRatesChart(rows: readonly BuildingSeries[], c: RentalChartColours): Option {
  return {
    tooltip: { trigger: 'axis' },
    legend: { top: 0, textStyle: { color: c.text } },
    grid: { left: 40, right: 16, top: 36, bottom: 48 },
    xAxis: { type: 'category', data: rows.map((r) => r.short), axisLabel: axisLabel(c, { rotate: 30 }) },
    yAxis: { type: 'value', minInterval: 1, axisLabel: axisLabel(c) },
    series: [
      { name: 'Occupied', type: 'bar', data: rows.map((r) => r.occupied), itemStyle: { color: c.success } },
      { name: 'Vacant', type: 'bar', data: rows.map((r) => r.vacant), itemStyle: { color: c.warning } },
    ],
  }
}

export function revenueByPropertyChart(rows: readonly BuildingSeries[], c: RentalChartColours): Option {
  const amounts = rows.map((r) => fromCents(r.revenueCents))
  return {
    tooltip: { trigger: 'axis', formatter: (ps: { dataIndex: number }[]) => `${rows[ps[0]?.dataIndex ?? 0]?.name ?? ''}<br/>${kshTitleMoneyUpToCents(amounts[ps[0]?.dataIndex ?? 0] ?? 0)}` },
    grid: { left: 64, right: 16, top: 16, bottom: 48 },
    xAxis: { type: 'category', data: rows.map((r) => r.short), axisLabel: axisLabel(c, { rotate: 30 }) },
    yAxis: { type: 'value', axisLabel: axisLabel(c, { formatter: kshThousands }) },
    series: [{ type: 'bar', data: amounts, itemStyle: { color: c.ring[1] } }],
  }
}

/** The ring of payment standing; a negative share (overlapping standings) is drawn as 0. */
export function paymentStatusChart(shares: PaymentShares, c: RentalChartColours): Option {
  const parts: [string, number, string][] = [
    ['Paid on Time', shares.paidOnTime, c.success],
    ['Overdue', shares.overdue, c.danger],
    ['Notice Issued', shares.noticeIssued, c.warning],
    ['Partial Payment', shares.partial, c.info],
  ]
  return {
    tooltip: { trigger: 'item', formatter: (p: { name: string; dataIndex: number }) => `${p.name}: ${parts[p.dataIndex]?.[1] ?? 0}%` },
    legend: { bottom: 0, textStyle: { color: c.text } },
    series: [{
      type: 'pie', radius: ['45%', '70%'], center: ['50%', '45%'], label: { show: false },
      data: parts.map(([name, value, color]) => ({ name, value: Math.max(0, value), itemStyle: { color } })),
    }],
  }
}

export function maintenanceStatusChart(rows: readonly BuildingSeries[], c: RentalChartColours): Option {
  const bar = (name: string, color: string, pick: (r: BuildingSeries) => number) => ({ name, type: 'bar', stack: 'repairs', data: rows.map(pick), itemStyle: { color } })
  return {
    tooltip: { trigger: 'axis' },
    legend: { top: 0, textStyle: { color: c.text } },
    grid: { left: 40, right: 16, top: 36, bottom: 48 },
    xAxis: { type: 'category', data: rows.map((r) => r.short), axisLabel: axisLabel(c, { rotate: 30 }) },
    yAxis: { type: 'value', minInterval: 1, axisLabel: axisLabel(c) },
    series: [bar('Pending', c.warning, (r) => r.pending), bar('Received', c.info, (r) => r.received), bar('Completed', c.success, (r) => r.completed)],
  }
}

/** The theme's colours as the page has them (fallbacks where a token is missing). */
export function rentalChartColours(root: Element | null = globalThis.document?.documentElement ?? null): RentalChartColours {
  const style = root && typeof getComputedStyle === 'function' ? getComputedStyle(root) : null
  const token = (name: string, fallback: string) => style?.getPropertyValue(name).trim() || fallback
  return {
    // The brand's colour first, then three that stay apart from it and from each other.
    ring: [token('--primary', '#1e3a8a'), '#0ea5e9', '#f59e0b', '#10b981'],
    success: '#059669',
    danger: token('--destructive', '#dc2626'),
    warning: '#d97706',
    info: '#0284c7',
    text: token('--muted-foreground', '#64748b'),
  }
}
