// @vitest-environment jsdom
// The point of sale's print templates as the print pipeline renders them:
// which template each job name gets, and the figures and texts each prints.
import { describe, expect, it } from 'vitest'
import { mount } from '@vue/test-utils'
import { loadPrintTemplate, printTemplateFor } from '../../../foundation/print/printTemplates'
import { CustomerHold, PosProduct, PosSession, StockSheetDetails, StockSheetItem } from '../records/index'
import { newInvoiceSettings } from '../state/invoices'
import { registerArea } from '../../../foundation/areas/registry'
import { posArea } from '../../area'
import { invoicePrintData, invoiceTotals, type InvoiceInput } from './invoiceModel'
import type { StatementPrintData } from './statementModel'
import PrintKemvarInvoice from './PrintKemvarInvoice.vue'
import PrintCustomerLedgerInfo from './PrintCustomerLedgerInfo.vue'
import PrintCustomerLedgerDetails from './PrintCustomerLedgerDetails.vue'
import PrintStocksheetComponent from './PrintStocksheetComponent.vue'
import PrintDeliveryPage from './PrintDeliveryPage.vue'
import PrintReceipt from './PrintReceipt.vue'

/** The texts of a rendered part as a reader takes them in: each text node trimmed, joined by single spaces. */
function text(w: { element: Node }): string {
  const parts: string[] = []
  const walk = (n: Node) => {
    if (n.nodeType === 3) {
      const t = (n.textContent ?? '').replace(/\s+/g, ' ').trim()
      if (t !== '') parts.push(t)
    }
    n.childNodes.forEach(walk)
  }
  walk(w.element)
  return parts.join(' ')
}

describe('template registry', () => {
  it('gives every point-of-sale job name its template', async () => {
    registerArea(posArea)
    const jobs = ['invoice', 'customer-info-ledger', 'customer-detail0-ledger', 'stocksheet', 'delivery-order', 'delivery-note', 'receipt']
    for (const n of jobs) await loadPrintTemplate(n)
    expect(
      jobs.map((n) => printTemplateFor(n)),
    ).toEqual([PrintKemvarInvoice, PrintCustomerLedgerInfo, PrintCustomerLedgerDetails, PrintStocksheetComponent, PrintDeliveryPage, PrintDeliveryPage, PrintReceipt])
  })
})

const item = (n: number, description: string, quantity: number, unitPrice: number) => ({ id: String(n), description, quantity, unit: 'pcs', unitPrice, amount: quantity * unitPrice })

function invoice(input: Partial<InvoiceInput>) {
  const settings = { ...newInvoiceSettings(), companyName: 'Duka Kuu Supermarket', address: 'Moi Ave', phone: '0722 000 111', paymentMethods: { '5': { name: 'Till', details: { 'Till Number': '555123' } } } }
  const data = invoicePrintData({ invoiceNumber: 'INV-42', date: '2026-01-15', validThrough: '2026-02-14', clientName: 'Jane Wanjiru', items: [], ...input }, settings)
  return mount(PrintKemvarInvoice, { props: { printData: data } })
}

