// How every utility page reads a customer's balance and picks customers: the
// balance classes, the list filters (the customers page and the SMS centre
// share them), the search, paging and the customer picker's matches. The
// service keeps `balance`; a value below −0.001 is money the customer owes.
import { pageOf as rowsOfPage, pageWindow } from '../foundation/format/paging'
import type { UtilityCustomer } from './records'

/** Below this distance from zero a balance counts as settled. */
export const BALANCE_EPSILON = 0.001

export type BalanceClass = 'owes' | 'credit' | 'settled'

export function balanceClass(balance: number): BalanceClass {
  if (balance < -BALANCE_EPSILON) return 'owes'
  if (balance > BALANCE_EPSILON) return 'credit'
  return 'settled'
}

/** What the customer owes now (0 when not owing). */
export const amountOwed = (balance: number): number => (balance < -BALANCE_EPSILON ? -balance : 0)

export const CUSTOMER_FILTERS = [
  { value: 'all', label: 'All' },
  { value: 'active', label: 'Active' },
  { value: 'expired', label: 'Expired' },
  { value: 'paid', label: 'Paid' },
  { value: 'withDebt', label: 'With Debt' },
] as const

export type CustomerFilter = (typeof CUSTOMER_FILTERS)[number]['value']

type FilterFields = Pick<UtilityCustomer, 'balance' | 'debt' | 'enabled'>

/** Whether a customer belongs to a filter; an unknown filter lets every customer through. */
export function matchesFilter(c: FilterFields, filter: string): boolean {
  switch (filter) {
    case 'active':
      return c.enabled
    case 'expired':
      return !c.enabled
    case 'paid':
      return balanceClass(c.balance) === 'settled' && c.debt <= BALANCE_EPSILON
    case 'withDebt':
      return balanceClass(c.balance) === 'owes' || c.debt > BALANCE_EPSILON
    default:
      return true
  }
}

/** The search as the list reads it: trimmed, lower case. */
export const normalizeSearch = (query: string): string => query.trim().toLowerCase()

/** A customer whose name or account holds the (normalized) query; an empty query matches all. */
export function matchesSearch(c: Pick<UtilityCustomer, 'name' | 'account'>, needle: string): boolean {
  if (needle === '') return true
  return c.name.toLowerCase().includes(needle) || c.account.toLowerCase().includes(needle)
}

/** The customers of a filter and a search, in the order given, in one pass. */
export function filterCustomers<C extends UtilityCustomer>(customers: Iterable<C>, filter: string, query: string): C[] {
  const needle = normalizeSearch(query)
  const out: C[] = []
  for (const c of customers) if (matchesFilter(c, filter) && matchesSearch(c, needle)) out.push(c)
  return out
}

export interface PageSlice<T> {
  items: T[]
  /** The page shown, within 1…pageCount. */
  page: number
  pageCount: number
  /** 1-based position of the first item shown, 0 when there is none. */
  from: number
  to: number
  total: number
}

/** One page of a list; a page past the end shows the last one. */
export function pageOf<T>(list: readonly T[], page: number, perPage: number): PageSlice<T> {
  const size = Math.max(1, Math.floor(perPage) || 1)
  const { pages, page: p, first, last } = pageWindow(list.length, page, size)
  return { items: rowsOfPage(list, p, size), page: p, pageCount: pages, from: first, to: last, total: list.length }
}

export interface CustomerSummary {
  active: number
  disabled: number
  /** Sum of what owing customers owe (positive). */
  totalDebt: number
  totalCredit: number
}

export function summarizeCustomers(customers: Iterable<FilterFields>): CustomerSummary {
  const s: CustomerSummary = { active: 0, disabled: 0, totalDebt: 0, totalCredit: 0 }
  for (const c of customers) {
    if (c.enabled) s.active++
    else s.disabled++
    const cls = balanceClass(c.balance)
    if (cls === 'owes') s.totalDebt += -c.balance
    else if (cls === 'credit') s.totalCredit += c.balance
  }
  return s
}

/** The picker searches from this many characters on. */
export const PICKER_MIN_CHARS = 3
export const PICKER_MAX_RESULTS = 5

/**
 * The picker's matches: enabled customers other than `excludeId` whose name,
 * account or address holds the text in any letter case, or whose phone holds
 * it as typed; at most five, in the order given. Nothing below three
 * characters.
 */
export function pickerMatches<C extends UtilityCustomer>(customers: Iterable<C>, text: string, excludeId: number | null = null): C[] {
  if (text.length < PICKER_MIN_CHARS) return []
  const lower = text.toLowerCase()
  const out: C[] = []
  for (const c of customers) {
    if (!c.enabled || (excludeId !== null && c.id === excludeId)) continue
    const hit =
      c.name.toLowerCase().includes(lower) || c.account.toLowerCase().includes(lower) || c.address.toLowerCase().includes(lower) || c.phone.includes(text)
    if (hit) {
      out.push(c)
      if (out.length === PICKER_MAX_RESULTS) break
    }
  }
  return out
}

/** The picker's line under the search box. */
export function pickerStatusText(text: string, found: number): string {
  if (text.length < PICKER_MIN_CHARS) return 'Type at least 3 characters to search'
  if (found === 0) return 'No customers found'
  return `Showing ${found} result${found === 1 ? '' : 's'}`
}
