// The point of sale's print templates, registered with the print pipeline
// when the area's store is registered.
import { registerPrintTemplate } from '../../../foundation/print/printTemplates'
import PrintKemvarInvoice from './PrintKemvarInvoice.vue'
import PrintCustomerLedgerInfo from './PrintCustomerLedgerInfo.vue'
import PrintCustomerLedgerDetails from './PrintCustomerLedgerDetails.vue'
import PrintStocksheetComponent from './PrintStocksheetComponent.vue'
import PrintDeliveryPage from './PrintDeliveryPage.vue'
import PrintReceipt from './PrintReceipt.vue'

export function registerPosPrintTemplates(): void {
  registerPrintTemplate('PrintKemvarInvoice', PrintKemvarInvoice)
  registerPrintTemplate('PrintCustomerLedgerInfo', PrintCustomerLedgerInfo)
  registerPrintTemplate('PrintCustomerLedgerDetails', PrintCustomerLedgerDetails)
  registerPrintTemplate('PrintStocksheetComponent', PrintStocksheetComponent)
  registerPrintTemplate('PrintDeliveryPage', PrintDeliveryPage)
  registerPrintTemplate('PrintReceipt', PrintReceipt)
}
