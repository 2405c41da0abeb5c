// The deposits page of every customer: the period, search and user and
// method filters, the figures, paging, the range request for deposits of the
// period not held yet, and deleting and restoring a deposit. A deposit is
// never removed: the page asks the service to keep a copy with `deleted`
// turned over, and the list changes when the service pushes it back.
// Deleted deposits stay listed; they count in the " Total: " beside the list
// but in none of the figures.
import { computed, reactive, ref, watch } from 'vue'
import { crudMessage, type BusinessStore } from '../../foundation/business/store'
import { MessageCode } from '../../foundation/messageCodes'
import { StoreOp } from '../../foundation/business/types'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import type { CrudNotifier } from '../../foundation/editor/index'
import { type DateRangeFilter, formatDateTime, formatLocalDate, parseDateTime, resolveDateRange } from '../../foundation/format/date'
import type { PaymentProvider } from '../../foundation/records/index'
import { pageButtonsKeepingFive } from '../../foundation/format/paging'
import { CustomerDeposit, type PosCustomer } from '../core/records/index'
import { pageOf } from './customersList'
import { DELETE_DEPOSIT_MESSAGE, DELETE_DEPOSIT_TITLE } from './depositRequests'
import { formatWholeMoney, fromCents, kesMoney, toCents } from '../../foundation/format/money'
import { formatMoney } from '../../foundation/format/number'
import { sendWithOutcome } from '../../foundation/business/requestOutcome'

export const DEPOSIT_PAGE_SIZES = [10, 20, 50, 100] as const
export const DEFAULT_DEPOSIT_PAGE_SIZE = 20
/** The value of the user and method selects that lets every deposit through. */
export const ALL = 'all'

export interface DepositsFilters {
  range: DateRangeFilter
  search: string
  /** A user id as text, or `ALL`. */
  user: string
  /** A payment provider id as text, or `ALL`. */
  method: string
}

/** Today's deposits; a custom range starts and ends today until dates are chosen. */
export function newDepositsFilters(now: Date): DepositsFilters {
  const today = formatLocalDate(now)
  return { range: { timeFilter: 'today', startDate: today, endDate: today }, search: '', user: ALL, method: ALL }
}

const createdMs = (d: Pick<CustomerDeposit, 'created'>): number => (d.created ? parseDateTime(d.created).getTime() : Number.NaN)

/** The held deposits created within the period (an undated one is in none). */
export function depositsInPeriod(deposits: Iterable<CustomerDeposit>, range: DateRangeFilter, now: Date): CustomerDeposit[] {
  const { start, end } = resolveDateRange(range, now)
  const from = start.getTime()
  const to = end.getTime()
  const out: CustomerDeposit[] = []
  for (const d of deposits) {
    const at = createdMs(d)
    if (at >= from && at <= to) out.push(d)
  }
  return out
}

export const customerNameOf = (customers: ReadonlyMap<number, Pick<PosCustomer, 'name'>>, cid: number): string => customers.get(cid)?.name || 'Unknown Customer'
export const userNameOf = (users: ReadonlyMap<number, string>, uid: number): string => users.get(uid) || 'Unknown User'
export const methodNameOf = (providers: ReadonlyMap<number, Pick<PaymentProvider, 'name'>>, id: number): string => providers.get(id)?.name || 'Unknown Method'

/** The deposits the page lists: the period, then the search and the user and method filters, newest first. */
export function listDeposits(
  deposits: Iterable<CustomerDeposit>,
  customers: ReadonlyMap<number, Pick<PosCustomer, 'name'>>,
  filters: DepositsFilters,
  now: Date,
): CustomerDeposit[] {
  const q = filters.search.trim().toLowerCase()
  const user = filters.user === ALL ? null : Number(filters.user)
  const method = filters.method === ALL ? null : Number(filters.method)
  return depositsInPeriod(deposits, filters.range, now)
    .filter((d) => {
      if (user !== null && d.uid !== user) return false
      if (method !== null && d.method !== method) return false
      if (q === '') return true
      return (customers.get(d.cid)?.name ?? '').toLowerCase().includes(q) || d.notes.toLowerCase().includes(q)
    })
    .sort((a, b) => createdMs(b) - createdMs(a) || b.id - a.id)
}

