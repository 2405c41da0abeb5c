// The demo shop's customers as the messaging centre and the customers pages
// need them, laid over what the sales seed made: two who asked for no texts
// (one in debt, one in credit), one who has neither bought nor paid, whose
// balance is zero, and one who brought a debt over from a previous system
// and whose deposits, less that debt, cover some of their open tickets.
import { PosCustomer } from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'

/** Customers who asked for no texts. */
export const SMS_OPTED_OUT_IDS: readonly number[] = [7, 16]
/** A customer with no sales and no deposits. */
export const ZERO_BALANCE_CUSTOMER = { id: 28, name: 'Ann Mutheu', phone: '0741222333', address: 'Ngong Road, Nairobi' }

/**
 * A customer with deposits, open tickets and an opening debt of 1,000: the
 * deposits left after the debt (1,500) pay for their older open tickets and
 * part of the newest.
 */
export const OPENING_DEBT_WITH_DEPOSITS = { id: 8, debt: 1_000 }

const cents = (x: number) => Math.round(x * 100)

export function seedCustomerExtras(business: DemoBusiness, company: DemoCompany): void {
  const col = company.collectionsOf(business.id).get('customers')
  if (col?.kind !== 'records') return
  for (const id of SMS_OPTED_OUT_IDS) {
    const record = col.records.get(String(id))
    if (!record) continue
    col.records.set(String(id), Object.assign(new PosCustomer().decode(record), { smsDisabled: true }).encode())
  }
  const opening = col.records.get(String(OPENING_DEBT_WITH_DEPOSITS.id))
  if (opening) {
    const c = new PosCustomer().decode(opening)
    // The balance owes the opening debt as well as the unpaid tickets.
    c.balance = (cents(c.balance) - cents(OPENING_DEBT_WITH_DEPOSITS.debt)) / 100
    c.debt = OPENING_DEBT_WITH_DEPOSITS.debt
    col.records.set(String(c.id), c.encode())
  }
  const z = ZERO_BALANCE_CUSTOMER
  col.records.set(String(z.id), Object.assign(new PosCustomer(), { ...z, did: z.id, created: SEED_TIME }).encode())
}
