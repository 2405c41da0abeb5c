// How point-of-sale pages reach their store: the business of the route's
// `businessId`, and the payment methods the till offers (the payments
// business's, or this business's own when the company has none).
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../../foundation/state/tlrState'
import { routeBusiness, routeBusinessId } from '../../foundation/business/composables'
import { paymentBusinessOf } from '../../payments/index'
import type { PosBusiness } from './posStore'

/** {route, store, posBusiness, paymentBusiness}; `posBusiness` is undefined when the route names no point-of-sale business. */
export function usePosBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  const business = routeBusiness(route, store)
  // Another kind of business under a point-of-sale route has none of its members.
  const posBusiness = business && Object.hasOwn(business.storeMap, 'posSettings') ? (business as PosBusiness) : undefined
  return { route, store, posBusiness, paymentBusiness: paymentBusinessOf(store.business, routeBusinessId(route)) }
}
