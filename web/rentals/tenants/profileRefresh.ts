// The profile page's data refresh: every collection a tenant's profile
// reads, from 2000 to now (local date-times), at most once per 500 ms however
// often the page opens or shows again.
import { formatDateTime } from '../../foundation/format/date'
import type { BusinessStore } from '../../foundation/business/store'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'

export const PROFILE_KEYS = ['tenants', 'payments', 'penalties', 'units', 'buildings', 'unitRents', 'repairs'] as const
export const REFRESH_GAP_MS = 500

export function profileRequest(now: Date): DataRequest {
  const request = new DataRequest()
  request.keys = [...PROFILE_KEYS]
  request.startDate = formatDateTime(new Date(2000, 0, 1, 0, 0, 0))
  request.endDate = formatDateTime(now)
  return request
}

/** A refresh that sends only when the last one is 500 ms or more behind. */
export function createProfileRefresh(store: Pick<BusinessStore, 'GLOBAL_REQUEST'>, now: () => number = Date.now) {
  let last = Number.NEGATIVE_INFINITY
  return (): boolean => {
    const t = now()
    if (t - last < REFRESH_GAP_MS) return false
    last = t
    sendStoreDataRequest(store, profileRequest(new Date(t)))
    return true
  }
}
