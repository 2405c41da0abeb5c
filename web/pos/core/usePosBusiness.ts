// How point-of-sale pages reach their store: the business of the route's
// `businessId`, and the payment methods the till offers (the payments
// business's, or this business's own when the company has none).
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../../foundation/state/tlrState'
import { routeBusinessId, routeBusinessOfType } from '../../foundation/business/composables'
import { ModuleType } from '../../foundation/business/types'
import { paymentBusinessOf } from '../../payments/index'

/** {route, store, posBusiness, paymentBusiness}; `posBusiness` is undefined when the route names no point-of-sale business. */
export function usePosBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return {
    route,
    store,
    posBusiness: routeBusinessOfType(route, store, ModuleType.SUITE_USER_POS),
    paymentBusiness: paymentBusinessOf(store.business, routeBusinessId(route)),
  }
}
