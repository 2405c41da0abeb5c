// The balance the service keeps for each water customer: payments not
// deleted, less the opening debt and the readings billed. Negative: owed.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { UtilityCustomerPayment, UtilityReading } from '../../../web/utility/records'
import { fromCents, toCents } from '../../../web/foundation/format/money'

export function customerBalance(
  customerId: number,
  debt: number,
  readings: Iterable<Pick<UtilityReading, 'cid' | 'amount'>>,
  payments: Iterable<Pick<UtilityCustomerPayment, 'cid' | 'amount' | 'deleted'>>,
): number {
  return fromCents(balanceCents(customerId, debt, readings, payments))
}

/** The balance in whole cents, summed in cents so that it stays exact however large it grows. */
export function balanceCents(
  customerId: number,
  debt: number,
  readings: Iterable<Pick<UtilityReading, 'cid' | 'amount'>>,
  payments: Iterable<Pick<UtilityCustomerPayment, 'cid' | 'amount' | 'deleted'>>,
): number {
  let total = 0 - toCents(debt)
  for (const r of readings) if (r.cid === customerId) total -= toCents(r.amount)
  for (const p of payments) if (p.cid === customerId && !p.deleted) total += toCents(p.amount)
  return total
}

/** The records of a collection as they will be once `key` holds `item` (null: removed). */
export function* withChange(held: ReadonlyMap<string, SFSObject>, key: string | null, item: SFSObject | null): Generator<SFSObject> {
  for (const [k, v] of held) if (k !== key) yield v
  if (item) yield item
}

export const readingsOf = (list: Iterable<SFSObject>) => [...list].map((o) => new UtilityReading().decode(o))
export const paymentsOf = (list: Iterable<SFSObject>) => [...list].map((o) => new UtilityCustomerPayment().decode(o))
