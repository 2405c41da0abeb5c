// Range requests of the utility: one customer's readings and payments for
// its account, the readings of the customer a reading form is for, and a
// batch of requests the pages send together. The records arrive as sync
// pushes before the reply.
import type { BusinessStore } from '../foundation/business/store'
import { DataRequest, sendStoreDataRequest } from '../foundation/business/dataRequest'
import { formatDateTime } from '../foundation/format/date'
import type { UtilityCustomerPayment, UtilityReading } from './records'

/** The day customer records are fetched from when one customer is opened. */
export const HISTORY_START = '2020-01-01'

export interface UtilityRangeStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  utilityReadings: Map<number, UtilityReading>
  utilityCustomerPayments: Map<number, UtilityCustomerPayment>
}

export function createRangeRequests(store: UtilityRangeStore, now: () => Date) {
  return {
    /**
     * Fetches one customer's readings and payments since 2020 that are
     * not held yet; `done` runs for each collection when its request
     * ends, whatever the outcome (the tabs then show what is held).
     */
    LOAD_CUSTOMER_HISTORY(customerId: number, done: (collection: 'utilityReadings' | 'utilityCustomerPayments') => void): void {
      const end = formatDateTime(now())
      const held = { utilityReadings: store.utilityReadings, utilityCustomerPayments: store.utilityCustomerPayments } as const
      for (const name of ['utilityReadings', 'utilityCustomerPayments'] as const) {
        const request = new DataRequest()
        request.keys = [name]
        request.filters = [customerId]
        request.existingKeys = [...held[name].values()].filter((r) => r.cid === customerId).map((r) => r.id)
        request.startDate = `${HISTORY_START} 00:00:00`
        request.endDate = end
        if (sendStoreDataRequest(store, request, () => done(name)) === 0) done(name)
      }
    },

    /**
     * Sends range requests; `done` runs once, when every one of them has
     * ended, whatever the outcome (a request not sent counts as ended).
     */
    RANGE_REQUESTS(requests: readonly DataRequest[], done: () => void = () => {}): void {
      let open = requests.length
      const ended = () => {
        if (--open === 0) done()
      }
      if (open === 0) return done()
      for (const r of requests) if (sendStoreDataRequest(store, r, ended) === 0) ended()
    },

    /** Fetches the readings of one customer since 2020 not held yet, for the reading form's previous reading. */
    LOAD_READING_CUSTOMER(customerId: number, done: () => void): void {
      const request = new DataRequest()
      request.keys = ['utilityReadings']
      request.filters = [customerId]
      request.existingKeys = [...store.utilityReadings.values()].filter((r) => r.cid === customerId).map((r) => r.id)
      request.startDate = `${HISTORY_START} 00:00:00`
      request.endDate = formatDateTime(now())
      if (sendStoreDataRequest(store, request, done) === 0) done()
    },
  }
}
