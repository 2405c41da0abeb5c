// The utility's print templates, registered with the print pipeline when the
// area's store is registered.
import { registerPrintTemplate } from '../../foundation/print/printTemplates'
import PrintUtilityCustomerStatement from './PrintUtilityCustomerStatement.vue'

export function registerUtilityPrintTemplates(): void {
  registerPrintTemplate('PrintUtilityCustomerStatement', PrintUtilityCustomerStatement)
}
