// The utility's print templates, registered with the print pipeline when the
// area's store is registered; each is fetched when a job first needs it.
import { lazyTemplate, registerPrintTemplate } from '../../foundation/print/printTemplates'

export function registerUtilityPrintTemplates(): void {
  registerPrintTemplate('PrintUtilityCustomerStatement', lazyTemplate(() => import('./PrintUtilityCustomerStatement.vue')))
  registerPrintTemplate('PrintWaterBill', lazyTemplate(() => import('./PrintWaterBill.vue')))
  registerPrintTemplate('PrintPaymentReceipt', lazyTemplate(() => import('./PrintPaymentReceipt.vue')))
}
