// Which payment methods a business's claims pages offer: those of the
// payments business named in the business's `paybillProviders`.
import type { PaymentProvider } from '../records'

export function paybillProvidersOf(providers: ReadonlyMap<number, PaymentProvider>, business: { paybillProviders?: unknown } | undefined): PaymentProvider[] {
  const ids = Array.isArray(business?.paybillProviders) ? (business.paybillProviders as number[]) : []
  return ids.map((id) => providers.get(id)).filter((p): p is PaymentProvider => p !== undefined)
}