describe('invoice', () => {
  it('100 + 50 with tax 0 and total 130: subtotal 150.00, tax (16%) 0.00, discount 20.00, total 130.00', () => {
    const w = invoice({ items: [item(1, 'Fresh Milk 500ml', 1, 100), item(2, 'Bread', 1, 50)], tax: 0, total: 130 })
    expect(text(w.get('[data-testid="invoice-totals"]'))).toBe('Subtotal: KES 150.00 Tax (16%): KES 0.00 Discount: KES 20.00 TOTAL: KES 130.00')
    const page = text(w)
    for (const t of ['INVOICE', 'Invoice No: INV-42', 'Date: 2026-01-15', 'Valid Through: 2026-02-14', 'BILL TO:', 'Jane Wanjiru', 'Fresh Milk 500ml', 'KES 100.00', 'Authorized Signature', 'Till:', 'Till Number: 555123', 'Notes: Thank you for your business.', 'Payment Terms: Payment due upon receipt.']) {
      expect(page).toContain(t)
    }
    expect(w.findAll('tbody tr')).toHaveLength(2)
  })

  it.each([
    { name: 'no subtotal: the sum of the item amounts, and tax from the rate', input: { items: [item(1, 'A', 2, 1000), item(2, 'B', 1, 234.5)] }, totals: 'Subtotal: KES 2,234.50 Tax (16%): KES 357.52 TOTAL: KES 2,592.02' },
    { name: 'a total that adds up shows no discount', input: { items: [item(1, 'A', 1, 100)], tax: 16, total: 116 }, totals: 'Subtotal: KES 100.00 Tax (16%): KES 16.00 TOTAL: KES 116.00' },
    { name: 'a total under by half a cent or less shows no discount', input: { items: [item(1, 'A', 1, 100)], tax: 0, total: 99.996 }, totals: 'Subtotal: KES 100.00 Tax (16%): KES 0.00 TOTAL: KES 100.00' },
  ])('$name', ({ input, totals }) => {
    expect(text(invoice(input).get('[data-testid="invoice-totals"]'))).toBe(totals)
  })

  it('leaves out empty client lines, notes and terms', () => {
    const data = invoicePrintData(
      { invoiceNumber: 'INV-1', date: '', validThrough: '', clientName: 'Walk-in', clientPhone: '0712', items: [] },
      { ...newInvoiceSettings(), notes: '', paymentTerms: '' },
    )
    expect([data.clientAddress, data.clientPhone, data.clientEmail, data.notes, data.paymentTerms]).toEqual(['', '0712', '', '', ''])
    const page = text(mount(PrintKemvarInvoice, { props: { printData: data } }))
    expect(page).not.toContain('Notes:')
    expect(page).not.toContain('Payment Terms:')
    expect(invoiceTotals({ ...data, tax: undefined }).taxPercent).toBe('16')
  })
})

function statement(extra: Partial<StatementPrintData> = {}): StatementPrintData {
  return {
    companyName: 'Duka Kuu Supermarket',
    companyTagline: '',
    companyAddress: 'Moi Ave',
    companyPhone: '0722',
    companyEmail: '',
    customer: { id: 12, name: 'Jane Wanjiru', phone: '0712', address: '' },
    statementDate: '2026-01-15T09:00:00',
    periodStart: '2026-01-01T00:00:00',
    periodEnd: '2026-01-15T23:59:59',
    openingBalance: -200,
    entries: [
      { key: 'opening-debt', type: 'sale', date: '2026-01-01T00:00:00', reference: 'B/F', description: 'Balance brought forward', debit: 200, credit: 0, runningBalance: -200 },
      {
        key: 's-41',
        type: 'sale',
        date: '2026-01-10T10:00:00',
        reference: '#41',
        description: 'Sale',
        debit: 2300.5,
        credit: 1000,
        runningBalance: -1500.5,
        items: [{ name: 'Sugar 1kg', quantity: 10, unit: 'kg', unitPrice: 230.05, total: 2300.5 }],
        payments: { 'M-Pesa': 1000 },
        outstanding: 1300.5,
      },
      { key: 'd-3', type: 'deposit', date: '2026-01-12T10:00:00', reference: 'DEP-3', description: 'Deposit', debit: 0, credit: 0, runningBalance: -1500.5, paymentMethod: 'Cash' },
    ],
    totals: { totalDebit: 2500.5, totalCredit: 1000, closingBalance: -1500.5 },
    paymentMethods: { '5': { name: 'Till', details: { 'Till Number': '555123' } } },
    notes: 'Call before delivery',
    ...extra,
  }
}

