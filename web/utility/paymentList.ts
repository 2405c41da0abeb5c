// The payments page as plain functions: when a payment counts, the list and
// its summary, the methods to filter by, the paybill transactions still to
// assign, a payment's generated reference, and what a receipt says.
import { PaymentStatus, type PaymentProvider, type PaymentTransaction } from '../payments/index'
import { formatDateTime, localTimeText, parseDateTime } from '../foundation/format/date'
import type { UtilityCustomer, UtilityCustomerPayment } from './records'
import type { PaymentReceipt } from './printing'
import { BALANCE_EPSILON } from './customerFilters'
import { dateKey, type Bounds } from './readings'
import { finiteOr0, fromCents, roundToCents, toCents } from '../foundation/format/money'

/** When a payment counts: when it was made, else when it was entered. */
export const paymentDate = (p: Pick<UtilityCustomerPayment, 'completed' | 'created'>): string => p.completed || p.created

/** When a transaction counts: its completion when completed, else its creation. */
export const transactionDate = (t: Pick<PaymentTransaction, 'status' | 'completed' | 'created'>): string =>
  t.status === PaymentStatus.PAYMENT_COMPLETED ? t.completed : t.created

export interface PaymentFilter {
  search: string
  customerId: number | null
  /** "all" or a provider id as text. */
  method: string
}

/** The utility's payments (deleted ones included) of the range and filters, newest first. */
export function filterPayments(
  payments: Iterable<UtilityCustomerPayment>,
  customers: ReadonlyMap<number, UtilityCustomer>,
  b: Bounds,
  f: PaymentFilter,
): UtilityCustomerPayment[] {
  const needle = f.search.trim().toLowerCase()
  const method = f.method === 'all' ? null : Number(f.method)
  const keyed: { p: UtilityCustomerPayment; key: string }[] = []
  for (const p of payments) {
    if (f.customerId !== null && p.cid !== f.customerId) continue
    if (method !== null && p.method !== method) continue
    const key = dateKey(paymentDate(p))
    if (key < b.start || key > b.end) continue
    if (
      needle !== '' &&
      !p.notes.toLowerCase().includes(needle) &&
      !p.reference.toLowerCase().includes(needle) &&
      !(customers.get(p.cid)?.name.toLowerCase().includes(needle) ?? false)
    )
      continue
    keyed.push({ p, key })
  }
  keyed.sort((a, c) => (a.key === c.key ? c.p.id - a.p.id : a.key < c.key ? 1 : -1))
  return keyed.map((k) => k.p)
}

export interface PaymentSummary {
  listed: number
  /** Of every listed payment, deleted ones included. */
  listedTotal: number
  /** Of the listed payments not deleted. */
  totalPaid: number
  active: number
  /** totalPaid / active rounded to a whole number; 0 when none. */
  average: number
  monthTotal: number
  monthCount: number
}

/** The figures above the list; "This Month" counts all the utility's payments of the current local month. */
export function summarizePayments(listed: readonly UtilityCustomerPayment[], all: Iterable<UtilityCustomerPayment>, now: Date): PaymentSummary {
  let listedCents = 0
  let paidCents = 0
  let active = 0
  for (const p of listed) {
    const c = toCents(p.amount)
    listedCents += c
    if (!p.deleted) {
      paidCents += c
      active++
    }
  }
  const month = formatDateTime(now).slice(0, 7)
  let monthCents = 0
  let monthCount = 0
  for (const p of all) {
    if (p.deleted || dateKey(paymentDate(p)).slice(0, 7) !== month) continue
    monthCents += toCents(p.amount)
    monthCount++
  }
  const totalPaid = fromCents(paidCents)
  return {
    listed: listed.length,
    listedTotal: fromCents(listedCents),
    totalPaid,
    active,
    average: active ? Math.round(totalPaid / active) : 0,
    monthTotal: fromCents(monthCents),
    monthCount,
  }
}

