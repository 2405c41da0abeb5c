// The job data of the advocate's invoice and payment receipt, and how their
// amounts read. Nothing in the app queues these jobs yet; the print
// pipeline knows their templates.
export interface AdvocateInvoiceJob {
  invoiceNumber: string
  date: string
  validThrough: string
  companyName: string
  companyTagline: string
  companyAddress: string
  companyPhone: string
  companyEmail: string
  clientName: string
  clientAddress: string
  description: string
  amount: number
  paymentTerms: string
  paymentMethods: {
    bank: { name: string; details: Record<string, string> }
    mpesa: { name: string; details: Record<string, string> }
  }
}

export interface AdvocatePaymentReceiptJob {
  receiptNumber: string
  date: string
  time: string
  companyName: string
  companyAddress: string
  companyPhone: string
  customerName: string
  customerAddress: string
  amount: number
  paymentMethod: string
}

/** A method's details as label and value rows; a missing map gives none. */
export const detailRows = (details: Record<string, string> | undefined | null): [string, string][] =>
  details && typeof details === 'object' ? Object.entries(details).map(([k, v]) => [k, String(v)]) : []
