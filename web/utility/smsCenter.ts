// The SMS centre's recipients and message as plain functions: the status
// badge, the search, quick selection by class, "Select All" over the rows
// shown, and the placeholders the message may carry.
import type { UtilityCustomer } from './records'
import { BALANCE_EPSILON, balanceClass, matchesFilter } from './customerFilters'
import { MAX_SMS_LENGTH, appendPlaceholder, recipientsText, toggleShownIds } from '../foundation/editor/smsCompose'

export const SMS_PLACEHOLDERS = ['{name}', '{account}', '{phone}', '{balance}', '{date}'] as const

export const RECIPIENT_FILTERS = [
  { value: 'all', label: 'All Status' },
  { value: 'active', label: 'Active' },
  { value: 'expired', label: 'Expired' },
  { value: 'paid', label: 'Paid (No Debt)' },
  { value: 'withDebt', label: 'With Debt' },
] as const

export type StatusBadge = 'Expired' | 'With Debt' | 'Paid'

export function statusBadge(c: Pick<UtilityCustomer, 'enabled' | 'balance' | 'debt'>): StatusBadge {
  if (!c.enabled) return 'Expired'
  if (balanceClass(c.balance) === 'owes' || c.debt > BALANCE_EPSILON) return 'With Debt'
  return 'Paid'
}

/** The rows shown: the filter's customers whose name or account holds the search in any case, or whose phone holds it as typed. */
export function shownRecipients<C extends UtilityCustomer>(customers: Iterable<C>, query: string, filter: string): C[] {
  const q = query.trim()
  const lower = q.toLowerCase()
  const out: C[] = []
  for (const c of customers) {
    if (!matchesFilter(c, filter)) continue
    if (q !== '' && !c.name.toLowerCase().includes(lower) && !c.account.toLowerCase().includes(lower) && !c.phone.includes(q)) continue
    out.push(c)
  }
  return out
}

/** Every customer of a class ("active", "withDebt", "paid"), not only those shown. */
export function quickSelect(customers: Iterable<UtilityCustomer>, filter: 'active' | 'withDebt' | 'paid'): Set<number> {
  const out = new Set<number>()
  for (const c of customers) if (matchesFilter(c, filter)) out.add(c.id)
  return out
}

/** "Select All" over the shown rows. */
export const toggleShown = toggleShownIds

export { MAX_SMS_LENGTH, appendPlaceholder, recipientsText }
