// The utility's print templates, registered with the print pipeline when the
// area's store is registered.
import { registerPrintTemplate } from '../../foundation/print/printTemplates'
import PrintUtilityCustomerStatement from './PrintUtilityCustomerStatement.vue'
import PrintWaterBill from './PrintWaterBill.vue'
import PrintPaymentReceipt from './PrintPaymentReceipt.vue'

export function registerUtilityPrintTemplates(): void {
  registerPrintTemplate('PrintUtilityCustomerStatement', PrintUtilityCustomerStatement)
  registerPrintTemplate('PrintWaterBill', PrintWaterBill)
  registerPrintTemplate('PrintPaymentReceipt', PrintPaymentReceipt)
}
