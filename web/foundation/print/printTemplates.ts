// The print job registry: which template renders each job name. The areas
// register their templates here, each fetched when a job first needs it; a
// name without one prints an empty area.
import { markRaw, shallowReactive, type Component } from 'vue'
import { Lazy } from '../lazy'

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
const loaders = new Map<PrintTemplateName, Lazy<Component>>()

/**
 * Registers the component of a template, or a `lazyTemplate` import of it
 * fetched when a job first needs it; every job name that uses it renders
 * with it.
 */
export function registerPrintTemplate(name: PrintTemplateName, template: Component | Lazy<Component>): void {
  if (template instanceof Lazy) {
    templates.delete(name)
    loaders.set(name, template)
  } else {
    loaders.delete(name)
    templates.set(name, markRaw(template))
  }
}

/** A template component's single-file module, fetched on first need: `lazyTemplate(() => import('./PrintX.vue'))`. */
export function lazyTemplate(fetch: () => Promise<{ default: Component }>): Lazy<Component> {
  return new Lazy(() => fetch().then((m) => m.default))
}

function templateNameOf(jobName: string): PrintTemplateName | undefined {
  return (PRINT_JOB_TEMPLATES as Record<string, PrintTemplateName | undefined>)[jobName]
}

/** The template for a job name, or undefined (unknown name, its area not built yet, or not fetched yet). */
export function printTemplateFor(jobName: string): Component | undefined {
  const name = templateNameOf(jobName)
  return name === undefined ? undefined : templates.get(name)
}

/**
 * Fetches the template of a job name that is registered but has not arrived:
 * settles once `printTemplateFor` gives it, rejects when it cannot be
 * fetched. Undefined when there is nothing to wait for.
 */
export function loadPrintTemplate(jobName: string): Promise<void> | undefined {
  const name = templateNameOf(jobName)
  const loader = name === undefined ? undefined : loaders.get(name)
  if (name === undefined || !loader || templates.has(name)) return undefined
  return loader.load().then((component) => {
    if (loaders.get(name) === loader) templates.set(name, markRaw(component))
  })
}
