// The demo shop's customers as the messaging centre needs them, laid over
// what the sales seed made: two who asked for no texts (one in debt, one in
// credit) and one who has neither bought nor paid, whose balance is zero.
import { PosCustomer } from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'

/** Customers who asked for no texts. */
export const SMS_OPTED_OUT_IDS: readonly number[] = [7, 16]
/** A customer with no sales and no deposits. */
export const ZERO_BALANCE_CUSTOMER = { id: 28, name: 'Ann Mutheu', phone: '0741222333', address: 'Ngong Road, Nairobi' }

export function seedCustomerExtras(business: DemoBusiness, company: DemoCompany): void {
  const col = company.collectionsOf(business.id).get('customers')
  if (col?.kind !== 'records') return
  for (const id of SMS_OPTED_OUT_IDS) {
    const record = col.records.get(String(id))
    if (!record) continue
    col.records.set(String(id), Object.assign(new PosCustomer().decode(record), { smsDisabled: true }).encode())
  }
  const z = ZERO_BALANCE_CUSTOMER
  col.records.set(String(z.id), Object.assign(new PosCustomer(), { ...z, did: z.id, created: SEED_TIME }).encode())
}
