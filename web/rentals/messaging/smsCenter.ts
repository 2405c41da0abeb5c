// The SMS centre's rules as plain functions: who is listed under the search
// and filters, each tenant's badge, and how the selection grows and shrinks.
// The selection is a set of tenant ids that may hold tenants the filters
// hide: "Select All" and "Quick Select" only add or remove the ones they name.
import type { RentalBuilding, RentalTenant } from '../records'
import { isActiveTenant, isTimeSet } from '../time'
import { MAX_SMS_LENGTH, appendPlaceholder, recipientsText, toggleShownIds } from '../../foundation/editor/smsCompose'

export const SMS_PLACEHOLDERS = ['{name}', '{phone}', '{balance}', '{unit}', '{building}', '{date}'] as const
/** A balance above this is owed; at or below it the tenant has paid. */
export const OWED_ABOVE = 0.1

export const STATUS_FILTERS = [
  { value: 'all', label: 'All Status' },
  { value: 'overdue', label: 'Overdue' },
  { value: 'paid', label: 'Paid' },
  { value: 'notice', label: 'Notice' },
  { value: 'active', label: 'Active' },
  { value: 'vacated', label: 'Vacated' },
  { value: 'unsigned', label: 'Unsigned Contract' },
] as const
export type SmsStatusFilter = (typeof STATUS_FILTERS)[number]['value']

type Tenant = Pick<RentalTenant, 'id' | 'name' | 'username' | 'building' | 'address' | 'exited' | 'signature' | 'nissue' | 'balance' | 'bid'>

export const hasLeft = (t: Pick<RentalTenant, 'exited'>) => isTimeSet(t.exited)
export const isUnsigned = (t: Pick<RentalTenant, 'exited' | 'signature'>) => !hasLeft(t) && !isTimeSet(t.signature)

export type SmsBadge = 'vacated' | 'notice' | 'overdue' | 'paid'

export function smsBadge(t: Tenant): SmsBadge {
  if (hasLeft(t)) return 'vacated'
  if (isTimeSet(t.nissue)) return 'notice'
  return t.balance > OWED_ABOVE ? 'overdue' : 'paid'
}

export function matchesStatus(t: Tenant, status: string): boolean {
  const active = isActiveTenant(t)
  switch (status) {
    case 'notice':
      return active && isTimeSet(t.nissue)
    case 'overdue':
      return active && t.balance > OWED_ABOVE
    case 'paid':
      return active && t.balance <= OWED_ABOVE
    case 'active':
      return active
    case 'vacated':
      return hasLeft(t)
    case 'unsigned':
      return isUnsigned(t)
    default:
      return true
  }
}

export interface SmsFilter {
  search: string
  building: string
  status: string
}

/** The listed tenants, highest id first. */
export function listedTenants<T extends Tenant>(tenants: Iterable<T>, filter: SmsFilter): T[] {
  const lower = filter.search.toLowerCase()
  return [...tenants]
    .filter((t) => {
      if (filter.search !== '') {
        const inText = [t.name, t.building, t.address].some((s) => s.toLowerCase().includes(lower))
        if (!inText && !t.username.includes(filter.search)) return false
      }
      if (filter.building !== 'all' && t.building !== filter.building) return false
      return matchesStatus(t, filter.status)
    })
    .sort((a, b) => b.id - a.id)
}

/** "Select All" over the listed tenants. */
export const toggleListed = toggleShownIds

export function toggleOne(selected: ReadonlySet<number>, id: number): Set<number> {
  const next = new Set(selected)
  if (!next.delete(id)) next.add(id)
  return next
}

/** The selection with these tenants added. */
export function withAdded(selected: ReadonlySet<number>, tenants: Iterable<Pick<Tenant, 'id'>>): Set<number> {
  const next = new Set(selected)
  for (const t of tenants) next.add(t.id)
  return next
}

/** A building's active tenants. */
export function activeTenantsOf<T extends Tenant>(tenants: Iterable<T>, building: Pick<RentalBuilding, 'id'>): T[] {
  return [...tenants].filter((t) => t.bid === building.id && isActiveTenant(t))
}

export const unsignedTenants = <T extends Tenant>(tenants: Iterable<T>): T[] => [...tenants].filter(isUnsigned)

/** A Quick Select button's label: the first word of the building's name. */
export const quickLabel = (name: string): string => name.trim().split(/\s+/)[0] ?? ''

/**
 * The Quick Select labels by building id: the first word of each name, or
 * the whole name where that word would not tell two buildings apart.
 */
export function quickLabels(buildings: readonly Pick<RentalBuilding, 'id' | 'name'>[]): Map<number, string> {
  const count = new Map<string, number>()
  for (const b of buildings) count.set(quickLabel(b.name), (count.get(quickLabel(b.name)) ?? 0) + 1)
  return new Map(buildings.map((b) => [b.id, (count.get(quickLabel(b.name)) ?? 0) > 1 ? b.name.trim() : quickLabel(b.name)]))
}

export { MAX_SMS_LENGTH, appendPlaceholder, recipientsText }
