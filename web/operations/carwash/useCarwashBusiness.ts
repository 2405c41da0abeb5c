// How the car-wash pages reach their stores: the route's car-wash business
// and the company's payments business (for the payment methods).
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../../foundation/state/tlrState'
import { routeBusiness, routeBusinessId } from '../../foundation/business/composables'
import { paymentBusinessOf } from '../../payments/index'
import type { CarwashBusiness } from './store'

/** The business under the route's id when it is a car-wash store. */
export function carwashBusinessOf(route: Pick<RouteLocationNormalizedLoaded, 'params'>, store = useTlrState()): CarwashBusiness | undefined {
  const b = routeBusiness(route, store)
  return b && Object.hasOwn(b.storeMap, 'washManual') ? (b as CarwashBusiness) : undefined
}

/** {route, store, posBusiness (the car-wash store of the route), paymentBusiness}. */
export function useCarwashBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return {
    route,
    store,
    posBusiness: carwashBusinessOf(route, store),
    paymentBusiness: paymentBusinessOf(store.business, routeBusinessId(route)),
  }
}
