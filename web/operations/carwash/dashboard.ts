// The car-wash dashboard's range fetch and pager: the washes of the chosen
// range that the store does not hold yet are asked for on opening and on
// every change of the range; a refusal is reported in the "Load Wash
// Manuals" toast and ends Loading.
import { ref, watch } from 'vue'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import type { BusinessStore } from '../../foundation/business/store'
import { formatDateTime, resolveDateRange, type DateRangeFilter } from '../../foundation/format/date'
import type { OperationsNotifier } from '../requests'
import type { WashEntry } from './records'
import { toWashEntryView } from './washes'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

export const PAGE_SIZES = [5, 10, 20, 50, 100] as const

/** The range request: washes of the range by wash time, leaving out those already held. */
export function washRangeRequest(entries: Iterable<WashEntry>, range: DateRangeFilter, now: Date = new Date()): DataRequest {
  const { start, end } = resolveDateRange(range, now)
  const existingKeys: number[] = []
  for (const e of entries) {
    const t = toWashEntryView(e).timestamp
    if (t >= start.getTime() && t <= end.getTime()) existingKeys.push(e.id)
  }
  return Object.assign(new DataRequest(), { keys: ['washManual'], existingKeys, startDate: formatDateTime(start), endDate: formatDateTime(end) })
}

export interface WashRangeStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  washManual: ReadonlyMap<number, WashEntry>
  customDateRange: DateRangeFilter
}

export function useWashRange(store: WashRangeStore | undefined, notifier: () => Pick<OperationsNotifier, 'postNotificationError'>, now: () => Date = () => new Date()) {
  const loading = ref(false)
  let last = 0
  function fetchRange(): void {
    if (!store) return
    const fetch = ++last
    loading.value = true
    const done = () => {
      if (fetch === last) loading.value = false
    }
    const id = sendStoreDataRequest(store, washRangeRequest(store.washManual.values(), store.customDateRange, now()), done, (text) => {
      done()
      notifier().postNotificationError('Load Wash Manuals', text ?? '')
    })
    if (id === 0) {
      done()
      notifier().postNotificationError('Load Wash Manuals', NOT_CONNECTED)
    }
  }
  watch(() => (store ? [store.customDateRange.timeFilter, store.customDateRange.startDate, store.customDateRange.endDate] : []), fetchRange, { immediate: true })
  return { loading, fetchRange }
}
