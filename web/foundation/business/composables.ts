// How pages reach their business store: by the route's `businessId`, or the
// special businesses the registry names. Lookups happen when the page sets
// up; pages are built anew on every visit.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../state/tlrState'
import type { BusinessStore } from './store'

type TlrState = ReturnType<typeof useTlrState>

/** The route parameter `businessId` as a number, or undefined when it is not a whole number. */
export function routeBusinessId(route: Pick<RouteLocationNormalizedLoaded, 'params'>): number | undefined {
  const raw = route.params.businessId
  const text = Array.isArray(raw) ? raw[0] : raw
  if (typeof text !== 'string' || !/^\d{1,15}$/.test(text)) return undefined
  return Number(text)
}

/** The business store named by the route, typed as the area expects it. */
export function routeBusiness<S extends BusinessStore = BusinessStore>(
  route: Pick<RouteLocationNormalizedLoaded, 'params'>,
  store: TlrState,
): S | undefined {
  const id = routeBusinessId(route)
  return id === undefined ? undefined : (store.business.getBusiness(id) as S | undefined)
}

/** {route, store, business}: the business of the route's `businessId`. */
export function useRouteBusiness<S extends BusinessStore = BusinessStore>(
  route: RouteLocationNormalizedLoaded = useRoute(),
  store: TlrState = useTlrState(),
) {
  return { route, store, business: routeBusiness<S>(route, store) }
}

/** {route, store, adminBusiness}: the system business (id 0). */
export function useAdminBusiness<S extends BusinessStore = BusinessStore>(
  route: RouteLocationNormalizedLoaded = useRoute(),
  store: TlrState = useTlrState(),
) {
  return { route, store, adminBusiness: store.business.getBusiness(0) as S }
}

// The payments business is reached through the payments area's own
// `usePaymentsBusiness`, which falls back to the route business's payment
// methods when the company has none.
