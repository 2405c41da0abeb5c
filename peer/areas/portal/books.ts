// What a portal account shows, read from the business's own records at the
// moment it is asked for: the staff pages and the portal tell a customer the
// same profile, rate, readings, payments and balance, and a payment staff
// record shows in the portal on its next page. Kinds whose business keeps no
// readable books here keep the history the portal seeded for them.
import type { DemoCompany } from '../../company'
import { utilityCustomerBooks } from '../utility/index'
import { paymentMethodName } from '../payments/index'
import type { LedgerEntry, PortalAccount } from './directory'

/** The account as its pages show it now. */
export function accountView(company: DemoCompany, account: PortalAccount): PortalAccount {
  return account.kind === 'utility' ? waterView(company, account) : account
}

/** A water customer: the customer record, its readings and payments, and the balance the utility keeps. */
function waterView(company: DemoCompany, account: PortalAccount): PortalAccount {
  const books = utilityCustomerBooks(company, account.businessId, account.localId)
  // A customer the utility no longer holds has nothing to show.
  if (!books) return { ...account, ledger: [], owed: 0 }
  const { customer, readings, payments } = books
  const ledger: LedgerEntry[] = [
    ...readings.map((r): LedgerEntry => ({
      date: r.created,
      kind: 'reading',
      description: 'Meter reading',
      amount: r.amount,
      reading: { prev: r.prev, value: r.reading, units: r.units, photo: r.photo },
    })),
    ...payments.map((p): LedgerEntry => ({
      date: p.completed || p.created,
      kind: 'payment',
      description: 'Water bill',
      amount: p.amount,
      reference: p.reference,
      method: paymentMethodName(company, p.method),
    })),
  ]
  return {
    ...account,
    name: customer.name || account.name,
    reference: customer.account,
    meterNumber: customer.account,
    address: customer.address,
    since: customer.created.slice(0, 10),
    rate: customer.rate,
    ledger,
    // The utility keeps the balance with the customer's debt from before; above 0 is credit.
    owed: -customer.balance,
  }
}
