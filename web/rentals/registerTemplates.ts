// The rental area's print templates, registered with the print pipeline
// when the area's store is registered.
import { registerPrintTemplate } from '../foundation/print/printTemplates'
import PrintTenantStatement from './tenants/PrintTenantStatement.vue'
import PrintAdvocateInvoice from './advocate/PrintAdvocateInvoice.vue'
import PrintAdvocatePaymentReceipt from './advocate/PrintAdvocatePaymentReceipt.vue'
import PrintRentalPaymentReceipt from './payments/PrintRentalPaymentReceipt.vue'

export function registerRentalPrintTemplates(): void {
  registerPrintTemplate('PrintTenantStatement', PrintTenantStatement)
  registerPrintTemplate('PrintAdvocateInvoice', PrintAdvocateInvoice)
  registerPrintTemplate('PrintAdvocatePaymentReceipt', PrintAdvocatePaymentReceipt)
  registerPrintTemplate('PrintRentalPaymentReceipt', PrintRentalPaymentReceipt)
}
