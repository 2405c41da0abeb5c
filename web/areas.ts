// The suite's areas: their manifests (routes, menu), their stores by module
// type and their print templates, registered once by the app's entry before
// the router is made and anything signs in. Nothing of an area comes
// with the entry but the administration store business 0 needs from the
// start: each other store is fetched when a business of its type is first
// listed, each template when a job first needs it, and an area's pages when
// the router first opens them.
import { registerModuleStore, registerSystemStore } from './foundation/business/moduleStores'
import { lazy } from './foundation/lazy'
import { createAdminSystemBusiness } from './admin/systemStore'
import { registerArea, registerMenuGroups } from './foundation/areas/registry'
import { adminArea } from './admin/area'
import { paymentsArea } from './payments/area'
import { operationsArea } from './operations/area'
import { posArea } from './pos/area'
import { rentalsArea } from './rentals/area'
import { utilityArea } from './utility/area'
import { portalArea } from './portal/area'

const AREAS = [adminArea, paymentsArea, operationsArea, posArea, rentalsArea, utilityArea, portalArea]

/** The areas' manifests alone: their routes and the staff menu. */
export function registerAreaManifests(): void {
  for (const area of AREAS) registerArea(area)
  registerMenuGroups(['System Administration', 'Business Operations', 'Point of Sale', 'Real Estate Management', 'Service Businesses'])
}

export function registerAreas(): void {
  registerAreaManifests()
  // Business 0's store is needed before anyone signs in, so it comes with the entry.
  registerSystemStore((ctx) => createAdminSystemBusiness(ctx))
  for (const area of AREAS) {
    for (const m of area.modules) if (m.store) registerModuleStore(m.type, lazy(m.store))
    area.printTemplates?.()
  }
}
