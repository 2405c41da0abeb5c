// Taking money at the till: the methods offered, each method's look, a
// payment by a method other than cash, cash through the tender panel with
// its tally in cents for the drawer, Reset, and the drawer entry a sale
// sends.
import { formatMoney } from '../../foundation/format/number'
import { findCashProvider, isBankCategory, isCashCategory, isMpesaCategory, type PaymentProvider } from '../../foundation/records/index'
import type { CashDrawerEntry, CashierState } from '../core/index'
import { recomputeCart } from './cashierCart'
import { fromCents, kesMoney, roundToCentsPlusEpsilon, toCents } from '../../foundation/format/money'

/** Cash received and change given over the sale's cash tenders, in cents. */
export interface CashTally {
  creditCents: number
  debitCents: number
  tenders: number
}

export const newCashTally = (): CashTally => ({ creditCents: 0, debitCents: 0, tenders: 0 })

export function clearTally(t: CashTally): void {
  Object.assign(t, newCashTally())
}

/** The methods the till offers: the payments business's providers this business names, and provider 1. */
export function paymentMethods(providers: Iterable<PaymentProvider>, paybillProviders: readonly number[]): PaymentProvider[] {
  const named = new Set(paybillProviders)
  return [...providers].filter((p) => p.id === 1 || named.has(p.id))
}

export const cashMethodOf = (methods: readonly PaymentProvider[]): PaymentProvider | undefined => findCashProvider(methods)

export type MethodLook = 'cash' | 'mpesa' | 'bank' | 'other'

/** Cash amber, M-Pesa green, banks blue, anything else purple. */
export function methodLook(category: number): MethodLook {
  if (isCashCategory(category)) return 'cash'
  if (isMpesaCategory(category)) return 'mpesa'
  if (isBankCategory(category)) return 'bank'
  return 'other'
}

/** A payment by a method other than cash; nothing for a missing or non-positive amount. */
export function takePayment(c: CashierState, methodId: number, amount: number): boolean {
  if (!(typeof amount === 'number' && Number.isFinite(amount) && amount > 0)) return false
  c.payments[methodId] = (c.payments[methodId] ?? 0) + amount
  recomputeCart(c)
  return true
}

export interface TenderApplied {
  received: number
  applied: number
  change: number
}

/** Halves upward, from a figure already at cents. */

/** A cash tender applied: what went to the bill is the cash payment; received and change go to the tally. */
export function applyCashTender(c: CashierState, tally: CashTally, cashId: number, t: TenderApplied): void {
  c.payments[cashId] = (c.payments[cashId] ?? 0) + roundToCentsPlusEpsilon(t.applied)
  tally.creditCents += toCents(t.received)
  tally.debitCents += toCents(t.change)
  tally.tenders += 1
  recomputeCart(c)
}

/** Every payment back to 0 (the entries stay) and the tally cleared. */
export function resetPayments(c: CashierState, tally: CashTally): void {
  for (const key of Object.keys(c.payments)) c.payments[Number(key)] = 0
  clearTally(tally)
  recomputeCart(c)
}

export const DRAWER_NOTE_MAX = 60

/** The drawer entry of a sale: none unless cash was received. */
export function drawerEntryOf(tally: CashTally): CashDrawerEntry | null {
  if (!(tally.creditCents > 0)) return null
  const parts = ['Cash sale', `received ${formatMoney(fromCents(tally.creditCents))}`]
  if (tally.debitCents > 0) parts.push(`change ${formatMoney(fromCents(tally.debitCents))}`)
  return { credit: tally.creditCents, debit: tally.debitCents, note: parts.join('; ').slice(0, DRAWER_NOTE_MAX) }
}

/** "KES 354.00" while change is owed, else nothing to show. */
export const changeToGive = (tally: CashTally): string => (tally.debitCents > 0 ? kesMoney(fromCents(tally.debitCents)) : '')
