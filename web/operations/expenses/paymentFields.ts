// Which payee fields an expense or a favourite asks for: they follow the
// category of the payment method chosen to pay it, and for M-Pesa client and
// bank methods the chosen subtype.
import { Bank, MpesaSubtype, PaymentMethodCategory, type PaymentProvider } from '../../payments/index'
import type { ExpenseCategory, PayeeFields } from './records'

export type PayeeField = 'phone' | 'kid' | 'subtype' | 'source' | 'paybill' | 'account' | 'till' | 'bank'

/** The fields shown for a method of `category`, in the order the forms show them. */
export function payeeFieldsFor(category: number | undefined, subtype: number): PayeeField[] {
  switch (category) {
    case PaymentMethodCategory.METHOD_MPESA_AGENT:
      return ['phone', 'kid']
    case PaymentMethodCategory.METHOD_MPESA_CLIENT: {
      const target: PayeeField[] =
        subtype === MpesaSubtype.MPESA_PAYBILL ? ['paybill', 'account'] : subtype === MpesaSubtype.MPESA_TILL ? ['till'] : ['phone']
      return ['subtype', ...target, 'source']
    }
    case PaymentMethodCategory.METHOD_BANK:
      return ['subtype', 'bank', 'account']
    default:
      return []
  }
}

/** The methods an expense may be paid with: those that pay out, in id order. */
export function payingMethods(providers: ReadonlyMap<number, PaymentProvider>): PaymentProvider[] {
  return [...providers.values()].filter((p) => p.debit).sort((a, b) => a.id - b.id)
}

/** The M-Pesa agent accounts a client payment may draw on ("Source"). */
export function agentProviders(providers: ReadonlyMap<number, PaymentProvider>): PaymentProvider[] {
  return [...providers.values()].filter((p) => p.category === PaymentMethodCategory.METHOD_MPESA_AGENT).sort((a, b) => a.id - b.id)
}

export function firstCategory(categories: ReadonlyMap<number, ExpenseCategory>): number {
  let first = 0
  for (const id of categories.keys()) if (first === 0 || id < first) first = id
  return first
}

/**
 * Fills the form's fields still at 0 with the page's defaults: the first
 * category and paying method, and for a bank method the first bank. Fields
 * already chosen are kept.
 */
export function fillPayeeDefaults(form: PayeeFields, categories: ReadonlyMap<number, ExpenseCategory>, providers: ReadonlyMap<number, PaymentProvider>): void {
  if (form.category === 0) form.category = firstCategory(categories)
  if (form.payment === 0) form.payment = payingMethods(providers)[0]?.id ?? 0
  if (form.bank === 0 && providers.get(form.payment)?.category === PaymentMethodCategory.METHOD_BANK) form.bank = Bank.BANK_COOP
}

/** The chosen source agent when it is one, else the first agent (0 without any). */
export function sourceAgent(chosen: number, providers: ReadonlyMap<number, PaymentProvider>): number {
  const agents = agentProviders(providers)
  return agents.some((a) => a.id === chosen) ? chosen : (agents[0]?.id ?? 0)
}
