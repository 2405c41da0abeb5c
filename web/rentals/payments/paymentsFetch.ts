// The payments page's fetch: the rental payments up to the range's end, then,
// once they have arrived, each paybill's transactions from the payments
// business. Loading ends with the rental request, whatever its outcome; the
// transaction requests report nothing. Only the latest fetch clears it.
import type { BusinessStore } from '../../foundation/business/store'
import { sendStoreDataRequest } from '../../foundation/business/dataRequest'
import type { DateRangeFilter } from '../../foundation/format/date'
import type { PaymentTransaction } from '../../payments/index'
import type { RentPayment } from '../records'
import { paybillRangeRequests, paymentsRangeRequest } from './paymentList'

export interface PaymentsFetchSources {
  rental: Pick<BusinessStore, 'GLOBAL_REQUEST'> & { payments: ReadonlyMap<number, RentPayment>; paybillProviders: readonly number[]; customDateRange: DateRangeFilter }
  /** The payments business, when the company has one. */
  bank: () => (Pick<BusinessStore, 'GLOBAL_REQUEST'> & { transactions: ReadonlyMap<number, PaymentTransaction> }) | undefined
  setLoading(on: boolean): void
  now?: () => Date
}

export function createPaymentsFetch(src: PaymentsFetchSources) {
  let latest = 0
  return function fetchPayments(): void {
    const mine = ++latest
    const now = src.now?.() ?? new Date()
    const range = { ...src.rental.customDateRange }
    src.setLoading(true)
    let failed = false
    const id = sendStoreDataRequest(
      src.rental,
      paymentsRangeRequest(src.rental.payments.values(), range, now),
      () => {
        if (mine === latest) src.setLoading(false)
        if (failed) return
        const bank = src.bank()
        if (!bank || src.rental.paybillProviders.length === 0) return
        for (const r of paybillRangeRequests(bank.transactions.values(), src.rental.paybillProviders, range, now)) sendStoreDataRequest(bank, r)
      },
      () => void (failed = true),
    )
    if (id === 0 && mine === latest) src.setLoading(false)
  }
}
