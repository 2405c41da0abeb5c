// How utility pages reach their business: the route's business id and the
// utility store registered under it, when it is a utility business.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../foundation/state/tlrState'
import { routeBusinessId, routeBusinessOfType } from '../foundation/business/composables'
import { ModuleType } from '../foundation/business/types'

/** {route, store, businessId, utilityBusiness}: the utility business of the route (undefined when the route names no utility business). */
export function useUtilityBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return {
    route,
    store,
    businessId: routeBusinessId(route) ?? 0,
    utilityBusiness: routeBusinessOfType(route, store, ModuleType.SUITE_USER_UTILITY),
  }
}
