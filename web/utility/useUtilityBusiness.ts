// How utility pages reach their business: the route's business id and the
// utility store registered under it.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../foundation/state/tlrState'
import { routeBusiness, routeBusinessId } from '../foundation/business/composables'
import type { UtilityBusiness } from './store'

/** {route, store, businessId, utilityBusiness}: the utility business of the route (undefined when not loaded). */
export function useUtilityBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return {
    route,
    store,
    businessId: routeBusinessId(route) ?? 0,
    utilityBusiness: routeBusiness<UtilityBusiness>(route, store),
  }
}
