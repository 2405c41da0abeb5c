// What the expenses dashboard computes: the expenses of the chosen range
// that match the search, newest first; their sums per category; the texts of
// the total card and the summary; the category badge colours; and the range
// request that brings the expenses of the chosen dates.
import { type DateRangeFilter, formatDateTime, parseDateTime, resolveDateRange } from '../../foundation/format/date'
import { DataRequest } from '../../foundation/business/dataRequest'
import { badgeHueClass, type BadgeHue } from '../../foundation/kit/hueVariants'
import type { PaymentProvider } from '../../payments/index'
import type { Expense, ExpenseCategory } from './records'
import { fromCents, sumAmounts, toCents } from '../../foundation/format/money'
import { formatDateTimeWithYear } from '../../foundation/format/date'

const SEARCHED: readonly (keyof Expense)[] = ['name', 'description', 'phone', 'till', 'paybill', 'account', 'kid']

export interface ExpenseLookups {
  categories: ReadonlyMap<number, ExpenseCategory>
  providers: ReadonlyMap<number, PaymentProvider>
}

export const categoryNameOf = (e: Expense, l: ExpenseLookups) => l.categories.get(e.category)?.name ?? ''
export const methodNameOf = (e: Expense, l: ExpenseLookups) => l.providers.get(e.payment)?.name ?? ''

/** The expenses created within the range that match the query, newest first. */
export function dashboardExpenses(expenses: Iterable<Expense>, lookups: ExpenseLookups, range: DateRangeFilter, query: string, now: Date = new Date()): Expense[] {
  const { start, end } = resolveDateRange(range, now)
  const term = query.trim().toLowerCase()
  const keyed: { e: Expense; t: number }[] = []
  for (const e of expenses) {
    const t = parseDateTime(e.created, () => new Date(NaN)).getTime()
    if (!(t >= start.getTime() && t <= end.getTime())) continue
    if (term !== '') {
      const hit =
        SEARCHED.some((k) => String(e[k]).toLowerCase().includes(term)) ||
        String(e.amount).includes(term) ||
        categoryNameOf(e, lookups).toLowerCase().includes(term) ||
        methodNameOf(e, lookups).toLowerCase().includes(term)
      if (!hit) continue
    }
    keyed.push({ e, t })
  }
  return keyed.sort((a, b) => b.t - a.t || b.e.id - a.e.id).map((k) => k.e)
}

export interface CategorySum {
  name: string
  total: number
  count: number
}

/** The list's amounts per category name, largest first. */
export function categorySums(list: readonly Expense[], lookups: ExpenseLookups): CategorySum[] {
  const sums = new Map<string, { cents: number; count: number }>()
  for (const e of list) {
    const name = categoryNameOf(e, lookups)
    const s = sums.get(name) ?? { cents: 0, count: 0 }
    s.cents += toCents(e.amount)
    s.count++
    sums.set(name, s)
  }
  return [...sums].map(([name, s]) => ({ name, total: fromCents(s.cents), count: s.count })).sort((a, b) => b.total - a.total)
}

/** "Total Expenses - Today", else the filter's value as written ("Total Expenses - week"). */
export function totalCardTitle(timeFilter: string): string {
  return `Total Expenses - ${timeFilter === 'today' ? 'Today' : timeFilter}`
}

/** "<n> expense(s) found" while searching, else "... recorded". */
export function totalCardCount(n: number, searching: boolean): string {
  return `${n} expense${n === 1 ? '' : 's'}${searching ? ' found' : ' recorded'}`
}

/** The average per expense to a whole shilling, as text; "0" without expenses. */
export function averageText(list: readonly Expense[]): string {
  return list.length === 0 ? '0' : String(Math.round(sumAmounts(list.map((e) => e.amount)) / list.length))
}

export type BadgeColour = BadgeHue

const BADGE_COLOURS: Readonly<Record<string, BadgeColour>> = {
  'Food & Drinks': 'orange',
  Transport: 'blue',
  'Office Supplies': 'purple',
  'Staff Payments': 'green',
  Utilities: 'yellow',
  Emergency: 'red',
  Personal: 'pink',
  Business: 'indigo',
  General: 'grey',
  Other: 'teal',
}

export function categoryBadgeColour(name: string): BadgeColour {
  return Object.hasOwn(BADGE_COLOURS, name) ? BADGE_COLOURS[name] : 'grey'
}

/** The badge classes of a category name. */
export const categoryBadgeClass = (name: string) => badgeHueClass(categoryBadgeColour(name))

/** "Jan 5, 2026, 08:30 AM": the table's time column. */
export function tableTime(created: string): string {
  const d = parseDateTime(created, () => new Date(NaN))
  if (Number.isNaN(d.getTime())) return '-'
  return formatDateTimeWithYear(d)
}

/** The range request of the dashboard: the expenses of the range, leaving out those already held. */
export function expensesRangeRequest(expenses: Iterable<Expense>, range: DateRangeFilter, now: Date = new Date()): DataRequest {
  const { start, end } = resolveDateRange(range, now)
  const existingKeys: number[] = []
  for (const e of expenses) {
    const t = parseDateTime(e.created, () => new Date(NaN)).getTime()
    if (t >= start.getTime() && t <= end.getTime()) existingKeys.push(e.id)
  }
  return Object.assign(new DataRequest(), { keys: ['expenses'], existingKeys, startDate: formatDateTime(start), endDate: formatDateTime(end) })
}
