// The claims page of one payment method: the claim window (following new
// payments until the user edits it), the range request of the window, the
// filtered rows with their decoded claims, paging and the summary.
import { computed, reactive, ref, toValue, watch, type MaybeRefOrGetter } from 'vue'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import type { BusinessStore } from '../../foundation/business/store'
import type { PaymentTransaction } from '../records'
import { DEFAULT_PAGE_SIZE, clampPage, pageCount, pageOf } from '../transactionList'
import {
  claimRows,
  claimSummary,
  claimUserOptions,
  claimWindowBounds,
  defaultClaimWindow,
  filterClaimRows,
  followNewest,
  inWindow,
  windowTexts,
  type ClaimFilter,
  type ClaimWindow,
} from './claims'

export interface ClaimsViewStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  transactions: ReadonlyMap<number, PaymentTransaction>
}

export function useClaimsView(
  store: ClaimsViewStore,
  provider: MaybeRefOrGetter<number>,
  me: MaybeRefOrGetter<number>,
  usersMap: ReadonlyMap<number, string>,
  now: () => Date = () => new Date(),
) {
  const providerId = computed(() => toValue(provider))
  const window = reactive<ClaimWindow>(defaultClaimWindow(now()))
  /** Set once the user edits a window field; the window then stays put. */
  const changedByUser = ref(false)

  /** A window field as the user edits it. */
  function setWindow(key: keyof ClaimWindow, value: string): void {
    changedByUser.value = true
    window[key] = value
  }

  const bounds = computed(() => claimWindowBounds(window))
  const listed = computed(() => inWindow(store.transactions.values(), providerId.value, bounds.value))
  const rows = computed(() => claimRows(listed.value, toValue(me), usersMap))

  const filters = reactive({ search: '', claim: 'all' as ClaimFilter, user: 'all' })
  const filtered = computed(() => filterClaimRows(rows.value, filters))
  const userOptions = computed(() => claimUserOptions(rows.value, usersMap))
  const summary = computed(() => claimSummary(filtered.value, filters.user))

  const pageSize = ref(DEFAULT_PAGE_SIZE)
  const requestedPage = ref(1)
  const pages = computed(() => pageCount(filtered.value.length, pageSize.value))
  const page = computed({
    get: () => clampPage(requestedPage.value, pages.value),
    set: (p: number) => void (requestedPage.value = clampPage(p, pages.value)),
  })
  const pageRows = computed(() => pageOf(filtered.value, page.value, pageSize.value))
  watch([() => filters.search, () => filters.claim, () => filters.user, pageSize], () => (requestedPage.value = 1))

  // New completed payments move the end forward while the user has not touched the window.
  watch(
    () => [store.transactions.size, ...store.transactions.values()],
    () => {
      if (changedByUser.value) return
      const moved = followNewest(window, store.transactions.values(), providerId.value)
      if (moved) Object.assign(window, moved)
    },
    { immediate: true },
  )

  const loading = ref(false)
  let lastFetch = 0
  function fetchRange(): void {
    const b = bounds.value
    if (!b || providerId.value === 0) return
    const fetch = ++lastFetch
    // A failure clears the mark as well: the page shows what the store holds.
    const done = () => {
      if (fetch === lastFetch) loading.value = false
    }
    const request = Object.assign(new DataRequest(), {
      keys: ['transactions'],
      filters: [providerId.value],
      existingKeys: listed.value.map((t) => t.id),
      ...windowTexts(b),
    })
    loading.value = true
    if (sendStoreDataRequest(store, request, done, done) === 0) done()
  }
  watch([providerId, () => window.startDate, () => window.startTime, () => window.endDate, () => window.endTime], fetchRange, { immediate: true })

  return { providerId, window, changedByUser, setWindow, bounds, rows, filters, filtered, userOptions, summary, pageSize, page, pages, pageRows, loading, fetchRange }
}
