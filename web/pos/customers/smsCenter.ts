// The shop's SMS centre as plain functions: which customers may be texted,
// the balance classes, the rows shown under the search and the filter, and
// how the selection (ids in the order they were chosen) grows and shrinks.
import { kesMoney } from '../../foundation/format/money'
import type { PosCustomer } from '../core/records/index'
import { MAX_SMS_LENGTH, appendPlaceholder, recipientsText } from '../../foundation/editor/smsCompose'
import { keepOffered, toggleShownSelection } from '../../foundation/editor/smsCentre'

export const SMS_PLACEHOLDERS = ['{name}', '{phone}', '{balance}', '{date}'] as const
/** A balance within this of zero is zero. */
export const BALANCE_TOLERANCE = 0.001

export type BalanceClass = 'withDebt' | 'noDebt' | 'withCredit' | 'zeroBalance'
export type BalanceFilter = 'all' | BalanceClass

export const BALANCE_FILTERS: readonly { value: BalanceFilter; label: string }[] = [
  { value: 'all', label: 'All Customers' },
  { value: 'withDebt', label: 'With Debt (Negative Balance)' },
  { value: 'noDebt', label: 'No Debt (Positive/Zero Balance)' },
  { value: 'withCredit', label: 'With Credit Available' },
  { value: 'zeroBalance', label: 'Zero Balance Only' },
]

export const QUICK_SELECTS: readonly { value: BalanceFilter; label: string }[] = [
  { value: 'withDebt', label: 'With Debt' },
  { value: 'noDebt', label: 'No Debt' },
  { value: 'withCredit', label: 'With Credit' },
  { value: 'zeroBalance', label: 'Zero Balance' },
  { value: 'all', label: 'All Customers' },
]

export type SmsCustomer = Pick<PosCustomer, 'id' | 'name' | 'phone' | 'balance' | 'smsDisabled'>

/** A missing or unreadable balance counts as 0. */
const balanceOf = (c: Pick<PosCustomer, 'balance'>): number => (typeof c.balance === 'number' && Number.isFinite(c.balance) ? c.balance : 0)

export function inBalanceClass(c: Pick<PosCustomer, 'balance'>, filter: BalanceFilter): boolean {
  const b = balanceOf(c)
  switch (filter) {
    case 'withDebt':
      return b < -BALANCE_TOLERANCE
    case 'withCredit':
      return b > BALANCE_TOLERANCE
    case 'zeroBalance':
      return b >= -BALANCE_TOLERANCE && b <= BALANCE_TOLERANCE
    case 'noDebt':
      return b >= -BALANCE_TOLERANCE
    default:
      return true
  }
}

export type SmsBadge = 'Debt' | 'Credit' | 'Zero'

export function smsBadge(c: Pick<PosCustomer, 'balance'>): SmsBadge {
  if (inBalanceClass(c, 'withDebt')) return 'Debt'
  return inBalanceClass(c, 'withCredit') ? 'Credit' : 'Zero'
}

/** "Debt: KES 1,200.00", "Credit: KES 50.00" or "Balance: KES 0". */
export function balanceText(c: Pick<PosCustomer, 'balance'>): string {
  const badge = smsBadge(c)
  if (badge === 'Debt') return `Debt: ${kesMoney(Math.abs(balanceOf(c)))}`
  return badge === 'Credit' ? `Credit: ${kesMoney(balanceOf(c))}` : 'Balance: KES 0'
}

/** The customers who take texts. */
export const offeredCustomers = <C extends SmsCustomer>(customers: Iterable<C>): C[] => [...customers].filter((c) => !c.smsDisabled)

/** The note on customers left out for having texts turned off; empty when none are. */
export function hiddenNote(hidden: number): string {
  if (hidden <= 0) return ''
  return hidden === 1 ? '1 customer with SMS disabled is hidden from this list.' : `${hidden} customers with SMS disabled are hidden from this list.`
}

/** The rows shown: offered customers whose name holds the search in any case, or whose phone holds it as typed, in the chosen class. */
export function shownCustomers<C extends SmsCustomer>(offered: readonly C[], search: string, filter: BalanceFilter): C[] {
  const lower = search.toLowerCase()
  return offered.filter((c) => (c.name.toLowerCase().includes(lower) || c.phone.includes(search)) && inBalanceClass(c, filter))
}

/** Quick Select: every offered customer of the class, whatever the search and the filter show. */
export const quickSelect = (offered: readonly SmsCustomer[], filter: BalanceFilter): number[] => offered.filter((c) => inBalanceClass(c, filter)).map((c) => c.id)

/** "Select All" over the rows shown, as every SMS centre does it. */
export const toggleShown = toggleShownSelection

export const toggleOne = (selected: readonly number[], id: number): number[] => (selected.includes(id) ? selected.filter((x) => x !== id) : [...selected, id])

/** The selection without customers no longer offered; the same array when nothing went. */
export const pruneSelection = keepOffered

/** A template's text as the text area would take it. */
export const templateText = (message: string): string => message.slice(0, MAX_SMS_LENGTH)

export { MAX_SMS_LENGTH, appendPlaceholder, recipientsText }
