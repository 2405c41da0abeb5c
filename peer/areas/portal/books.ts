// What a portal account shows, read from the business's own records at the
// moment it is asked for: the staff pages and the portal tell a customer the
// same profile, rate, readings, payments and balance, and a payment staff
// record shows in the portal on its next page. A shop customer's sales and
// deposits, and the washes of a car-wash customer's vehicle, are read the
// same way.
import type { DemoCompany } from '../../company'
import { utilityCustomerBooks } from '../utility/index'
import { shopCustomerBooks } from '../pos/index'
import { washBooks } from '../operations/index'
import { repairStatusLabel, tenantBooks } from '../rentals/index'
import { paymentMethodName } from '../payments/index'
import type { LedgerEntry, PortalAccount } from './directory'
import { fromCents, toCents } from '../../../web/foundation/format/money'

/** The account as its pages show it now. */
export function accountView(company: DemoCompany, account: PortalAccount, now: Date = new Date()): PortalAccount {
  if (account.kind === 'utility') return waterView(company, account)
  if (account.kind === 'rental') return tenantView(company, account, now)
  if (account.kind === 'pos') return shopView(company, account)
  return carwashView(company, account)
}

/** A shop customer: the customer record, their tickets with their lines, their deposits and the balance the shop keeps. */
function shopView(company: DemoCompany, account: PortalAccount): PortalAccount {
  const books = shopCustomerBooks(company, account.businessId, account.localId)
  // A customer the shop no longer holds has nothing to show.
  if (!books) return { ...account, ledger: [], owed: 0 }
  const { customer, tickets, deposits } = books
  const ledger: LedgerEntry[] = [
    ...tickets.map(({ ticket, lines, paid }): LedgerEntry => ({
      date: ticket.created,
      kind: 'sale',
      description: 'Purchase',
      amount: 0,
      sale: {
        ticketId: ticket.id,
        reference: `S-${String(ticket.id).padStart(6, '0')}`,
        status: ticket.status === 1 ? 'Paid' : 'Credit',
        items: lines.map((l) => ({ name: l.name, quantity: l.quantity, unit: l.unit, price: l.price, total: l.total })),
        // Shown as what it takes off the total.
        discount: -ticket.discount,
        tax: ticket.tax,
        total: ticket.total,
        paid,
      },
    })),
    ...deposits.map((d): LedgerEntry => ({ date: d.created, kind: 'payment', description: 'Deposit', amount: d.amount, reference: d.notes, method: books.methodName(d.method) })),
  ]
  return {
    ...account,
    name: customer.name || account.name,
    address: customer.address,
    since: customer.created.slice(0, 10),
    ledger,
    // The shop keeps the balance with deposits above 0 and what is owed below.
    owed: -customer.balance,
  }
}

/** A car-wash customer: the washes of their vehicle; a wash whose payment is not confirmed is owed. */
function carwashView(company: DemoCompany, account: PortalAccount): PortalAccount {
  const washes = washBooks(company, account.businessId, account.vehicle ?? '')
  const ledger: LedgerEntry[] = []
  let owed = 0
  for (const { wash, services } of washes) {
    const date = wash.washtime || wash.created
    ledger.push({ date, kind: 'wash', description: services.join(', ') || 'Wash', amount: wash.payable_amount, reference: wash.name, status: wash.is_paid ? 'Paid' : 'Unpaid' })
    if (wash.is_paid) ledger.push({ date, kind: 'payment', description: 'Wash', amount: wash.paid_amount, reference: `w-#${wash.id}` })
    else owed += toCents(wash.payable_amount)
  }
  return { ...account, ledger, owed: fromCents(owed) }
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
