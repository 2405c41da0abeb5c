// How rental pages reach their store: the business of the route's
// `businessId`, when it is a rental business.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../foundation/state/tlrState'
import { routeBusinessOfType } from '../foundation/business/composables'
import { ModuleType } from '../foundation/business/types'

/** {route, store, rentalBusiness}; `rentalBusiness` is undefined when the route names no rental business. */
export function useRentalBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return { route, store, rentalBusiness: routeBusinessOfType(route, store, ModuleType.SUITE_USER_TENANT) }
}