describe('statements', () => {
  it('a closing balance of −1,500.5 shows "AMOUNT DUE" 1,501 in the box and 1,500.50 DR in the summary', () => {
    for (const component of [PrintCustomerLedgerDetails, PrintCustomerLedgerInfo]) {
      const w = mount(component, { props: { printData: statement(), now: new Date(2026, 0, 15) } })
      expect(text(w.get('[data-testid="statement-closing-box"]'))).toBe('AMOUNT DUE KES 1,501 Please settle your account at your earliest convenience')
      expect(text(w.get('[data-testid="statement-summary"]'))).toContain('Closing Balance: 1,500.50 DR')
      const page = text(w)
      expect(page).toContain('Statement Date: January 15, 2026')
      expect(page).toContain('Period: Jan 1, 2026 - Jan 15, 2026')
      expect(page).toContain('Opening Balance (as at Jan 1, 2026) 200.00 DR')
      expect(page).toContain('Generated on January 15, 2026')
      // the empty address line is left out
      expect(page).toMatch(/CUSTOMER: Jane Wanjiru Tel: 0712 (DETAILED|CUSTOMER) STATEMENT/)
    }
  })

  it('the detailed statement: badges, the goods table, paid and outstanding rows, "Total Purchases (n invoices):"', () => {
    const w = mount(PrintCustomerLedgerDetails, { props: { printData: statement() } })
    const blocks = w.findAll('[data-testid="statement-entry"]').map(text)
    expect(blocks[0]).toMatch(/^B\/F B\/F .*Balance brought forward 200\.00$/)
    expect(blocks[1]).toContain('SALE #41')
    expect(blocks[1]).toContain('Subtotal 2,300.50')
    expect(blocks[1]).toContain('Paid: M-Pesa: 1,000.00 -1,000.00')
    expect(blocks[1]).toContain('Outstanding 1,300.50')
    expect(blocks[2]).toContain('PAYMENT DEP-3')
    expect(blocks[2]).toContain('Deposit Method: Cash')
    expect(text(w.get('[data-testid="statement-summary"]'))).toContain('Total Purchases (2 invoices): 2,500.50')
    expect(text(w)).not.toContain('Call before delivery')
  })

  it('the customer statement: one table with "-" for zero amounts, its notes, and a credit box when in credit', () => {
    const w = mount(PrintCustomerLedgerInfo, { props: { printData: statement({ totals: { totalDebit: 0, totalCredit: 50, closingBalance: 50 } }) } })
    const rows = w.findAll('[data-testid="statement-entry"]').map(text)
    expect(rows[2]).toMatch(/^Jan 12, 2026 Payment DEP-3 Deposit - - 1,500\.50 DR$/)
    expect(text(w.get('[data-testid="statement-summary"]'))).toContain('Total Purchases: 0.00')
    expect(text(w.get('[data-testid="statement-closing-box"]'))).toBe('CREDIT BALANCE KES 50 Account in credit - Thank you!')
    expect(text(w)).toContain('Notes: Call before delivery')
  })
})

