// The suite's areas: their manifests (routes, menu, print templates), their
// stores by module type, business 0's members and the portal's state,
// registered once by the app's entry before the router is made and anything
// signs in. Nothing of an area comes with the entry but its manifest: each
// store is fetched when a business of its type is first listed (business
// 0's members after sign-in), the portal's state when first needed, each
// template when a job first needs it, and an area's pages when the router
// first opens them.
import { registerModuleStore, registerSystemStore } from './foundation/business/moduleStores'
import { registerPortalClient } from './foundation/auth/portalClient'
import { lazy, type Lazy } from './foundation/lazy'
import { registerArea, registerMenuGroups } from './foundation/areas/registry'
import { adminArea } from './admin/area'
import { paymentsArea } from './payments/area'
import { operationsArea } from './operations/area'
import { posArea } from './pos/area'
import { rentalsArea } from './rentals/area'
import { utilityArea } from './utility/area'
import { portalArea } from './portal/area'

const AREAS = [adminArea, paymentsArea, operationsArea, posArea, rentalsArea, utilityArea, portalArea]

/** The areas' manifests alone: their routes, the staff menu and the print templates. */
export function registerAreaManifests(): void {
  for (const area of AREAS) registerArea(area)
  registerMenuGroups(['System Administration', 'Business Operations', 'Point of Sale', 'Real Estate Management', 'Service Businesses'])
}

// One fetch per loader however often the areas are registered, so code that
// has arrived stays arrived.
const fetched = new Map<() => Promise<unknown>, Lazy<unknown>>()
function once<T>(fetch: () => Promise<T>): Lazy<T> {
  let held = fetched.get(fetch)
  if (!held) fetched.set(fetch, (held = lazy(fetch)))
  return held as Lazy<T>
}

export function registerAreas(): void {
  registerAreaManifests()
  for (const area of AREAS) {
    if (area.systemStore) registerSystemStore(once(area.systemStore))
    if (area.portalState) registerPortalClient(once(area.portalState))
    for (const m of area.modules) if (m.store) registerModuleStore(m.type, once(m.store))
  }
}
