import { describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { MessageCode } from '../../foundation/messageCodes'
import { posFixture } from '../../testing/pos/posFixture'
import { PosProduct, PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import { createInvoicesPage, type InvoicesKind } from './invoicesPage'

function setup(kind: InvoicesKind) {
  const f = posFixture({ now: new Date(2026, 0, 15, 12, 0) })
  const toasts: string[] = []
  const routes: string[] = []
  f.store.products.set(2, Object.assign(new PosProduct(), { id: 2, name: 'Rice', baseunit: 'kg', sell: 200 }))
  const d = new TicketDetails()
  d.items.set(2, Object.assign(new TicketItem(), { id: 2, quantity: 0.5, unit: 200, unittype: 'g', total: 100 }))
  d.items.set(9, Object.assign(new TicketItem(), { id: 9, quantity: 1, unit: 50, unittype: 'pcs', total: 50 }))
  const quote = Object.assign(new PosTicket(), { id: 6, cid: 0, address: 'Table 4', created: '2026-01-15 09:00:00', total: 150, details: d.toBytes() })
  f.store[kind === 'quotes' ? 'invoices' : 'tickets'].set(6, quote)
  const page = createInvoicesPage(f.store, kind, {
    notifier: () => ({
      postNotificationSuccess: (t, m) => void toasts.push(`success:${t}:${m}`),
      postNotificationError: (t, m) => void toasts.push(`error:${t}:${m}`),
      postNotificationWarning: (t, m) => void toasts.push(`warning:${t}:${m}`),
      postConfirmNotification: (_k, t, m, ok) => {
        toasts.push(`confirm:${t}:${m}`)
        ok()
      },
    }),
    navigate: (p) => void routes.push(p),
    now: () => new Date(2026, 0, 15, 12, 0),
  })
  return { f, page, toasts, routes, quote }
}

describe('the invoices and quotes pages', () => {
  it('fetch the range on opening, leaving out what is held, and again on a range change at page 1', async () => {
    const { f, page } = setup('quotes')
    page.mount()
    expect(f.sent[0].code).toBe(MessageCode.MESSAGE_STORE_DATA_REQUEST)
    expect(f.sent[0].json).toMatchObject({ request: { keys: ['invoices'], existingKeys: [6], startDate: '2026-01-15 00:00:00', endDate: '2026-01-15 23:59:59' } })
    expect(page.state.fetching).toBe(true)
    f.reply()
    expect(page.state.fetching).toBe(false)
    page.state.page = 3
    f.store.customDateRange.timeFilter = 'week'
    await nextTick()
    expect(page.state.page).toBe(1)
    expect(f.sent[1].json).toMatchObject({ request: { keys: ['invoices'], startDate: '2026-01-08 00:00:00' } })
    page.unmount()
  })

  it('print queues the invoice with the record\'s words', () => {
    const { f, page, toasts, quote } = setup('quotes')
    page.print(quote)
    expect(f.printed[0]).toMatchObject({ name: 'invoice', filename: 'INV-6.pdf' })
    expect(f.printed[0].data).toMatchObject({ clientName: 'Table 4', validThrough: '2026-02-14' })
    expect(toasts).toEqual(['success:Print Queued:Quote sent to printer'])
  })

  it('WhatsApp refuses a short number and sends a good one once, closing the form', () => {
    const { f, page, toasts } = setup('invoices')
    page.togglePhoneForm(6)
    page.state.phone = '07123'
    page.sendWhatsApp(6)
    expect(toasts).toEqual(['error:Invalid Number:Please enter a valid phone number'])
    expect(f.sent).toHaveLength(0)
    page.state.phone = '+254712345678'
    page.sendWhatsApp(6)
    page.sendWhatsApp(6)
    expect(f.sent).toHaveLength(1)
    expect(f.sent[0]).toMatchObject({ code: MessageCode.MESSAGE_POS_SEND_INVOICE_WHATSAPP, json: { invoiceId: 6, phoneNumber: '+254712345678' } })
    f.reply()
    expect(toasts.at(-1)).toBe('success:WhatsApp Sent:Invoice sent to +254712345678')
    expect(page.state).toMatchObject({ phoneFor: 0, phone: '' })
  })

  it('the editor saves once at a time and stays open on a refusal', () => {
    const { f, page, toasts, quote } = setup('quotes')
    page.openEditor(quote)
    expect(page.state.copy?.lines.get(2)?.displayQuantity).toBe(500)
    page.edit.total(2, 300)
    page.saveEditor()
    page.saveEditor()
    expect(f.sent).toHaveLength(1)
    expect(f.sent[0].code).toBe(MessageCode.MESSAGE_POS_UPDATE_INVOICE)
    const sent = new PosTicket().decode(f.sent[0].message.getSFSObject('invoice')!)
    expect(sent).toMatchObject({ id: 6, total: 350 })
    expect(TicketDetails.fromBytes(sent.details).items.get(2)).toMatchObject({ quantity: 1.5, total: 300 })
    f.fail('The total does not match the lines.')
    expect(toasts.at(-1)).toBe('error:Update Error:The total does not match the lines.')
    expect(page.state.editing).not.toBeNull()
    page.saveEditor()
    f.reply()
    expect(toasts.at(-1)).toBe('success:Quote Updated:Quote updated successfully!')
    expect(page.state.editing).toBeNull()
  })

  it('an emptied quote cannot be saved', () => {
    const { f, page, quote } = setup('quotes')
    page.openEditor(quote)
    page.edit.remove(2)
    page.edit.remove(9)
    page.saveEditor()
    expect(f.sent).toHaveLength(0)
  })

  it('"POS" loads the held lines into the cashier in quote mode and says how many were left out', () => {
    const { f, page, toasts, routes, quote } = setup('quotes')
    f.store.cashier.payments = { 1: 500 }
    page.loadIntoCashier(quote)
    expect(f.store.cashier).toMatchObject({ quoteMode: true, customerId: 1, payments: {}, cart: { subtotal: 100, total: 100, paid: 0, balance: 100 } })
    expect(f.store.cashier.cart.items.map((l) => [l.product.id, l.quantity, l.displayQuantity, l.unitType])).toEqual([[2, 0.5, 500, 'g']])
    expect(toasts).toEqual(['warning:Edit in POS:1 item left out: the product is no longer held'])
    expect(routes).toEqual(['/pos/2/kiosk/cashier'])
  })

  it('"Sale" asks, then converts', () => {
    const { f, page, toasts, quote } = setup('quotes')
    page.convert(quote)
    expect(toasts[0]).toBe('confirm:Convert to Sale?:Convert quote #6 to a sale?')
    expect(f.sent[0]).toMatchObject({ code: MessageCode.MESSAGE_POS_CONVERT_QUOTE, json: { invoiceId: 6 } })
    f.fail('No session is live.')
    expect(toasts.at(-1)).toBe('error:Conversion Error:No session is live.')
  })
})
