// The range requests the readings, payments and dashboard pages send when
// they open and whenever their range changes: each names the records of the
// range the store already holds, so the service sends only the rest.
import type { DataRequest } from '../foundation/business/dataRequest'
import type { PaymentTransaction } from '../payments/index'
import type { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { heldTransactionIds, paymentDate } from './paymentList'
import { inBounds, rangeRequest, type Bounds } from './readings'
import { periodRequestBounds } from './dashboard'

const idsWhere = <T extends { id: number }>(items: Iterable<T>, keep: (x: T) => boolean) => {
  const out: number[] = []
  for (const x of items) if (keep(x)) out.push(x.id)
  return out
}

interface Held {
  utilityReadings: ReadonlyMap<number, UtilityReading>
  utilityCustomers: ReadonlyMap<number, UtilityCustomer>
  utilityCustomerPayments: ReadonlyMap<number, UtilityCustomerPayment>
}

/** Readings by reading date, and the customers created in the range. */
export function readingsPageRequests(s: Pick<Held, 'utilityReadings' | 'utilityCustomers'>, b: Bounds): DataRequest[] {
  return [
    rangeRequest('utilityReadings', idsWhere(s.utilityReadings.values(), (r) => inBounds(r.rdate, b)), b),
    rangeRequest('utilityCustomers', idsWhere(s.utilityCustomers.values(), (c) => inBounds(c.created, b)), b),
  ]
}

/** Payments by when they were made, and the customers created in the range. */
export function paymentsPageRequests(s: Pick<Held, 'utilityCustomerPayments' | 'utilityCustomers'>, b: Bounds): DataRequest[] {
  return [
    rangeRequest('utilityCustomerPayments', idsWhere(s.utilityCustomerPayments.values(), (p) => inBounds(paymentDate(p), b)), b),
    rangeRequest('utilityCustomers', idsWhere(s.utilityCustomers.values(), (c) => inBounds(c.created, b)), b),
  ]
}

/** One request per paybill provider for its transactions of the range, sent through the payments business. */
export function paybillRequests(transactions: Iterable<PaymentTransaction>, providers: readonly number[], b: Bounds): DataRequest[] {
  const list = [...transactions]
  return providers.map((id) => rangeRequest('transactions', heldTransactionIds(list, id, b), b, [id]))
}

/** The dashboard's three requests: every record held, bounds as dates alone. */
export function dashboardRequests(s: Held, days: number, now: Date): DataRequest[] {
  const b = periodRequestBounds(days, now)
  const all = <T extends { id: number }>(m: ReadonlyMap<number, T>) => [...m.keys()]
  return [
    rangeRequest('utilityCustomerPayments', all(s.utilityCustomerPayments), b),
    rangeRequest('utilityReadings', all(s.utilityReadings), b),
    rangeRequest('utilityCustomers', all(s.utilityCustomers), b),
  ]
}
