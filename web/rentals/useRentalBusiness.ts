// How rental pages reach their store: the business of the route's
// `businessId`, when it is a rental business.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../foundation/state/tlrState'
import { routeBusiness } from '../foundation/business/composables'
import type { RentalBusiness } from './store'

/** {route, store, rentalBusiness}; `rentalBusiness` is undefined when the route names no rental business. */
export function useRentalBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  const business = routeBusiness(route, store)
  const rentalBusiness = business && Object.hasOwn(business.storeMap, 'tenants') && Object.hasOwn(business.storeMap, 'unitRents') ? (business as RentalBusiness) : undefined
  return { route, store, rentalBusiness }
}
