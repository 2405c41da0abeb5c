// How pages reach their business store: by the route's `businessId`, or the
// special businesses the registry names, and of the module type the page is
// for. Lookups happen when the page sets up; pages are built anew on every
// visit.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../state/tlrState'
import type { BusinessStore } from './store'
import type { ModuleType } from './types'

/**
 * The store of each module type's business. Each area's manifest adds the
 * types it declares (`declare module` on this file), so that a lookup by
 * module type gives the area's store type; a type no area declares gives the
 * base store.
 */
export interface ModuleStores {}

export type StoreOfModule<T extends ModuleType> = T extends keyof ModuleStores ? ModuleStores[T] : BusinessStore

/**
 * The business when its record says it is of module type `type`; undefined
 * for none or a business of another type. The record's type is the one the
 * service listed it with, and the one its store was built for.
 */
export function businessOfType<T extends ModuleType>(business: BusinessStore | undefined, type: T): StoreOfModule<T> | undefined {
  return business !== undefined && business.model.type === type ? (business as StoreOfModule<T>) : undefined
}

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

/** The business of the route's `businessId` when it is of module type `type`. */
export function routeBusinessOfType<T extends ModuleType>(
  route: Pick<RouteLocationNormalizedLoaded, 'params'>,
  store: TlrState,
  type: T,
): StoreOfModule<T> | undefined {
  return businessOfType(routeBusiness(route, store), type)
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
