// The SMS centre's recipients and message as plain functions: the status
// badge, the search, quick selection by class, "Select All" over the rows
// shown, and the placeholders the message may carry.
import type { UtilityCustomer } from './records'
import { BALANCE_EPSILON, balanceClass, matchesFilter } from './customerFilters'

export const MAX_SMS_LENGTH = 720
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

/** "Select All": adds every shown row, or removes them all when all shown are selected already. */
export function toggleShown(selected: ReadonlySet<number>, shown: readonly Pick<UtilityCustomer, 'id'>[]): Set<number> {
  const next = new Set(selected)
  const all = shown.length > 0 && shown.every((c) => selected.has(c.id))
  for (const c of shown) {
    if (all) next.delete(c.id)
    else next.add(c.id)
  }
  return next
}

/** The message with a placeholder added at its end, within the length limit. */
export function appendPlaceholder(message: string, placeholder: string): string {
  const next = message + placeholder
  return next.length > MAX_SMS_LENGTH ? message : next
}

export const recipientsText = (n: number) => `${n} recipient${n === 1 ? '' : 's'} selected`