export interface Choice {
  value: string
  label: string
}

/** The users who recorded any held deposit and have a name, by name. */
export function recordingUsers(deposits: Iterable<CustomerDeposit>, users: ReadonlyMap<number, string>): Choice[] {
  const ids = new Set<number>()
  for (const d of deposits) if (users.get(d.uid)) ids.add(d.uid)
  return [...ids].map((id) => ({ value: String(id), label: users.get(id)! })).sort((a, b) => a.label.localeCompare(b.label) || Number(a.value) - Number(b.value))
}

/** The methods any held deposit was paid with that the payments business knows, by name. */
export function depositMethods(deposits: Iterable<CustomerDeposit>, providers: ReadonlyMap<number, Pick<PaymentProvider, 'name'>>): Choice[] {
  const ids = new Set<number>()
  for (const d of deposits) if (providers.has(d.method)) ids.add(d.method)
  return [...ids].map((id) => ({ value: String(id), label: methodNameOf(providers, id) })).sort((a, b) => a.label.localeCompare(b.label) || Number(a.value) - Number(b.value))
}

export interface DepositFigures {
  /** Σ of the listed deposits that stand. */
  total: number
  count: number
  customers: number
  /** total ÷ count to the whole shilling; 0 without deposits. */
  average: number
  /** Σ and count of every held deposit that stands, created this calendar month. */
  monthTotal: number
  monthCount: number
  /** Σ of every listed deposit, deleted ones included. */
  listedTotal: number
}

export function depositFigures(listed: readonly CustomerDeposit[], held: Iterable<CustomerDeposit>, now: Date): DepositFigures {
  let total = 0
  let count = 0
  let listedTotal = 0
  const customers = new Set<number>()
  for (const d of listed) {
    listedTotal += toCents(d.amount)
    if (d.deleted) continue
    total += toCents(d.amount)
    count++
    customers.add(d.cid)
  }
  const monthStart = new Date(now.getFullYear(), now.getMonth(), 1).getTime()
  const monthEnd = new Date(now.getFullYear(), now.getMonth() + 1, 0, 23, 59, 59, 999).getTime()
  let monthTotal = 0
  let monthCount = 0
  for (const d of held) {
    const at = createdMs(d)
    if (d.deleted || !(at >= monthStart && at <= monthEnd)) continue
    monthTotal += toCents(d.amount)
    monthCount++
  }
  return {
    total: fromCents(total),
    count,
    customers: customers.size,
    average: count === 0 ? 0 : Math.round(fromCents(total) / count),
    monthTotal: fromCents(monthTotal),
    monthCount,
    listedTotal: fromCents(listedTotal),
  }
}

/** "KES 1,234", or "KES 1,234.50" when there are cents. */
export function kes(amount: number): string {
  const c = toCents(amount)
  return kesMoney(fromCents(c), c % 100 === 0 ? formatWholeMoney : formatMoney)
}
export const showingCountText = (n: number): string => `Showing ${n} deposit${n === 1 ? '' : 's'}`
export const depositCountText = (n: number): string => `${n} deposits`

/**
 * Asks for the deposits of the period that are not held yet, of every
 * customer; `done` runs once either way (the outcome is not shown).
 */
export function requestPeriodDeposits(
  store: Pick<BusinessStore, 'GLOBAL_REQUEST'> & { customerDeposits: ReadonlyMap<number, CustomerDeposit> },
  range: DateRangeFilter,
  now: Date,
  done: () => void,
): number {
  const request = new DataRequest()
  request.keys = ['customerDeposits']
  request.filters = [0]
  request.existingKeys = depositsInPeriod(store.customerDeposits.values(), range, now).map((d) => d.id)
  if (range.timeFilter !== 'alltime') {
    const { start, end } = resolveDateRange(range, now)
    request.startDate = formatDateTime(start)
    request.endDate = formatDateTime(end)
  }
  const id = sendStoreDataRequest(store, request, done, () => {})
  if (id === 0) done()
  return id
}

