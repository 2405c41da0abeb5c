// The list mechanics shared by the per-method transaction views (agents,
// clients, paybills): which transactions a tab shows, their running
// balance, paging, and the range request that brings older transactions of
// a method.
import { formatDateTime, resolveDateRange, type DateRangeFilter } from '../foundation/format/date'
import { DataRequest } from '../foundation/business/dataRequest'
import { PaymentMode, PaymentStatus, paymentStatusName } from './enums'
import type { TempTransaction } from './records'
import { fromCents, toCents } from '../foundation/format/money'
import { showingRangeText } from '../foundation/format/paging'

/** The tab that shows money in and out together. */
export const ALL_MODES_TAB = 3

/** When a transaction counts as happening: completion for completed ones, else creation. */
export function effectiveDate(t: Pick<TempTransaction, 'status' | 'completed' | 'created'>): string {
  return t.status === PaymentStatus.PAYMENT_COMPLETED ? t.completed : t.created
}

/**
 * A date-time text in the service's form ("YYYY-MM-DD HH:MM:SS"), which
 * compares as text in time order. Texts written with a "T" or with a
 * fraction of a second are cut to that form first.
 */
function dateKey(text: string): string {
  if (text.length === 19 && text.charCodeAt(10) === 32) return text
  return text.length >= 19 && text[10] === 'T' ? `${text.slice(0, 10)} ${text.slice(11, 19)}` : text.slice(0, 19)
}

/** The ends of a date-range filter as service date-time texts, both included. */
export function rangeBounds(filter: DateRangeFilter, now: Date = new Date()): { start: string; end: string } {
  const { start, end } = resolveDateRange(filter, now)
  return { start: formatDateTime(start), end: formatDateTime(end) }
}

/** What the list's filter reads of a provider's page state. */
export interface TransactionFilter {
  searchTerm: string
  selectedStatus: string
  selectedUser: string | number
  customDateRange: DateRangeFilter
}

/**
 * The transactions of one provider that a tab shows, newest first (by
 * effective date, then by id). Tab 3 keeps every mode; any other tab keeps
 * the mode equal to it. Provider 0 has none.
 */
export function filterProviderTransactions<T extends TempTransaction>(
  transactions: Iterable<T>,
  providerId: number,
  tab: number,
  filter: TransactionFilter,
  now: Date = new Date(),
): T[] {
  if (providerId === 0) return []
  const { start, end } = rangeBounds(filter.customDateRange, now)
  const term = filter.searchTerm.toLowerCase()
  const user = filter.selectedUser === 'all' ? null : Number(filter.selectedUser)
  const status = filter.selectedStatus === 'all' ? null : filter.selectedStatus
  const keyed: { t: T; key: string }[] = []
  for (const t of transactions) {
    if (t.provider !== providerId) continue
    if (tab !== ALL_MODES_TAB && t.mode !== tab) continue
    const key = dateKey(effectiveDate(t))
    if (key < start || key > end) continue
    if (user !== null && t.uid !== user) continue
    if (status !== null && paymentStatusName(t.status) !== status) continue
    if (
      term !== '' &&
      !t.name.toLowerCase().includes(term) &&
      !t.phone.includes(term) &&
      !String(t.amount).includes(term) &&
      !t.reference.toLowerCase().includes(term)
    )
      continue
    keyed.push({ t, key })
  }
  keyed.sort((a, b) => (a.key === b.key ? b.t.id - a.t.id : a.key < b.key ? 1 : -1))
  return keyed.map((k) => k.t)
}

/** A row of a transaction view: the transaction and the figure of its Balance column. */
export interface BalanceRow<T> {
  transaction: T
  cumulativeBalance: number
}

/** What the balance reads of the provider's configuration. */
export interface BalanceSource {
  hasBalance: boolean
  balance: number
}

/**
 * The amount a completed row adds to the Balance column in cents: money in
 * on the deposits tab (0), money out on the withdrawals tab (1), and on the
 * all-modes tab each row by its own mode.
 */
function signedCents(t: TempTransaction, tab: number): number {
  if (t.status !== PaymentStatus.PAYMENT_COMPLETED) return 0
  const cents = toCents(t.amount)
  if (tab === PaymentMode.PAYMENT_MODE_CREDIT) return cents
  if (tab === PaymentMode.PAYMENT_MODE_DEBIT) return -cents
  return t.mode === PaymentMode.PAYMENT_MODE_DEBIT ? -cents : cents
}

/**
 * The Balance column of a filtered list (newest first). Without a reported
 * balance each row shows the running sum of the signed amounts of the
 * completed rows from the newest down to it. With one, the newest row shows
 * the reported balance and each older row the balance as it stood after that
 * row, that is the reported balance less the completed rows above it. Sums
 * are kept in cents. The records themselves are not changed: two views of one
 * provider may show different figures for the same transaction.
 */
export function withRunningBalance<T extends TempTransaction>(list: readonly T[], tab: number, config?: BalanceSource | null): BalanceRow<T>[] {
  const rows: BalanceRow<T>[] = new Array(list.length)
  if (config?.hasBalance) {
    let cents = toCents(config.balance)
    for (let i = 0; i < list.length; i++) {
      rows[i] = { transaction: list[i], cumulativeBalance: fromCents(cents) }
      cents -= signedCents(list[i], tab)
    }
  } else {
    let cents = 0
    for (let i = 0; i < list.length; i++) {
      cents += signedCents(list[i], tab)
      rows[i] = { transaction: list[i], cumulativeBalance: fromCents(cents) }
    }
  }
  return rows
}

export const PAGE_SIZES = [10, 20, 50, 100] as const
export const DEFAULT_PAGE_SIZE = 20
export const pageSizeLabel = (size: number) => `${size}/page`

export { PAGE_ELLIPSIS, clampPage, pageButtonsKeepingFive, pageCount, pageOf, type PageButton } from '../foundation/format/paging'

/** The pager's summary on a wide screen. */
export const showingText = (page: number, size: number, total: number): string => showingRangeText(page, size, total, 'transactions')

/**
 * The range request of a provider's view: its transactions in the chosen
 * range, leaving out the ones already held (by effective date).
 */
export function transactionRangeRequest(
  transactions: Iterable<TempTransaction>,
  providerId: number,
  range: DateRangeFilter,
  now: Date = new Date(),
): DataRequest {
  const { start, end } = rangeBounds(range, now)
  const existingKeys: number[] = []
  for (const t of transactions) {
    if (t.provider !== providerId) continue
    const key = dateKey(effectiveDate(t))
    if (key >= start && key <= end) existingKeys.push(t.id)
  }
  return Object.assign(new DataRequest(), { keys: ['transactions'], filters: [providerId], existingKeys, startDate: start, endDate: end })
}

/** Choices of the user filter: every user, then each user of the registry's user map. */
export function userFilterOptions(usersMap: ReadonlyMap<number, string>): { value: string; label: string }[] {
  return [{ value: 'all', label: 'All Users' }, ...[...usersMap].map(([id, name]) => ({ value: String(id), label: name }))]
}

export const SEARCH_PLACEHOLDER = 'Search by name, phone, amount or reference...'
