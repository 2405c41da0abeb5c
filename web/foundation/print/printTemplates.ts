// The print job registry: which template renders each job name. The areas
// register their templates here; a name without one prints an empty area.
import { markRaw, shallowReactive, type Component } from 'vue'

/** Every job name and the template that renders it ("delivery-order" and "delivery-note" share one). */
export const PRINT_JOB_TEMPLATES = {
  receipt: 'PrintReceipt',
  stocksheet: 'PrintStocksheetComponent',
  invoice: 'PrintKemvarInvoice',
  'customer-info-ledger': 'PrintCustomerLedgerInfo',
  'customer-detail0-ledger': 'PrintCustomerLedgerDetails',
  'daily-report': 'PosReportsPage',
  'delivery-order': 'PrintDeliveryPage',
  'delivery-note': 'PrintDeliveryPage',
  waterBill: 'PrintWaterBill',
  'utility-customer-statement': 'PrintUtilityCustomerStatement',
  paymentReceipt: 'PrintPaymentReceipt',
  advocateInvoice: 'PrintAdvocateInvoice',
  advocatePaymentReceipt: 'PrintAdvocatePaymentReceipt',
  rentalPaymentReceipt: 'PrintRentalPaymentReceipt',
  'tenant-statement': 'PrintTenantStatement',
} as const

export type PrintJobName = keyof typeof PRINT_JOB_TEMPLATES
export type PrintTemplateName = (typeof PRINT_JOB_TEMPLATES)[PrintJobName]

const templates = shallowReactive(new Map<PrintTemplateName, Component>())

/** Registers the component of a template; every job name that uses it renders with it. */
export function registerPrintTemplate(name: PrintTemplateName, component: Component): void {
  templates.set(name, markRaw(component))
}

/** The template for a job name, or undefined (unknown name, or its area not built yet). */
export function printTemplateFor(jobName: string): Component | undefined {
  const name = (PRINT_JOB_TEMPLATES as Record<string, PrintTemplateName | undefined>)[jobName]
  return name === undefined ? undefined : templates.get(name)
}
