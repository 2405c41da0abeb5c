// The dashboard's range fetch: on opening and whenever the chosen range
// changes, the expenses of the range that the store does not hold yet.
// "Loading" shows until the latest request ends; a refused request ends it
// too and leaves the service's text to show.
import { ref, watch } from 'vue'
import type { BusinessStore } from '../../foundation/business/store'
import { sendStoreDataRequest } from '../../foundation/business/dataRequest'
import { expensesRangeRequest } from './dashboard'
import type { ExpensesPageState } from './store'
import type { Expense } from './records'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

export const RANGE_FAILED = 'The expenses of this period could not be loaded.'

export interface ExpensesRangeStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'>, Pick<ExpensesPageState, 'customDateRange'> {
  expenses: ReadonlyMap<number, Expense>
}

export function useExpensesRange(store: ExpensesRangeStore | undefined, now: () => Date = () => new Date()) {
  const loading = ref(false)
  const error = ref('')
  let last = 0

  function fetchRange(): void {
    if (!store) return
    const fetch = ++last
    loading.value = true
    error.value = ''
    const id = sendStoreDataRequest(
      store,
      expensesRangeRequest(store.expenses.values(), store.customDateRange, now()),
      () => {
        if (fetch === last) loading.value = false
      },
      (text) => {
        if (fetch === last) error.value = text || RANGE_FAILED
      },
    )
    if (id === 0 && fetch === last) {
      loading.value = false
      error.value = NOT_CONNECTED
    }
  }

  watch(() => (store ? [store.customDateRange.timeFilter, store.customDateRange.startDate, store.customDateRange.endDate] : []), fetchRange, { immediate: true })
  return { loading, error, fetchRange }
}
