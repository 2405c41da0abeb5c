// How every area reaches the payment methods: through the company's payments
// business, or, when the company has none, through the payment methods of
// the business the page belongs to. Pages that may run without a payments
// business read only `providerModels`.
import { useRoute, type RouteLocationNormalizedLoaded } from 'vue-router'
import { useTlrState } from '../foundation/state/tlrState'
import type { BusinessRegistry } from '../foundation/business/registry'
import { collectionOf } from '../foundation/business/store'
import { businessOfType, routeBusinessId } from '../foundation/business/composables'
import { ModuleType } from '../foundation/business/types'
import type { PaymentProvider } from './records'
import type { PaymentsBusiness } from './store'

/** The payment methods alone, for a company without a payments business. */
export interface PaymentMethodsOnly {
  readonly providerModels: ReadonlyMap<number, PaymentProvider>
}

export type PaymentBusinessView = PaymentsBusiness | PaymentMethodsOnly

const NO_PROVIDERS: ReadonlyMap<number, PaymentProvider> = new Map()

/** True for the payments business itself, false for the methods-only stand-in. */
export function isPaymentsBusiness(view: PaymentBusinessView): view is PaymentsBusiness {
  return 'providerObjects' in view
}

/**
 * The business registered under `paymentBusinessId`; without one, the
 * `paymentProviders` of business `fallbackId` (none when that business or
 * its collection is missing). The fallback reads the collection when asked,
 * so a cleared and refilled collection still shows.
 */
export function paymentBusinessOf(registry: Pick<BusinessRegistry, 'paymentBusinessId' | 'getBusiness'>, fallbackId: number | undefined): PaymentBusinessView {
  const registered = businessOfType(registry.getBusiness(registry.paymentBusinessId), ModuleType.SUITE_USER_PAYMENTS)
  if (registered) return registered
  return {
    get providerModels() {
      const business = fallbackId === undefined ? undefined : registry.getBusiness(fallbackId)
      const providers = business && Object.hasOwn(business.storeMap, 'paymentProviders') ? collectionOf(business, 'paymentProviders') : undefined
      return providers instanceof Map ? (providers as ReadonlyMap<number, PaymentProvider>) : NO_PROVIDERS
    },
  }
}

/** {route, store, paymentBusiness}: the payments business, or the route business's payment methods. */
export function usePaymentsBusiness(route: RouteLocationNormalizedLoaded = useRoute(), store = useTlrState()) {
  return { route, store, paymentBusiness: paymentBusinessOf(store.business, routeBusinessId(route)) }
}
