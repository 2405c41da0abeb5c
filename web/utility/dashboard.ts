// The dashboard's figures as plain functions: its period, cards, daily
// collections by local day, collections by method, recent lists, the top
// debtors and the status summary. Deleted payments count nowhere here.
import { formatLocalDate, formatMonthDay, parseDateTime } from '../foundation/format/date'
import type { PaymentProvider } from '../payments/index'
import type { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { amountOwed, balanceClass } from './customerFilters'
import { paymentDate } from './paymentList'
import { dateKey } from './readings'
import { fromCents, kesMoney, localeNumber, sumAmounts, toCents } from '../foundation/format/money'

export const PERIOD_CHOICES = [30, 60, 90] as const

export const METHOD_COLOURS = ['#3b82f6', '#10b981', '#f59e0b', '#ef4444', '#8b5cf6', '#ec4899', '#06b6d4', '#84cc16', '#f97316', '#6366f1'] as const

/** A reading counts when it was entered, else on its reading date. */
export const readingDate = (r: Pick<UtilityReading, 'created' | 'rdate'>): string => r.created || r.rdate

/** Local midnight of the period's first day ((days − 1) days before today), and today. */
export function periodStart(days: number, now: Date): Date {
  return new Date(now.getFullYear(), now.getMonth(), now.getDate() - (days - 1))
}

/** The range requests' bounds: dates without a time. */
export function periodRequestBounds(days: number, now: Date): { start: string; end: string } {
  return { start: formatLocalDate(periodStart(days, now)), end: formatLocalDate(now) }
}

const inPeriod = (text: string, startKey: string, endKey: string) => {
  const k = dateKey(text)
  return k >= startKey && k <= endKey
}

function periodKeys(days: number, now: Date) {
  return { startKey: `${formatLocalDate(periodStart(days, now))} 00:00:00`, endKey: `${formatLocalDate(now)} 23:59:59` }
}

export function periodPayments(payments: Iterable<UtilityCustomerPayment>, days: number, now: Date): UtilityCustomerPayment[] {
  const { startKey, endKey } = periodKeys(days, now)
  return [...payments].filter((p) => !p.deleted && inPeriod(paymentDate(p), startKey, endKey))
}

export function periodReadings(readings: Iterable<UtilityReading>, days: number, now: Date): UtilityReading[] {
  const { startKey, endKey } = periodKeys(days, now)
  return [...readings].filter((r) => inPeriod(readingDate(r), startKey, endKey))
}

export interface DashboardCards {
  customers: number
  active: number
  collected: number
  paymentCount: number
  debt: number
  owing: number
  credit: number
  prepaid: number
  invoices: number
  billed: number
}

export function dashboardCards(customers: readonly UtilityCustomer[], payments: readonly UtilityCustomerPayment[], readings: readonly UtilityReading[]): DashboardCards {
  const owingList = customers.filter((c) => balanceClass(c.balance) === 'owes')
  const creditList = customers.filter((c) => balanceClass(c.balance) === 'credit')
  return {
    customers: customers.length,
    active: customers.filter((c) => c.enabled).length,
    collected: sumAmounts(payments.map((p) => p.amount)),
    paymentCount: payments.length,
    debt: sumAmounts(owingList.map((c) => -c.balance)),
    owing: owingList.length,
    credit: sumAmounts(creditList.map((c) => c.balance)),
    prepaid: creditList.length,
    invoices: readings.length,
    billed: sumAmounts(readings.map((r) => r.amount)),
  }
}

/** "Mar 5". */

export interface DayBar {
  /** Local YYYY-MM-DD. */
  day: string
  label: string
  total: number
}

/** One bar per local calendar day of the period, oldest first, with the payments dated that day. */
export function dailyCollections(payments: Iterable<UtilityCustomerPayment>, days: number, now: Date): DayBar[] {
  const start = periodStart(days, now)
  const bars: DayBar[] = []
  const index = new Map<string, number>()
  for (let i = 0; i < days; i++) {
    const d = new Date(start.getFullYear(), start.getMonth(), start.getDate() + i)
    const day = formatLocalDate(d)
    index.set(day, bars.length)
    bars.push({ day, label: formatMonthDay(d), total: 0 })
  }
  const cents = new Array<number>(bars.length).fill(0)
  for (const p of payments) {
    if (p.deleted) continue
    const i = index.get(dateKey(paymentDate(p)).slice(0, 10))
    if (i !== undefined) cents[i] += toCents(p.amount)
  }
  bars.forEach((b, i) => (b.total = fromCents(cents[i])))
  return bars
}

export interface MethodBar {
  name: string
  total: number
  colour: string
}

/** The payments summed by method, for the methods whose provider is known; colours in the order first met. */
export function methodCollections(payments: Iterable<UtilityCustomerPayment>, providers: ReadonlyMap<number, PaymentProvider>): MethodBar[] {
  const order: number[] = []
  const cents = new Map<number, number>()
  for (const p of payments) {
    if (p.deleted || !providers.has(p.method)) continue
    if (!cents.has(p.method)) {
      order.push(p.method)
      cents.set(p.method, 0)
    }
    cents.set(p.method, cents.get(p.method)! + toCents(p.amount))
  }
  return order.map((id, i) => ({ name: providers.get(id)?.name || 'Unknown Method', total: fromCents(cents.get(id)!), colour: METHOD_COLOURS[i % METHOD_COLOURS.length] }))
}

/** A value axis label: millions and thousands with one decimal, else the value. */
export function axisLabel(value: number): string {
  if (value >= 1_000_000) return `${(value / 1_000_000).toFixed(1)}M`
  if (value >= 1_000) return `${(value / 1_000).toFixed(1)}K`
  return String(value)
}

/** The charts' tooltip: the category, a line break, and the amount. */
export const tooltipText = (category: string, value: number): string => `${category}<br/>${kesMoney(value, localeNumber)}`

/** A date as "Mar 5", or "-" when empty or unreadable. */
export function monthDayOf(text: string): string {
  if (text === '') return '-'
  const d = parseDateTime(text)
  return Number.isNaN(d.getTime()) ? '-' : formatMonthDay(d)
}

function byKeyDesc<T extends { id: number }>(key: (x: T) => string) {
  return (a: T, b: T) => {
    const ka = dateKey(key(a))
    const kb = dateKey(key(b))
    return ka === kb ? b.id - a.id : ka < kb ? 1 : -1
  }
}

export function recentPayments(payments: Iterable<UtilityCustomerPayment>, n = 5): UtilityCustomerPayment[] {
  return [...payments].filter((p) => !p.deleted).sort(byKeyDesc<UtilityCustomerPayment>(paymentDate)).slice(0, n)
}

export function recentReadings(readings: Iterable<UtilityReading>, n = 5): UtilityReading[] {
  return [...readings].sort(byKeyDesc<UtilityReading>((r) => r.created)).slice(0, n)
}

/** The customers who owe most, largest first. */
export function topDebtors(customers: Iterable<UtilityCustomer>, n = 10): UtilityCustomer[] {
  return [...customers].filter((c) => balanceClass(c.balance) === 'owes').sort((a, b) => amountOwed(b.balance) - amountOwed(a.balance) || a.id - b.id).slice(0, n)
}

export interface StatusLine {
  label: 'Paid Up' | 'With Debt' | 'Active' | 'Inactive'
  count: number
  /** Share of all customers, a whole percentage. */
  percent: number
}

export function statusSummary(customers: readonly UtilityCustomer[]): StatusLine[] {
  const n = customers.length
  const share = (count: number) => (n === 0 ? 0 : Math.round((count / n) * 100))
  const count = (test: (c: UtilityCustomer) => boolean) => customers.filter(test).length
  const lines: [StatusLine['label'], number][] = [
    ['Paid Up', count((c) => balanceClass(c.balance) === 'settled')],
    ['With Debt', count((c) => balanceClass(c.balance) === 'owes')],
    ['Active', count((c) => c.enabled)],
    ['Inactive', count((c) => !c.enabled)],
  ]
  return lines.map(([label, k]) => ({ label, count: k, percent: share(k) }))
}

const axisLabels = { formatter: (v: number) => axisLabel(v) }
const tooltip = {
  trigger: 'axis',
  axisPointer: { type: 'shadow' },
  formatter: (params: { name: string; value: number }[]) => (params[0] ? tooltipText(params[0].name, params[0].value) : ''),
}

/** The daily collections bar chart: green gradient bars, day labels turned 45 degrees. */
export function dailyChartOption(bars: readonly DayBar[]) {
  const gradient = (from: string, to: string) => ({ type: 'linear', x: 0, y: 0, x2: 0, y2: 1, colorStops: [{ offset: 0, color: from }, { offset: 1, color: to }] })
  return {
    grid: { left: 8, right: 12, top: 16, bottom: 8, containLabel: true },
    tooltip,
    xAxis: { type: 'category', data: bars.map((b) => b.label), axisLabel: { rotate: 45, fontSize: 10 } },
    yAxis: { type: 'value', axisLabel: axisLabels },
    series: [
      {
        type: 'bar',
        data: bars.map((b) => b.total),
        itemStyle: { color: gradient('#10b981', '#059669'), borderRadius: [3, 3, 0, 0] },
        emphasis: { itemStyle: { color: '#34d399' } },
      },
    ],
  }
}

/** The methods chart: one horizontal bar per method, in its colour, 60 % wide. */
export function methodChartOption(bars: readonly MethodBar[]) {
  return {
    grid: { left: 8, right: 16, top: 8, bottom: 8, containLabel: true },
    tooltip,
    xAxis: { type: 'value', axisLabel: axisLabels },
    yAxis: { type: 'category', data: bars.map((b) => b.name) },
    series: [{ type: 'bar', barWidth: '60%', data: bars.map((b) => ({ value: b.total, itemStyle: { color: b.colour } })) }],
  }
}
