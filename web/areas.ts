// The areas' stores by module type, registered once by the app's entry
// before anything signs in. Only the stores live here: an area's pages are
// loaded by the router when first opened.
import { registerModuleStore, registerSystemStore } from './foundation/business/moduleStores'
import { ModuleType } from './foundation/business/types'
import { createPaymentsBusiness } from './payments/store'
import { createAdminSystemBusiness } from './admin/systemStore'
import { createIntegrationBusiness } from './admin/assistant/store'
import { createPosBusiness } from './pos/core/posStore'
import { registerPosPrintTemplates } from './pos/core/print/registerTemplates'
import { createUtilityBusiness } from './utility/store'
import { registerUtilityPrintTemplates } from './utility/print/registerTemplates'
import { createRentalBusiness } from './rentals/store'
import { registerRentalPrintTemplates } from './rentals/registerTemplates'
import { createExpensesBusiness } from './operations/expenses/store'
import { createPayrollBusiness } from './operations/payroll/store'
import { createCarwashBusiness } from './operations/carwash/store'

export function registerAreaStores(): void {
  registerSystemStore((ctx) => createAdminSystemBusiness(ctx))
  registerModuleStore(ModuleType.SUITE_USER_INTEGRATION, (ctx) => createIntegrationBusiness(ctx))
  registerModuleStore(ModuleType.SUITE_USER_PAYMENTS, createPaymentsBusiness)
  registerModuleStore(ModuleType.SUITE_USER_POS, (ctx) => createPosBusiness(ctx))
  registerPosPrintTemplates()
  registerModuleStore(ModuleType.SUITE_USER_UTILITY, (ctx) => createUtilityBusiness(ctx))
  registerUtilityPrintTemplates()
  registerModuleStore(ModuleType.SUITE_USER_TENANT, (ctx) => createRentalBusiness(ctx))
  registerRentalPrintTemplates()
  registerModuleStore(ModuleType.SUITE_USER_EXPENSES, (ctx) => createExpensesBusiness(ctx))
  registerModuleStore(ModuleType.SUITE_USER_PAYROLL, (ctx) => createPayrollBusiness(ctx))
  registerModuleStore(ModuleType.SUITE_USER_CARWASH, (ctx) => createCarwashBusiness(ctx))
}
