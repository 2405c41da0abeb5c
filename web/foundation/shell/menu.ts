// The staff menu: the businesses the user may open, grouped by kind, each
// with its landing page.
import { ModuleType } from '../business/types'
import type { BusinessStore } from '../business/store'

export interface MenuTile {
  id: number
  type: number
  name: string
  online: boolean
  target: string
}

export interface MenuGroup {
  title: string
  tiles: MenuTile[]
}

const GROUPS: [string, number[]][] = [
  ['System Administration', [ModuleType.SUITE_USER_ADMIN, ModuleType.SUITE_USER_INTEGRATION]],
  [
    'Business Operations',
    [ModuleType.SUITE_USER_PAYMENTS, ModuleType.SUITE_USER_EXPENSES, ModuleType.SUITE_USER_PAYROLL, ModuleType.SUITE_USER_MPESA],
  ],
  ['Point of Sale', [ModuleType.SUITE_USER_POS]],
  ['Real Estate Management', [ModuleType.SUITE_USER_TENANT]],
  ['Service Businesses', [ModuleType.SUITE_USER_CARWASH, ModuleType.SUITE_USER_UTILITY]],
]

const LANDING: Record<number, [string, string]> = {
  [ModuleType.SUITE_USER_ADMIN]: ['system', 'dashboard'],
  [ModuleType.SUITE_USER_INTEGRATION]: ['integration', 'chat'],
  [ModuleType.SUITE_USER_PAYMENTS]: ['payments', 'devices'],
  [ModuleType.SUITE_USER_EXPENSES]: ['expenses', 'dashboard'],
  [ModuleType.SUITE_USER_PAYROLL]: ['payroll', 'employees'],
  [ModuleType.SUITE_USER_TENANT]: ['rental', 'dashboard'],
  [ModuleType.SUITE_USER_CARWASH]: ['carwash', 'dashboard'],
  [ModuleType.SUITE_USER_UTILITY]: ['utility', 'dashboard'],
  [ModuleType.SUITE_USER_POS]: ['pos', 'sales'],
  [ModuleType.SUITE_USER_MPESA]: ['mpesa', 'agents'],
}

/** The landing path of a business, or "" for a type without one. */
export function landingPath(type: number, businessId: number, adminLevel: number): string {
  const l = LANDING[type]
  if (!l) return ''
  const page = type === ModuleType.SUITE_USER_PAYMENTS && adminLevel === 1 ? 'dashboard' : l[1]
  return `/${l[0]}/${businessId}/${page}`
}

export interface MenuInput {
  stores: BusinessStore[]
  /** The user holds "general.view_module" for the business. */
  mayOpen(businessId: number): boolean
  /** The business the session is bound to; 0 = every business. */
  boundBusinessId: number
  adminLevel: number
}

export function menuGroups(input: MenuInput): MenuGroup[] {
  const tiles = input.stores
    .filter((s) => input.mayOpen(s.model.id))
    // A user bound to one business sees that business alone.
    .filter((s) => input.boundBusinessId <= 0 || s.model.id === input.boundBusinessId)
    .sort((a, b) => a.model.index - b.model.index)
    .map(
      (s): MenuTile => ({
        id: s.model.id,
        type: s.model.type,
        name: s.model.id === 0 ? 'System Management' : s.model.name,
        online: s.lastUpdateTimestamp > 0,
        target: landingPath(s.model.type, s.model.id, input.adminLevel),
      }),
    )
  return GROUPS.map(([title, types]) => ({ title, tiles: tiles.filter((t) => types.includes(t.type)) })).filter((g) => g.tiles.length > 0)
}
