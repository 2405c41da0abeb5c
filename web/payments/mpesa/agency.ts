// What the M-Pesa agent and client views compute besides the shared list
// mechanics: the figures of each tab with the agent's commission, the move
// float amount, and the agent PIN fields.
import { PaymentMode, PaymentStatus } from '../enums'
import type { TempTransaction } from '../records'
import { ALL_MODES_TAB, filterProviderTransactions, type TransactionFilter } from '../transactionList'
import { agentCommission } from './commission'
import { fromCents, toCents } from '../../foundation/format/money'

const completed = (t: TempTransaction) => t.status === PaymentStatus.PAYMENT_COMPLETED
const sumCompleted = (list: readonly TempTransaction[]) => fromCents(list.reduce((s, t) => s + (completed(t) ? toCents(t.amount) : 0), 0))
const commissionOf = (list: readonly TempTransaction[], kind: 'deposit' | 'withdrawal') =>
  list.reduce((s, t) => s + (completed(t) ? agentCommission(t.amount, kind, true) : 0), 0)

export interface AgencyFigures<T> {
  /** Tab 0 (money in: deposits, credits), tab 1 (money out: withdrawals, debits), tab 3 (every mode). */
  moneyIn: T[]
  moneyOut: T[]
  all: T[]
  totalSum: number
  totalIn: number
  totalOut: number
  depositCommission: number
  withdrawalCommission: number
  totalCommission: number
}

/** Each tab's filtered list and the figures over the completed transactions of each. */
export function agencyFigures<T extends TempTransaction>(transactions: Iterable<T>, providerId: number, filter: TransactionFilter, now: Date = new Date()): AgencyFigures<T> {
  const list = [...transactions]
  const moneyIn = filterProviderTransactions(list, providerId, PaymentMode.PAYMENT_MODE_CREDIT, filter, now)
  const moneyOut = filterProviderTransactions(list, providerId, PaymentMode.PAYMENT_MODE_DEBIT, filter, now)
  const all = filterProviderTransactions(list, providerId, ALL_MODES_TAB, filter, now)
  const depositCommission = commissionOf(moneyIn, 'deposit')
  const withdrawalCommission = commissionOf(moneyOut, 'withdrawal')
  return {
    moneyIn, moneyOut, all,
    totalSum: sumCompleted(all), totalIn: sumCompleted(moneyIn), totalOut: sumCompleted(moneyOut),
    depositCommission, withdrawalCommission, totalCommission: depositCommission + withdrawalCommission,
  }
}

/** A row's estimated profit: the deposit commission on the deposits tab, the withdrawal commission otherwise. */
export const rowProfit = (amount: number, tab: number) => agentCommission(amount, tab === PaymentMode.PAYMENT_MODE_CREDIT ? 'deposit' : 'withdrawal', true)

export const MOVE_FLOAT_ERROR = 'Move amount must be more than 0'

/** The move-float field read as a decimal number: the amount to move, or the error when it is not above 0. */
export function moveFloatAmount(text: string): { amount: number } | { error: string } {
  const t = text.trim()
  const n = /^\d+(\.\d+)?$/.test(t) ? Number(t) : NaN
  return n > 0 ? { amount: n } : { error: MOVE_FLOAT_ERROR }
}

/** A PIN field keeps digits only, up to its length. */
export const pinDigits = (text: string, max: number) => text.replace(/\D+/g, '').slice(0, max)

/**
 * Save is on when both PINs have 4 digits or more and no change runs. A PIN
 * goes to the service as a number, so a PIN of 5 or 6 digits beginning with
 * 0 would lose that 0: such a new PIN is not offered (the service restores
 * the zeros of a 4-digit one).
 */
export function canSavePin(oldPin: string, newPin: string, busy: boolean): boolean {
  if (busy || oldPin.length < 4 || newPin.length < 4) return false
  return !(newPin.length > 4 && newPin.startsWith('0'))
}
