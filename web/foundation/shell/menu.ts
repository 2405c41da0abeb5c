// The staff menu: the businesses the user may open, grouped by kind, each
// with its landing page, as the areas' manifests declare them.
import { areaModule, menuGroupOrder } from '../areas/registry'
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

/** The landing path of a business, or "" for a type without one. */
export function landingPath(type: number, businessId: number, adminLevel: number): string {
  const m = areaModule(type)
  if (!m) return ''
  const page = typeof m.landing === 'function' ? m.landing(adminLevel) : m.landing
  return `/${m.root}/${businessId}/${page}`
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
  return menuGroupOrder()
    .map((title) => ({ title, tiles: tiles.filter((t) => areaModule(t.type)?.menuGroup === title) }))
    .filter((g) => g.tiles.length > 0)
}
