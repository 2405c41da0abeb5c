// How the payroll pages reach their store: the payroll business the registry
// names, whichever business the route belongs to (the disbursement page
// lives in the M-Pesa business's sidebar).
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../../foundation/state/tlrState'
import type { BusinessRegistry } from '../../foundation/business/registry'
import type { PayrollBusiness } from './store'

/** The business under `payrollBusinessId` when it is a payroll store; undefined otherwise. */
export function payrollBusinessOf(registry: Pick<BusinessRegistry, 'payrollBusinessId' | 'getBusiness'>): PayrollBusiness | undefined {
  const id = registry.payrollBusinessId
  const b = id > 0 ? registry.getBusiness(id) : undefined
  return b && Object.hasOwn(b.storeMap, 'employees') ? (b as PayrollBusiness) : undefined
}

/** {route, store, payrollBusiness}. */
export function usePayrollBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return { route, store, payrollBusiness: payrollBusinessOf(store.business) }
}
