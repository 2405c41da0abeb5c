// How the expense pages reach their stores: the expenses business the
// registry names (whatever the route's business) and the company's
// payments business for the methods that pay out.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../../foundation/state/tlrState'
import type { BusinessRegistry } from '../../foundation/business/registry'
import { isPaymentsBusiness, paymentBusinessOf, type PaymentsBusiness } from '../../payments/index'
import { businessOfType, routeBusinessId } from '../../foundation/business/composables'
import { ModuleType } from '../../foundation/business/types'
import type { ExpensesBusiness } from './store'

/** The business under `expensesBusinessId` when it is an expenses business; undefined otherwise. */
export function expensesBusinessOf(registry: Pick<BusinessRegistry, 'expensesBusinessId' | 'getBusiness'>): ExpensesBusiness | undefined {
  return businessOfType(registry.getBusiness(registry.expensesBusinessId), ModuleType.SUITE_USER_EXPENSES)
}

/** The payments business under `paymentBusinessId`; undefined when the company has none. */
export function paymentsStoreOf(registry: Pick<BusinessRegistry, 'paymentBusinessId' | 'getBusiness'>, fallbackId?: number): PaymentsBusiness | undefined {
  const view = paymentBusinessOf(registry, fallbackId)
  return isPaymentsBusiness(view) ? view : undefined
}

/** {route, store, expensesBusiness, paymentBusiness}. */
export function useExpensesBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return {
    route,
    store,
    expensesBusiness: expensesBusinessOf(store.business),
    paymentBusiness: paymentsStoreOf(store.business, routeBusinessId(route)),
  }
}
