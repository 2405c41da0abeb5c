// The tenants page's list: search, building and status filters, the four
// sorts, the figures over what is shown, the balance text and the numbered
// pager. Sort keys are worked out once per tenant per pass, and one collator
// compares them, so a keystroke over thousands of tenants stays quick.
import type { RentalTenant } from '../records'
import { hasNoticeInForce, isActiveTenant, parseRecordTime } from '../time'
import { fromCents, kshTitleWholeMoney, toCentsHalfAwayFromZero } from '../../foundation/format/money'
import { pageOf as rowsOfPage, pageWindow } from '../../foundation/format/paging'

export const STATUS_OPTIONS = ['overdue', 'paid', 'notice', 'active', 'vacated'] as const
export const SORT_OPTIONS = [
  { value: 'default', label: 'Default (Newest)' },
  { value: 'unit-asc', label: 'Unit (A-Z)' },
  { value: 'unit-desc', label: 'Unit (Z-A)' },
  { value: 'movein-asc', label: 'Move-in (Oldest)' },
  { value: 'movein-desc', label: 'Move-in (Newest)' },
] as const
export type TenantSort = (typeof SORT_OPTIONS)[number]['value']
export const PAGE_SIZES = [10, 20, 50, 100] as const

export const capitalise = (word: string): string => word.charAt(0).toUpperCase() + word.slice(1)

export interface TenantFilter {
  search: string
  building: string
  status: string
}

/** Owed by more than 10 cents. */
const owes = (t: RentalTenant) => toCentsHalfAwayFromZero(t.balance) > 10

function matchesStatus(t: RentalTenant, status: string): boolean {
  if (status === 'all' || t.status === status) return true
  switch (status) {
    case 'notice': return hasNoticeInForce(t)
    case 'overdue': return isActiveTenant(t) && owes(t)
    case 'paid': return isActiveTenant(t) && !owes(t)
    default: return false
  }
}

function matchesSearch(t: RentalTenant, lowered: string, typed: string): boolean {
  if (typed === '') return true
  return t.name.toLowerCase().includes(lowered) || t.building.toLowerCase().includes(lowered) || t.address.toLowerCase().includes(lowered) || t.username.includes(typed)
}

/** The tenants kept by the filters, highest id first. */
export function filterTenants(tenants: Iterable<RentalTenant>, filter: TenantFilter): RentalTenant[] {
  const typed = filter.search
  const lowered = typed.toLowerCase()
  const kept: RentalTenant[] = []
  for (const t of tenants) {
    if (!matchesSearch(t, lowered, typed)) continue
    if (filter.building !== 'all' && t.building !== filter.building) continue
    if (!matchesStatus(t, filter.status)) continue
    kept.push(t)
  }
  return kept.sort((a, b) => b.id - a.id)
}

const collator = new Intl.Collator(undefined)

/** A unit name's sort keys: its letters upper-cased without digits, and its first number (0 without one). */
export function unitSortKey(address: string): { letters: string; number: number } {
  const m = /\d+/.exec(address)
  return { letters: address.replace(/\d/g, '').toUpperCase(), number: m ? Number(m[0]) : 0 }
}

/** Sorts a base-ordered list; the default keeps the base order. */
export function sortTenants(list: readonly RentalTenant[], sort: TenantSort): RentalTenant[] {
  if (sort === 'default') return [...list]
  if (sort === 'unit-asc' || sort === 'unit-desc') {
    const dir = sort === 'unit-asc' ? 1 : -1
    const keyed = list.map((t) => ({ t, ...unitSortKey(t.address) }))
    keyed.sort((a, b) => dir * (collator.compare(a.letters, b.letters) || a.number - b.number))
    return keyed.map((k) => k.t)
  }
  const dir = sort === 'movein-asc' ? 1 : -1
  const keyed = list.map((t) => ({ t, at: parseRecordTime(t.entered)?.getTime() ?? 0 }))
  keyed.sort((a, b) => dir * (a.at - b.at))
  return keyed.map((k) => k.t)
}

export interface TenantListFigures {
  total: number
  active: number
  notice: number
  overdue: number
  /** Sum of the positive balances of active tenants. */
  totalBalance: number
}

export function tenantListFigures(list: readonly RentalTenant[]): TenantListFigures {
  let active = 0
  let notice = 0
  let overdue = 0
  let balance = 0
  for (const t of list) {
    if (t.status === 'active') active++
    if (hasNoticeInForce(t)) notice++
    const cents = toCentsHalfAwayFromZero(t.balance)
    if (isActiveTenant(t) && cents > 0) {
      overdue++
      balance += cents
    }
  }
  return { total: list.length, active, notice, overdue, totalBalance: fromCents(balance) }
}

export type BalanceTone = 'owed' | 'credit' | 'settled'

/**
 * "+Ksh 24,750" (owed), "-Ksh 250" (credit) or "Ksh 0" within 10 cents of 0:
 * whole shillings grouped in thousands, as the figure cards show them.
 */
export function balanceText(balance: number): { text: string; tone: BalanceTone } {
  const cents = toCentsHalfAwayFromZero(balance)
  if (cents > 10) return { text: `+${kshTitleWholeMoney(Math.round(fromCents(cents)))}`, tone: 'owed' }
  if (cents < -10) return { text: `-${kshTitleWholeMoney(Math.round(-fromCents(cents)))}`, tone: 'credit' }
  return { text: 'Ksh 0', tone: 'settled' }
}

/** The rows of one page, and the "first-last of n" figures (first is 0 for an empty list). */
export function pageOf<T>(list: readonly T[], page: number, size: number): { rows: T[]; first: number; last: number; pages: number } {
  const { pages, page: p, first, last } = pageWindow(list.length, page, size)
  return { rows: rowsOfPage(list, p, size), first, last, pages }
}
