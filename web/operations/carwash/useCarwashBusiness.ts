// How the car-wash pages reach their stores: the route's car-wash business
// and the company's payments business (for the payment methods).
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../../foundation/state/tlrState'
import { routeBusinessId, routeBusinessOfType } from '../../foundation/business/composables'
import { ModuleType } from '../../foundation/business/types'
import { paymentBusinessOf } from '../../payments/index'

/** {route, store, posBusiness (the car-wash store of the route), paymentBusiness}. */
export function useCarwashBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return {
    route,
    store,
    posBusiness: routeBusinessOfType(route, store, ModuleType.SUITE_USER_CARWASH),
    paymentBusiness: paymentBusinessOf(store.business, routeBusinessId(route)),
  }
}
