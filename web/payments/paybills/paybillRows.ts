// What a paybill's incoming payments show beside the shared list mechanics:
// which rows may be retried or cancelled, the kind of each row by the
// method's category, the sum of what completed, and the badge tone of a
// status.
import type { BadgeTone } from '../../foundation/kit/toneVariants'
import { BANK_SUBTYPES, MPESA_SUBTYPES, PaymentStatus, bankByValue } from '../enums'
import { PaymentMethodCategory, type TempTransaction } from '../records'
import { ALL_MODES_TAB, filterProviderTransactions, type TransactionFilter } from '../transactionList'
import { fromCents, toCents } from '../../foundation/format/money'

type Row = Pick<TempTransaction, 'status' | 'reference'>

/** A failed or cancelled payment that never got a reference may be tried again. */
export function canRetry(t: Row): boolean {
  return t.reference === '' && (t.status === PaymentStatus.PAYMENT_FAILED || t.status === PaymentStatus.PAYMENT_CANCELLED)
}

/** A payment still under way may be cancelled; one that completed, failed or was cancelled may not. */
export function canCancel(t: Row): boolean {
  return t.status !== PaymentStatus.PAYMENT_COMPLETED && t.status !== PaymentStatus.PAYMENT_FAILED && t.status !== PaymentStatus.PAYMENT_CANCELLED
}

/**
 * The names that say what kind of payment a row is: the M-Pesa subtype for a
 * client method, the bank (by its value) and the bank subtype for a bank
 * method, nothing for other methods or values without a name.
 */
export function rowKinds(t: Pick<TempTransaction, 'subtype' | 'bank'>, category: number): string[] {
  if (category === PaymentMethodCategory.METHOD_MPESA_CLIENT) return [MPESA_SUBTYPES[t.subtype]?.name].filter((n): n is string => !!n)
  if (category === PaymentMethodCategory.METHOD_BANK) return [bankByValue(t.bank)?.name, BANK_SUBTYPES[t.subtype]?.name].filter((n): n is string => !!n)
  return []
}

/** A bank row's "Phone/Account:": the account, else the phone. */
export const phoneOrAccount = (t: Pick<TempTransaction, 'phone' | 'account'>): string => t.account || t.phone

/** The sum of the completed amounts, added in cents. */
export function completedSum(list: readonly Pick<TempTransaction, 'status' | 'amount'>[]): number {
  let cents = 0
  for (const t of list) if (t.status === PaymentStatus.PAYMENT_COMPLETED) cents += toCents(t.amount)
  return fromCents(cents)
}

/**
 * The paybill's "Total Sum": the completed amounts of every row that the
 * search, status, user and period keep, money in and money out alike, so the
 * figure does not change with the tab the page state happens to hold.
 */
export function paybillTotal(transactions: Iterable<TempTransaction>, providerId: number, filter: TransactionFilter, now: Date = new Date()): number {
  return completedSum(filterProviderTransactions(transactions, providerId, ALL_MODES_TAB, filter, now))
}

const TONES: Readonly<Record<string, BadgeTone>> = {
  pending: 'warning',
  confirming: 'caution',
  confirmed: 'info',
  failed: 'danger',
  cancelled: 'caution',
  completed: 'success',
}

/** A status name's badge tone; any other name (processing too) is neutral. */
export const statusTone = (name: string): BadgeTone => (Object.hasOwn(TONES, name) ? TONES[name] : 'neutral')
