// One provider's transaction view, as the agent, client and paybill pages
// share it: the filtered list of the page state's tab with its Balance
// column, the page of it on show, and the range request that brings the
// transactions of the chosen dates. Filters live in the store's page state
// (shared by every view of the provider); the page number, page size and the
// loading flag belong to the view.
import { computed, ref, toValue, watch, type MaybeRefOrGetter } from 'vue'
import { sendStoreDataRequest } from '../foundation/business/dataRequest'
import type { BusinessStore } from '../foundation/business/store'
import type { PaymentTransaction, ProviderConfig } from './records'
import type { ProviderPageState } from './pageState'
import {
  DEFAULT_PAGE_SIZE,
  clampPage,
  filterProviderTransactions,
  pageButtonsKeepingFive,
  pageCount,
  pageOf,
  transactionRangeRequest,
  withRunningBalance,
} from './transactionList'

/** What a transaction view reads of the payments store. */
export interface ProviderTransactionsStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  transactions: ReadonlyMap<number, PaymentTransaction>
  providerConfigs: ReadonlyMap<number, ProviderConfig>
  providerObjects: ReadonlyMap<number, ProviderPageState>
}

/** The route parameter `providerId` read as a base-10 whole number; 0 when absent or not a number. */
export function routeProviderId(raw: unknown): number {
  const text = Array.isArray(raw) ? raw[0] : raw
  const n = typeof text === 'string' ? parseInt(text, 10) : NaN
  return Number.isSafeInteger(n) && n > 0 ? n : 0
}

export function useProviderTransactions(
  store: ProviderTransactionsStore,
  provider: MaybeRefOrGetter<number>,
  now: () => Date = () => new Date(),
) {
  const providerId = computed(() => toValue(provider))
  /** Undefined for provider 0 or a provider without a page state: the view then lists nothing. */
  const pageState = computed(() => (providerId.value === 0 ? undefined : store.providerObjects.get(providerId.value)))

  const filtered = computed(() => {
    const state = pageState.value
    return state ? filterProviderTransactions(store.transactions.values(), providerId.value, state.activeTab, state, now()) : []
  })
  const rows = computed(() => withRunningBalance(filtered.value, pageState.value?.activeTab ?? 0, store.providerConfigs.get(providerId.value)))

  const pageSize = ref(DEFAULT_PAGE_SIZE)
  const requestedPage = ref(1)
  const pages = computed(() => pageCount(rows.value.length, pageSize.value))
  /** The page on show; a push that shortens the list keeps it, within the new page count. */
  const page = computed({
    get: () => clampPage(requestedPage.value, pages.value),
    set: (p: number) => void (requestedPage.value = clampPage(p, pages.value)),
  })
  const pageRows = computed(() => pageOf(rows.value, page.value, pageSize.value))
  const buttons = computed(() => pageButtonsKeepingFive(pages.value, page.value))

  const field = <K extends keyof ProviderPageState>(key: K) => () => pageState.value?.[key]
  const rangeField = (key: 'timeFilter' | 'startDate' | 'endDate') => () => pageState.value?.customDateRange[key]
  const rangeFields = [rangeField('timeFilter'), rangeField('startDate'), rangeField('endDate')]

  // The user's own changes start the list again from its first page.
  watch([field('activeTab'), field('searchTerm'), field('selectedStatus'), field('selectedUser'), pageSize, ...rangeFields], () => {
    requestedPage.value = 1
  })

  const loading = ref(false)
  let lastFetch = 0
  /** Asks for the provider's transactions of the chosen range; only the latest request's end hides "Loading". */
  function fetchRange(): void {
    const state = pageState.value
    if (!state) return
    const request = transactionRangeRequest(store.transactions.values(), providerId.value, state.customDateRange, now())
    const fetch = ++lastFetch
    const done = () => {
      if (fetch === lastFetch) loading.value = false
    }
    loading.value = true
    // A failure is not reported: the list shows what the store holds.
    if (sendStoreDataRequest(store, request, done) === 0) done()
  }

  // On opening, for another provider, and whenever the range changes.
  watch(
    [providerId, () => pageState.value !== undefined, ...rangeFields],
    ([id]) => {
      const state = pageState.value
      if (state) state.editForm.provider = id
      fetchRange()
    },
    { immediate: true },
  )

  return { providerId, pageState, filtered, rows, pageSize, page, pages, pageRows, buttons, loading, fetchRange }
}