export type DepositsStore = Pick<BusinessStore, 'GLOBAL_REQUEST' | 'storeMap'> & {
  customerDeposits: ReadonlyMap<number, CustomerDeposit>
  customers: ReadonlyMap<number, PosCustomer>
}

export interface DepositsPageEnv {
  notifier(): CrudNotifier
  now(): Date
  /** Staff names by user id. */
  users(): ReadonlyMap<number, string>
  /** The payments business's providers. */
  providers(): ReadonlyMap<number, PaymentProvider>
}

/** The page's state and actions over a store; `start` fetches the first period. */
export function createDepositsPage(store: DepositsStore, env: DepositsPageEnv) {
  const now = ref(env.now())
  const filters = reactive(newDepositsFilters(now.value))
  const paging = reactive({ page: 1, size: DEFAULT_DEPOSIT_PAGE_SIZE })
  const inFlight = ref(0)
  /** Deposits whose delete or restore is on its way. */
  const busy = reactive(new Set<number>())

  const held = computed(() => [...store.customerDeposits.values()])
  const listed = computed(() => listDeposits(held.value, store.customers, filters, now.value))
  const figures = computed(() => depositFigures(listed.value, held.value, now.value))
  const shown = computed(() => pageOf(listed.value, paging.page, paging.size))
  const buttons = computed(() => pageButtonsKeepingFive(shown.value.pages, shown.value.page))
  const users = computed(() => recordingUsers(held.value, env.users()))
  const methods = computed(() => depositMethods(held.value, env.providers()))

  function fetch(): void {
    now.value = env.now()
    inFlight.value++
    requestPeriodDeposits(store, filters.range, now.value, () => void inFlight.value--)
  }

  watch(
    () => [filters.range.timeFilter, filters.range.startDate, filters.range.endDate],
    () => {
      paging.page = 1
      fetch()
    },
  )
  watch(
    () => [filters.search, filters.user, filters.method, paging.size],
    () => void (paging.page = 1),
  )

  function send(id: number, deleted: boolean): void {
    const notifier = env.notifier()
    // The copy is taken now, not when asked: a push may have changed it meanwhile.
    const current = store.customerDeposits.get(id)
    if (!current) {
      notifier.postNotificationError('Error', 'Deposit not found')
      return
    }
    const copy = new CustomerDeposit().decode(current.encode())
    copy.deleted = deleted
    busy.add(id)
    sendWithOutcome(store, () => notifier, MessageCode.MESSAGE_STORE_CRUD_REQUEST, crudMessage(store, StoreOp.STORE_UPSERT, 'customerDeposits', copy), {
      title: deleted ? 'Deposit Deleted' : 'Deposit Restored',
      success: deleted ? 'Deposit has been marked as deleted.' : 'Deposit has been restored.',
      failureTitle: deleted ? 'Delete Error' : 'Restore Error',
      done: () => busy.delete(id),
    })
  }

  return {
    filters,
    paging,
    listed,
    figures,
    shown,
    buttons,
    users,
    methods,
    loading: computed(() => inFlight.value > 0),
    isBusy: (id: number): boolean => busy.has(id),
    start: fetch,
    setPeriod(timeFilter: string): void {
      filters.range.timeFilter = timeFilter
    },
    goTo(page: number): void {
      paging.page = Math.min(Math.max(1, Math.trunc(page) || 1), shown.value.pages)
    },
    /** Asks first; the deposit is marked deleted once the user confirms. */
    deleteDeposit(id: number): void {
      if (busy.has(id)) return
      if (!store.customerDeposits.has(id)) {
        env.notifier().postNotificationError('Error', 'Deposit not found')
        return
      }
      env.notifier().postConfirmNotification('warning', DELETE_DEPOSIT_TITLE, DELETE_DEPOSIT_MESSAGE, () => send(id, true), () => {})
    },
    restoreDeposit(id: number): void {
      if (!busy.has(id)) send(id, false)
    },
    customerName: (cid: number): string => customerNameOf(store.customers, cid),
    userName: (uid: number): string => userNameOf(env.users(), uid),
    methodName: (id: number): string => methodNameOf(env.providers(), id),
  }
}

export type DepositsPage = ReturnType<typeof createDepositsPage>
