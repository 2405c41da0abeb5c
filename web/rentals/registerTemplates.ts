// The rental area's print templates, registered with the print pipeline
// when the area's store is registered; each is fetched when a job first
// needs it.
import { lazyTemplate, registerPrintTemplate } from '../foundation/print/printTemplates'

export function registerRentalPrintTemplates(): void {
  registerPrintTemplate('PrintTenantStatement', lazyTemplate(() => import('./tenants/PrintTenantStatement.vue')))
  registerPrintTemplate('PrintAdvocateInvoice', lazyTemplate(() => import('./advocate/PrintAdvocateInvoice.vue')))
  registerPrintTemplate('PrintAdvocatePaymentReceipt', lazyTemplate(() => import('./advocate/PrintAdvocatePaymentReceipt.vue')))
  registerPrintTemplate('PrintRentalPaymentReceipt', lazyTemplate(() => import('./payments/PrintRentalPaymentReceipt.vue')))
}
