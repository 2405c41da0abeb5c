// The suite's areas: their manifests (routes, menu), their stores by module
// type and their print templates, registered once by the app's entry before
// the router is made and anything signs in. Nothing of an area comes
// with the entry but the administration store business 0 needs from the
// start: each other store is fetched when a business of its type is first
// listed, each template when a job first needs it, and an area's pages when
// the router first opens them.
import { registerModuleStore, registerSystemStore } from './foundation/business/moduleStores'
import { ModuleType } from './foundation/business/types'
import { lazy } from './foundation/lazy'
import { createAdminSystemBusiness } from './admin/systemStore'
import { registerPosPrintTemplates } from './pos/core/print/registerTemplates'
import { registerUtilityPrintTemplates } from './utility/print/registerTemplates'
import { registerRentalPrintTemplates } from './rentals/registerTemplates'
import { registerArea, registerMenuGroups } from './foundation/areas/registry'
import { adminArea } from './admin/area'
import { paymentsArea } from './payments/area'
import { operationsArea } from './operations/area'
import { posArea } from './pos/area'
import { rentalsArea } from './rentals/area'
import { utilityArea } from './utility/area'
import { portalArea } from './portal/area'

/** The areas' manifests alone: their routes and the staff menu. */
export function registerAreaManifests(): void {
  for (const area of [adminArea, paymentsArea, operationsArea, posArea, rentalsArea, utilityArea, portalArea]) registerArea(area)
  registerMenuGroups(['System Administration', 'Business Operations', 'Point of Sale', 'Real Estate Management', 'Service Businesses'])
}

export function registerAreas(): void {
  registerAreaManifests()
  registerSystemStore((ctx) => createAdminSystemBusiness(ctx))
  registerModuleStore(
    ModuleType.SUITE_USER_INTEGRATION,
    lazy(() => import('./admin/assistant/store').then((m) => (ctx) => m.createIntegrationBusiness(ctx))),
  )
  registerModuleStore(ModuleType.SUITE_USER_PAYMENTS, lazy(() => import('./payments/store').then((m) => (ctx) => m.createPaymentsBusiness(ctx))))
  registerModuleStore(ModuleType.SUITE_USER_POS, lazy(() => import('./pos/core/posStore').then((m) => (ctx) => m.createPosBusiness(ctx))))
  registerPosPrintTemplates()
  registerModuleStore(ModuleType.SUITE_USER_UTILITY, lazy(() => import('./utility/store').then((m) => (ctx) => m.createUtilityBusiness(ctx))))
  registerUtilityPrintTemplates()
  registerModuleStore(ModuleType.SUITE_USER_TENANT, lazy(() => import('./rentals/store').then((m) => (ctx) => m.createRentalBusiness(ctx))))
  registerRentalPrintTemplates()
  registerModuleStore(
    ModuleType.SUITE_USER_EXPENSES,
    lazy(() => import('./operations/expenses/store').then((m) => (ctx) => m.createExpensesBusiness(ctx))),
  )
  registerModuleStore(
    ModuleType.SUITE_USER_PAYROLL,
    lazy(() => import('./operations/payroll/store').then((m) => (ctx) => m.createPayrollBusiness(ctx))),
  )
  registerModuleStore(
    ModuleType.SUITE_USER_CARWASH,
    lazy(() => import('./operations/carwash/store').then((m) => (ctx) => m.createCarwashBusiness(ctx))),
  )
}
