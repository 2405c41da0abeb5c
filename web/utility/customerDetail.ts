// What the customers page shows of one customer: its invoices and payments
// newest first, the figures of its cards, and the texts of money and dates
// the customer views share.
import type { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { amountOwed, balanceClass } from './customerFilters'
import { kshMoney } from '../foundation/format/money'
import { parseDateTime } from '../foundation/format/date'

/** A record's date in the platform's local date form; the text itself when it cannot be read. */
export function localDate(text: string): string {
  if (text === '') return '-'
  const d = parseDateTime(text)
  return Number.isNaN(d.getTime()) ? text : d.toLocaleDateString()
}

const newestFirst = <T extends { created: string; id: number }>(a: T, b: T) => (a.created < b.created ? 1 : a.created > b.created ? -1 : b.id - a.id)

export function customerInvoices(readings: Iterable<UtilityReading>, customerId: number): UtilityReading[] {
  return [...readings].filter((r) => r.cid === customerId).sort(newestFirst)
}

/** All of a customer's payments, deleted ones included. */
export function customerPayments(payments: Iterable<UtilityCustomerPayment>, customerId: number): UtilityCustomerPayment[] {
  return [...payments].filter((p) => p.cid === customerId).sort(newestFirst)
}

export interface CustomerCards {
  invoiceCount: number
  invoiceTotal: number
  paymentCount: number
  /** Of the payments not deleted. */
  paymentTotal: number
  balanceText: string
  balanceLabel: 'Owes' | 'Credit' | 'Clear'
  totalOwed: number
}

export function customerCards(c: UtilityCustomer, invoices: readonly UtilityReading[], payments: readonly UtilityCustomerPayment[]): CustomerCards {
  const cls = balanceClass(c.balance)
  return {
    invoiceCount: invoices.length,
    invoiceTotal: invoices.reduce((s, r) => s + r.amount, 0),
    paymentCount: payments.length,
    paymentTotal: payments.filter((p) => !p.deleted).reduce((s, p) => s + p.amount, 0),
    balanceText: kshMoney(Math.abs(c.balance)),
    balanceLabel: cls === 'owes' ? 'Owes' : cls === 'credit' ? 'Credit' : 'Clear',
    totalOwed: amountOwed(c.balance),
  }
}

/** The tone of a balance figure: red when owed, green when in credit. */
export function balanceTone(balance: number): 'danger' | 'success' | 'default' {
  const cls = balanceClass(balance)
  return cls === 'owes' ? 'danger' : cls === 'credit' ? 'success' : 'default'
}

/** The statement tab's summary line of one customer. */
export function statementSummary(
  c: Pick<UtilityCustomer, 'name' | 'debt'>,
  invoices: readonly Pick<UtilityReading, 'id'>[],
  payments: readonly Pick<UtilityCustomerPayment, 'id' | 'deleted'>[],
): string {
  const sep = ' \u00a0•\u00a0 '
  const inv = invoices.map((r) => `#${r.id}`).join(', ')
  const pay = payments.filter((p) => !p.deleted).map((p) => `#${p.id}`).join(', ')
  return `${c.name} ${inv}${sep}Opening: ${kshMoney(c.debt)}${sep}${pay}`
}