/** The providers the utility's payments use, in the order first met. */
export function usedMethods(payments: Iterable<UtilityCustomerPayment>, providers: ReadonlyMap<number, PaymentProvider>): PaymentProvider[] {
  const seen = new Set<number>()
  const out: PaymentProvider[] = []
  for (const p of payments) {
    if (seen.has(p.method)) continue
    seen.add(p.method)
    const provider = providers.get(p.method)
    if (provider) out.push(provider)
  }
  return out
}

export const methodName = (providers: ReadonlyMap<number, PaymentProvider>, id: number): string => providers.get(id)?.name ?? 'Unknown Method'

/**
 * Paybill transactions not yet assigned: completed, on one of the utility's
 * paybill providers, dated in the range, and whose code no utility payment
 * carries (a deleted one included: a transaction is assigned once). Newest
 * completed first.
 */
export function unassignedTransactions<T extends PaymentTransaction>(
  transactions: Iterable<T>,
  paybillProviders: readonly number[],
  b: Bounds,
  payments: Iterable<UtilityCustomerPayment>,
): T[] {
  if (paybillProviders.length === 0) return []
  const providers = new Set(paybillProviders)
  const used = new Set<string>()
  for (const p of payments) if (p.reference !== '') used.add(p.reference)
  const keyed: { t: T; key: string }[] = []
  for (const t of transactions) {
    if (!providers.has(t.provider) || t.status !== PaymentStatus.PAYMENT_COMPLETED) continue
    const key = dateKey(t.completed)
    if (key < b.start || key > b.end || used.has(t.reference)) continue
    keyed.push({ t, key })
  }
  keyed.sort((a, c) => (a.key === c.key ? c.t.id - a.t.id : a.key < c.key ? 1 : -1))
  return keyed.map((k) => k.t)
}

/** The range request's existing keys of one provider's transactions: those dated in the range. */
export function heldTransactionIds(transactions: Iterable<PaymentTransaction>, providerId: number, b: Bounds): number[] {
  const out: number[] = []
  for (const t of transactions) {
    const key = dateKey(transactionDate(t))
    if (t.provider === providerId && key >= b.start && key <= b.end) out.push(t.id)
  }
  return out
}

/** A reference for a payment saved without one: "PAY-" and the last six digits of the time in milliseconds. */
export function generatedReference(nowMs: number): string {
  return `PAY-${String(Math.trunc(nowMs)).padStart(6, '0').slice(-6)}`
}

/** The editor's fields filled from a paybill transaction. */
export function paymentFromTransaction(t: PaymentTransaction): Pick<UtilityCustomerPayment, 'reference' | 'amount' | 'completed' | 'created' | 'method'> {
  return { reference: t.reference, amount: t.amount, completed: t.completed, created: t.completed, method: t.provider }
}

/** Whether a balance is money owed (the service's sign: negative is owed). */
export const owes = (balance: number): boolean => balance < -BALANCE_EPSILON

/** The balance once this payment is counted (the service adds payments to the balance). */
export const balanceAfterPayment = (balance: number, amount: number): number => roundToCents(balance + finiteOr0(amount))

/**
 * A payment's receipt. The service's balance already counts saved payments,
 * so what is still owed after this one is what the customer owes now.
 */
export function receiptFor(p: UtilityCustomerPayment, c: UtilityCustomer, method: string): PaymentReceipt {
  const when = parseDateTime(paymentDate(p))
  return {
    receiptNumber: p.reference.trim() || `RCT-${p.id}`,
    date: formatDateTime(when),
    time: Number.isNaN(when.getTime()) ? '' : localTimeText(when),
    customerName: c.name,
    customerAddress: c.address,
    customerPhone: c.phone,
    accountNumber: c.account,
    amount: p.amount,
    balanceAfter: Math.max(0, roundToCents(-c.balance)),
    paymentMethod: method,
  }
}
