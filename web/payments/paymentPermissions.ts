// Rights on a payment method are granted in the payments business (the
// registry's `paymentBusinessId`), whichever business the page belongs to.
import { hasPermissionIn, type PermissionSource } from '../foundation/shell/permissions'
import type { BusinessRegistry } from '../foundation/business/registry'

export type PaymentRight = 'transact' | 'stk_push' | 'change_pin' | 'move_money'

/** "payments.<right>-<provider id>", looked up in the payments business; false without one. */
export function hasPaymentPermission(registry: Pick<BusinessRegistry, 'paymentBusinessId' | 'getBusiness'>, right: PaymentRight, providerId: number): boolean {
  const business = registry.paymentBusinessId
  if (business <= 0 || providerId <= 0) return false
  return hasPermissionIn(registry.getBusiness(0) as unknown as PermissionSource | undefined, `payments.${right}-${providerId}`, business)
}
