// The business's letterhead on invoices: its name, address and phone from
// the point-of-sale settings, and the payment methods the settings choose
// for invoices and receipts with what a customer needs to pay through each.
// Secrets of a method (its PIN fields) never reach a document.
import { PaymentMethodCategory as C, type PaymentProvider } from '../../foundation/records/index'
import type { PosSettings } from './records/index'
import { newInvoiceSettings, type InvoicePaymentMethod, type InvoiceSettings } from './state/invoices'

/** The provider ids of the comma-separated setting, in order, each once. */
export function chosenProviderIds(setting: string): number[] {
  const ids: number[] = []
  for (const part of setting.split(',')) {
    const text = part.trim()
    if (!/^\d+$/.test(text)) continue
    const id = Number(text)
    if (Number.isSafeInteger(id) && !ids.includes(id)) ids.push(id)
  }
  return ids
}

/** What a customer needs to pay through a method, by its category. */
export function paymentDetailsOf(p: PaymentProvider): Record<string, string> {
  const a2 = p.account2.trim()
  const a3 = p.account3.trim()
  const pairs: [string, string][] = []
  switch (p.category) {
    case C.METHOD_BANK:
      pairs.push(['Account Name', p.account1.trim()], ['Bank Code', a2], ['Account Number', a3])
      break
    case C.METHOD_BANK_PAYBILL:
    case C.METHOD_MPESA_PABYILL:
      pairs.push(['Paybill', a2], ['Account', a3])
      break
    case C.METHOD_MPESA_TILL:
      pairs.push(['Till Number', a3])
      break
    case C.METHOD_MPESA_POCHI:
      pairs.push(['Pochi Number', a3])
      break
    case C.METHOD_MPESA_AGENT:
      pairs.push(['Agent Number', a2])
      break
  }
  const details: Record<string, string> = {}
  for (const [label, value] of pairs) if (value !== '') details[label] = value
  return details
}

/**
 * The invoice letterhead of a business: from its settings where they say
 * something (the business name falling back to the business's own name),
 * the defaults otherwise.
 */
export function invoiceSettingsFrom(
  settings: Pick<PosSettings, 'businessName' | 'businessAddress' | 'businessPhone' | 'paymentMethods'>,
  providers: ReadonlyMap<number, PaymentProvider>,
  businessName = '',
): InvoiceSettings {
  const out = newInvoiceSettings()
  out.companyName = settings.businessName.trim() || businessName
  out.address = settings.businessAddress.trim()
  out.phone = settings.businessPhone.trim()
  const methods: Record<string, InvoicePaymentMethod> = {}
  for (const id of chosenProviderIds(settings.paymentMethods)) {
    const p = providers.get(id)
    if (p) methods[String(id)] = { name: p.name, details: paymentDetailsOf(p) }
  }
  out.paymentMethods = methods
  return out
}
