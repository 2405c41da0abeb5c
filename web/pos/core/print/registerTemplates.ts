// The point of sale's print templates, registered with the print pipeline
// when the area's store is registered; each is fetched when a job first
// needs it.
import { lazyTemplate, registerPrintTemplate } from '../../../foundation/print/printTemplates'

export function registerPosPrintTemplates(): void {
  registerPrintTemplate('PrintKemvarInvoice', lazyTemplate(() => import('./PrintKemvarInvoice.vue')))
  registerPrintTemplate('PrintCustomerLedgerInfo', lazyTemplate(() => import('./PrintCustomerLedgerInfo.vue')))
  registerPrintTemplate('PrintCustomerLedgerDetails', lazyTemplate(() => import('./PrintCustomerLedgerDetails.vue')))
  registerPrintTemplate('PrintStocksheetComponent', lazyTemplate(() => import('./PrintStocksheetComponent.vue')))
  registerPrintTemplate('PrintDeliveryPage', lazyTemplate(() => import('./PrintDeliveryPage.vue')))
  registerPrintTemplate('PrintReceipt', lazyTemplate(() => import('./PrintReceipt.vue')))
}
