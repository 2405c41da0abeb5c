// The customer list as plain functions: the search, the balance filter
// (within a cent of zero is zero), the created range, paging, and the
// figures over every held customer. Amounts are summed in cents.
import type { PosCustomer } from '../core/records/index'
import { fromCents, toCents } from '../../foundation/format/money'
import { parseDateTime } from '../../foundation/format/date'
import { pageOf as rowsOfPage, pageWindow } from '../../foundation/format/paging'

export const BALANCE_TOLERANCE = 0.01
export const PAGE_SIZES = [10, 20, 50, 100] as const

export type CustomerBalanceFilter = 'all' | 'debt' | 'credit' | 'zero'

export interface CustomerListFilter {
  search: string
  balance: CustomerBalanceFilter
  /** Service date-times ("YYYY-MM-DD HH:MM:SS"); empty leaves that end open. */
  createdFrom: string
  createdTo: string
}

export type ListedCustomer = Pick<PosCustomer, 'id' | 'name' | 'email' | 'phone' | 'balance' | 'created'>

const balanceOf = (c: Pick<PosCustomer, 'balance'>): number => (typeof c.balance === 'number' && Number.isFinite(c.balance) ? c.balance : 0)

export function inBalanceFilter(c: Pick<PosCustomer, 'balance'>, filter: CustomerBalanceFilter): boolean {
  const b = balanceOf(c)
  if (filter === 'debt') return b < -BALANCE_TOLERANCE
  if (filter === 'credit') return b > BALANCE_TOLERANCE
  if (filter === 'zero') return b >= -BALANCE_TOLERANCE && b <= BALANCE_TOLERANCE
  return true
}

/** A bound of the created range in milliseconds; null when empty or unreadable. */
function bound(text: string): number | null {
  if (text.trim() === '') return null
  const t = parseDateTime(text).getTime()
  return Number.isNaN(t) ? null : t
}

/** The customers the filters let through, in the order held. */
export function filterCustomers<C extends ListedCustomer>(customers: Iterable<C>, filter: CustomerListFilter): C[] {
  const q = filter.search.trim().toLowerCase()
  const from = bound(filter.createdFrom)
  const to = bound(filter.createdTo)
  const out: C[] = []
  for (const c of customers) {
    if (q !== '' && !c.name.toLowerCase().includes(q) && !c.email.toLowerCase().includes(q) && !c.phone.includes(q)) continue
    if (!inBalanceFilter(c, filter.balance)) continue
    if (from !== null || to !== null) {
      const created = parseDateTime(c.created || 'unreadable').getTime()
      // A customer of unknown age is outside any range that is set.
      if (Number.isNaN(created) || (from !== null && created < from) || (to !== null && created > to)) continue
    }
    out.push(c)
  }
  return out
}

/** How many of the balance, created-from and created-to filters are set. */
export const activeFilterCount = (f: CustomerListFilter): number =>
  (f.balance !== 'all' ? 1 : 0) + (f.createdFrom.trim() !== '' ? 1 : 0) + (f.createdTo.trim() !== '' ? 1 : 0)

export interface Paged<T> {
  rows: T[]
  page: number
  pages: number
  /** 1-based positions of the first and last row shown; 0 and 0 when empty. */
  first: number
  last: number
  total: number
}

/** One page of a list; a page past the end shows the last one. */
export function pageOf<T>(list: readonly T[], page: number, size: number): Paged<T> {
  const per = size > 0 ? Math.floor(size) : 20
  const { pages, page: p, first, last } = pageWindow(list.length, page, per)
  return { rows: rowsOfPage(list, p, per), page: p, pages, first, last, total: list.length }
}

export interface CustomerFigures {
  count: number
  /** Σ |balance| of those who owe. */
  debt: number
  /** Σ balance of those in credit. */
  credit: number
  /** |credit − debt| */
  net: number
  /** "We owe" when the credit held is at least the debt owed, else "Owed". */
  netLabel: 'We owe' | 'Owed'
}

export function customerFigures(customers: Iterable<Pick<PosCustomer, 'balance'>>): CustomerFigures {
  let count = 0
  let debt = 0
  let credit = 0
  for (const c of customers) {
    count++
    const cents = toCents(balanceOf(c))
    if (cents < 0) debt -= cents
    else credit += cents
  }
  return { count, debt: fromCents(debt), credit: fromCents(credit), net: fromCents(Math.abs(credit - debt)), netLabel: credit - debt >= 0 ? 'We owe' : 'Owed' }
}

/** The count of customers in each balance class, for the filter's labels. */
export function balanceCounts(customers: Iterable<Pick<PosCustomer, 'balance'>>): Record<CustomerBalanceFilter, number> {
  const counts = { all: 0, debt: 0, credit: 0, zero: 0 }
  for (const c of customers) {
    counts.all++
    for (const f of ['debt', 'credit', 'zero'] as const) if (inBalanceFilter(c, f)) counts[f]++
  }
  return counts
}
