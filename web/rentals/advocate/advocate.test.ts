// @vitest-environment jsdom
// The advocate templates: registered for their job names, and drawn from
// their job data with its amounts and payment details, missing parts left out.
import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { loadPrintTemplate, printTemplateFor } from '../../foundation/print/printTemplates'
import { registerArea } from '../../foundation/areas/registry'
import { rentalsArea } from '../area'
import PrintAdvocateInvoice from './PrintAdvocateInvoice.vue'
import PrintAdvocatePaymentReceipt from './PrintAdvocatePaymentReceipt.vue'

describe('advocate print templates', () => {
  it('are the templates of "advocateInvoice" and "advocatePaymentReceipt"', async () => {
    registerArea(rentalsArea)
    await Promise.all([loadPrintTemplate('advocateInvoice'), loadPrintTemplate('advocatePaymentReceipt')])
    expect(printTemplateFor('advocateInvoice')).toBe(PrintAdvocateInvoice)
    expect(printTemplateFor('advocatePaymentReceipt')).toBe(PrintAdvocatePaymentReceipt)
  })

  it('print the invoice with its letterhead, total and payment details', () => {
    const w = mount(PrintAdvocateInvoice, {
      props: {
        printData: {
          invoiceNumber: 'INV-7', date: '1 Mar 2026', validThrough: '31 Mar 2026', companyName: 'Otieno & Co. Advocates', clientName: 'Riverside Apartments',
          description: 'Lease drafting', amount: 12500, paymentTerms: '30 days',
          paymentMethods: { bank: { name: 'Bank', details: { 'Account No': '0123' } }, mpesa: { name: 'M-Pesa', details: { Paybill: '400200' } } },
        },
      },
    })
    const text = w.text()
    for (const t of ['INVOICE', 'Invoice No: INV-7', 'Due Date: 31 Mar 2026', 'BILL TO:', 'DESCRIPTION OF SERVICES', 'Payment Terms:', 'Notes:', 'TOTAL DUE: KES 12,500.00', 'Account No: 0123', 'Paybill: 400200', 'Otieno & Co. Advocates']) {
      expect(text).toContain(t)
    }
  })

  it('print a receipt whose data lacks an amount and methods as KES 0.00 without failing', () => {
    const text = mount(PrintAdvocatePaymentReceipt, { props: { printData: { receiptNumber: 'R-1', customerName: 'Jane' } } }).text()
    for (const t of ['PAYMENT RECEIPT', 'Receipt No: R-1', 'PAYMENT FROM:', 'Amount Received', 'KES 0.00', 'This receipt serves as proof of payment.']) expect(text).toContain(t)
    expect(mount(PrintAdvocateInvoice, { props: { printData: {} } }).text()).toContain('TOTAL DUE: KES 0.00')
  })
})
