// The letterhead and payment methods the business's invoices carry.
/** A payment method as an invoice or statement lists it. */
export interface InvoicePaymentMethod {
  name: string
  /** Label → value, such as "Paybill" → "247247". */
  details: Record<string, string>
}

/** The letterhead of the business's invoices. */
export interface InvoiceSettings {
  companyName: string
  tagline: string
  address: string
  phone: string
  email: string
  taxRate: number
  paymentMethods: Record<string, InvoicePaymentMethod>
  notes: string
  paymentTerms: string
}

export const INVOICE_NOTES = 'Thank you for your business.'
export const INVOICE_TERMS = 'Payment due upon receipt.'
export const INVOICE_TAX_RATE = 0.16

export function newInvoiceSettings(): InvoiceSettings {
  return {
    companyName: '',
    tagline: '',
    address: '',
    phone: '',
    email: '',
    taxRate: INVOICE_TAX_RATE,
    paymentMethods: {},
    notes: INVOICE_NOTES,
    paymentTerms: INVOICE_TERMS,
  }
}
