// What a portal account shows, read from the business's own records at the
// moment it is asked for: the staff pages and the portal tell a customer the
// same profile, rate, readings, payments and balance, and a payment staff
// record shows in the portal on its next page. The shop's and the car wash's
// accounts still show the history the portal seeded for them.
import type { DemoCompany } from '../../company'
import { utilityCustomerBooks } from '../utility/index'
import { repairStatusLabel, tenantBooks } from '../rentals/index'
import { paymentMethodName } from '../payments/index'
import type { LedgerEntry, PortalAccount } from './directory'

/** The account as its pages show it now. */
export function accountView(company: DemoCompany, account: PortalAccount, now: Date = new Date()): PortalAccount {
  if (account.kind === 'utility') return waterView(company, account)
  if (account.kind === 'rental') return tenantView(company, account, now)
  return account
}

/** First of the month of a statement row's key ("2026-3"), as a date-time text. */
const monthStart = (key: string) => {
  const [y, m] = key.split('-').map(Number)
  return `${y}-${String(m).padStart(2, '0')}-01 00:00:00`
}

/** A tenant: the tenant record and unit, the statement's monthly rent, payments, penalties, repairs and balance. */
function tenantView(company: DemoCompany, account: PortalAccount, now: Date): PortalAccount {
  const books = tenantBooks(company, account.businessId, account.localId, now)
  if (!books) return { ...account, ledger: [], owed: 0 }
  const { tenant, unit, statement, payments, penalties, repairs } = books
  const entered = tenant.entered.slice(0, 10)
  const ledger: LedgerEntry[] = [
    ...statement.map((row): LedgerEntry =>
      row.key === 'deposit'
        ? { date: tenant.entered, kind: 'deposit', description: 'Security deposit', amount: row.rentDue }
        : { date: monthStart(row.key), kind: 'rent', description: `Rent for ${row.monthLabel}`, amount: row.rentDue },
    ),
    ...payments.map((p): LedgerEntry => ({ date: p.received || p.created, kind: 'payment', description: 'Rent', amount: p.amount, reference: p.code, method: paymentMethodName(company, p.pid) })),
    ...penalties.map((p): LedgerEntry => ({ date: p.created, kind: 'penalty', description: p.remarks, amount: p.amount })),
    ...repairs.map((r): LedgerEntry => ({ date: r.created, kind: 'repair', description: r.title, amount: 0, status: repairStatusLabel(r) })),
  ]
  return {
    ...account,
    name: tenant.name || account.name,
    building: tenant.building,
    unit: unit?.name ?? tenant.address,
    since: entered,
    rate: unit?.cost ?? tenant.rent,
    ledger,
    owed: tenant.balance,
  }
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
