// Range requests of the point of sale: older holds and their movements, and
// the sessions of a day. The records arrive as sync pushes before the reply.
import type { BusinessStore } from '../../foundation/business/store'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import type { CustomerHold, HoldMovement } from './records/index'
import { dayBounds } from '../../foundation/format/index'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

export interface HoldsStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  holds: { loading: boolean }
  customerHolds: Map<number, CustomerHold>
  customerHoldMovements: Map<number, HoldMovement>
}

type Ok = () => void
type Fail = (error: string) => void

/**
 * Sends a range request: `settle` runs first on either outcome, then `ok`
 * or `fail`. A request that never left fails with `NOT_CONNECTED`.
 */
function rangeRequest(store: Pick<BusinessStore, 'GLOBAL_REQUEST'>, request: DataRequest, settle: () => void, ok?: Ok, fail?: Fail): number {
  let error: string | null = null
  const id = sendStoreDataRequest(
    store,
    request,
    () => {
      settle()
      if (error === null) ok?.()
      else fail?.(error)
    },
    (text) => void (error = text ?? ''),
  )
  if (id === 0) {
    settle()
    fail?.(NOT_CONNECTED)
  }
  return id
}

export function createRangeRequests(store: HoldsStore) {
  return {
    /** Fetches the holds; with `reset` all of them again, else only those not held. */
    HOLDS_SEND_DATA_REQUEST(reset = false, ok?: Ok, fail?: Fail): number {
      store.holds.loading = true
      const request = new DataRequest()
      request.keys = ['customerHolds']
      request.filters = [0]
      request.existingKeys = reset ? [] : [...store.customerHolds.keys()]
      return rangeRequest(store, request, () => (store.holds.loading = false), ok, fail)
    },

    /** Fetches the movements of one hold not yet held; a hold id of 0 or less has none to fetch. */
    HOLDS_SEND_HISTORY_REQUEST(holdId: number, ok?: Ok, fail?: Fail): number {
      if (!(holdId > 0)) {
        ok?.()
        return 0
      }
      const request = new DataRequest()
      request.keys = ['customerHoldMovements']
      request.filters = [holdId]
      request.existingKeys = [...store.customerHoldMovements.values()].filter((m) => m.hold === holdId).map((m) => m.id)
      return rangeRequest(store, request, () => {}, ok, fail)
    },
  }
}

/**
 * Fetches the sessions of a local day (00:00:00 to 23:59:59), leaving out
 * those already held. A day that is not a date fails at once.
 */
export function loadSessionsForDay(
  store: Pick<BusinessStore, 'GLOBAL_REQUEST'>,
  day: string,
  existingIds: readonly number[],
  ok?: Ok,
  fail?: Fail,
): number {
  const bounds = dayBounds(day)
  if (!bounds) {
    fail?.(`Not a date: ${day}`)
    return 0
  }
  const request = new DataRequest()
  request.keys = ['sessions']
  request.existingKeys = [...existingIds]
  request.startDate = bounds.start
  request.endDate = bounds.end
  return rangeRequest(store, request, () => {}, ok, fail)
}