describe('stock sheet and delivery documents', () => {
  it('lists the sheet by display number with the open holds counted; collected holds are not', () => {
    const products = new Map([
      [7, Object.assign(new PosProduct(), { id: 7, did: 2, name: 'Sugar 1kg', sell: 230 })],
      [9, Object.assign(new PosProduct(), { id: 9, did: 1, name: 'Fresh Milk 500ml', sell: 65 })],
    ])
    const sheet = new StockSheetDetails()
    for (const [id, open] of [[7, 12.5], [9, 40], [11, 3]]) sheet.items.set(id, Object.assign(new StockSheetItem(), { id, open }))
    const hold = (id: number, product: number, remaining: number, status: number) => Object.assign(new CustomerHold(), { id, product, remaining, status })
    const holds = new Map([[1, hold(1, 7, 2, 0)], [2, hold(2, 7, 3, 0)], [3, hold(3, 7, 4, 1)]])
    const session = Object.assign(new PosSession(), { id: 30, started: '2026-01-15 06:00:00' })
    const w = mount(PrintStocksheetComponent, { props: { printData: { type: 'empty', session, products, stocksheet: sheet, customerHolds: holds } } })
    expect(w.findAll('[data-testid="stocksheet-row"]').map((r) => r.findAll('td').slice(0, 6).map(text))).toEqual([
      ['1', '11', '', '0.00', '3', '0'],
      ['2', '9', 'Fresh Milk 500ml', '65.00', '40', '0'],
      ['3', '7', 'Sugar 1kg', '230.00', '12.5', '5'],
    ])
    expect(text(w)).toContain('STOCKSHEET')
    expect(text(w)).toContain('Session: 30')
  })

  it.each([
    { mode: 'order', heading: 'ORDER SHEET', priced: false, caption: 'Supplier: _______________________' },
    { mode: 'full', heading: 'DELIVERY NOTE', priced: true, caption: 'Received By: _______________________' },
    { mode: 'note', heading: 'DELIVERY NOTE', priced: false, caption: 'Received By: _______________________' },
  ])('a delivery in mode "$mode": $heading, prices shown $priced', ({ mode, heading, priced, caption }) => {
    const data = {
      mode,
      supplier: { id: 3, name: 'Highland Dairy' },
      date: '2026-01-15',
      deliveryId: null,
      sessionId: 30,
      items: [{ productId: 9, productName: 'Fresh Milk 500ml', quantity: 24, buyPrice: 52.5 }],
      totalQuantity: 24,
      totalAmount: 1260,
    }
    const w = mount(PrintDeliveryPage, { props: { printData: data } })
    const page = text(w)
    expect(page).toContain(heading)
    expect(page).toContain('Supplier: Highland Dairy')
    expect(page).toContain('Delivery #: NEW | Session: #30')
    expect(page).toContain(caption)
    expect(w.findAll('[data-testid="delivery-row"] td').map(text)).toEqual(['1', '9', 'Fresh Milk 500ml', '24', priced ? '52.50' : '', priced ? '1,260.00' : ''])
  })
})

describe('receipt template', () => {
  it('shows the given total, the payment details as label and value, and the customer footer only with prices', () => {
    const w = mount(PrintReceipt, {
      props: {
        printData: {
          businessPhone: '0722',
          products: [{ name: 'Tea', quantity: 3, unitPrice: 19.99 }],
          total: 0,
          paymentMode: 2,
          paymentDetails: ['Till:555123:extra', 'Account'],
          cashier: 'Amina',
        },
      },
    })
    const page = text(w)
    expect(page).toContain('Tel : 0722')
    expect(page).toContain('✓ Tea (3 × 19.99) KES 59.97')
    expect(page).toContain('TOTAL: KES 0')
    expect(text(w.get('[data-testid="receipt-payment"]'))).toBe('Till : 555123 Account :')
    expect(page).toContain('Served by : Amina')
    expect(page).toContain('Thank You!')
    const kitchen = text(mount(PrintReceipt, { props: { printData: { products: [{ name: 'Tea', quantity: 3 }], showPrices: false, isReprint: true, cashier: 'Amina' } } }))
    expect(kitchen).toContain('× 3')
    expect(kitchen).toContain('REPRINTED')
    expect(kitchen).not.toContain('Served by')
    expect(kitchen).not.toContain('TOTAL')
  })

  it('prints the discount and the tax between the lines and the total, and neither on a kitchen copy', () => {
    const data = { products: [{ name: 'Milk', quantity: 2, unitPrice: 65, totalPrice: 130 }], discount: 20, tax: 16, total: 126 }
    const w = mount(PrintReceipt, { props: { printData: data } })
    expect(w.findAll('[data-testid="receipt-charge"]').map(text)).toEqual(['Discount: KES -20', 'Tax: KES 16'])
    expect(text(w)).toMatch(/KES 130 Discount: KES -20 Tax: KES 16 TOTAL: KES 126/)
    expect(mount(PrintReceipt, { props: { printData: { ...data, showPrices: false } } }).findAll('[data-testid="receipt-charge"]')).toHaveLength(0)
    expect(mount(PrintReceipt, { props: { printData: { ...data, discount: 0, tax: 0 } } }).findAll('[data-testid="receipt-charge"]')).toHaveLength(0)
  })
})
