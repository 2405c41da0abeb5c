// How the payroll pages reach their store: the payroll business the registry
// names, whichever business the route belongs to (the disbursement page
// lives in the M-Pesa business's sidebar).
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../../foundation/state/tlrState'
import type { BusinessRegistry } from '../../foundation/business/registry'
import { businessOfType } from '../../foundation/business/composables'
import { ModuleType } from '../../foundation/business/types'
import type { PayrollBusiness } from './store'

/** The business under `payrollBusinessId` when it is a payroll business; undefined otherwise. */
export function payrollBusinessOf(registry: Pick<BusinessRegistry, 'payrollBusinessId' | 'getBusiness'>): PayrollBusiness | undefined {
  return businessOfType(registry.getBusiness(registry.payrollBusinessId), ModuleType.SUITE_USER_PAYROLL)
}

/** {route, store, payrollBusiness}. */
export function usePayrollBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return { route, store, payrollBusiness: payrollBusinessOf(store.business) }
}
