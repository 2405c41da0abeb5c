// One customer on the customers page against a point-of-sale store on a
// recording connection: the fetches of opening, of a tab and of a period;
// the details form that a sale to someone else leaves alone; saves and
// deposits that fail keep what was typed; a ticket that cannot be read; the
// invoice of a settled and of an open ticket; the page entered again.
import { describe, expect, it } from 'vitest'
import { effectScope, nextTick } from 'vue'
import { MessageCode } from '../../foundation/messageCodes'
import { posFixture } from '../../testing/pos/posFixture'
import { CustomerDeposit, PosProduct, PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import { createCustomerPage, VIEW_CUSTOMER, VIEW_TICKET } from './customerPage'
import { VIEW_LIST } from './customersPage'

function details(payments: [number, number][] = []): Uint8Array {
  const d = new TicketDetails()
  d.items.set(2, Object.assign(new TicketItem(), { id: 2, quantity: 2, unit: 150, unittype: '', total: 300 }))
  d.items.set(9, Object.assign(new TicketItem(), { id: 9, quantity: 1, unit: 200, unittype: 'kg', total: 200 }))
  for (const [m, a] of payments) d.payments.set(m, a)
  return d.toBytes()
}

function setup() {
  const f = posFixture({ now: new Date(2026, 0, 15, 12, 0) })
  f.push({ k: 'customers', p: {
    12: { id: 12, name: 'Juma Otieno', phone: '0711000222', email: 'juma@example.com', address: 'Moi Ave', balance: -200, debt: 300, created: '2026-01-01 08:00:00' },
    13: { id: 13, name: 'Other', phone: '0711000333', balance: 0 },
  } })
  f.store.products.set(2, Object.assign(new PosProduct(), { id: 2, name: 'Rice' }))
  f.store.tickets.set(3, Object.assign(new PosTicket(), { id: 3, cid: 12, total: 500, tax: 20, discount: 10, created: '2026-01-02 10:00:00', details: details() }))
  f.store.tickets.set(8, Object.assign(new PosTicket(), { id: 8, cid: 12, total: 500, created: '2026-01-15 09:00:00', details: details() }))
  f.store.tickets.set(11, Object.assign(new PosTicket(), { id: 11, cid: 12, status: 1, total: 500, created: '2026-01-14 09:00:00', details: details([[1, 500]]) }))
  f.store.tickets.set(12, Object.assign(new PosTicket(), { id: 12, cid: 12, total: 40, created: '2026-01-14 09:00:00', details: new Uint8Array([1, 2, 3]) }))
  f.store.customerDeposits.set(4, Object.assign(new CustomerDeposit(), { id: 4, cid: 12, amount: 1000, method: 1, created: '2026-01-03 10:00:00' }))
  f.store.customerDeposits.set(5, Object.assign(new CustomerDeposit(), { id: 5, cid: 13, amount: 70, method: 1, created: '2026-01-03 10:00:00' }))
  const notes = { toasts: [] as string[] }
  const page = effectScope().run(() =>
    createCustomerPage(f.store, {
      notifier: () => f.env.notifier(),
      now: () => new Date(2026, 0, 15, 12, 0),
      providers: () => new Map([[1, { name: 'Cash' }], [2, { name: 'M-Pesa' }]]),
    }),
  )!
  page.open(f.store.customers.get(12)!)
  return { f, page, notes, cs: f.store.customersState }
}

const requestOf = (f: ReturnType<typeof posFixture>, i: number) => (f.sent[i].json as { request: Record<string, unknown> }).request

describe('one customer on the customers page', () => {
  it('fetches their tickets and deposits on opening, one again per tab, and both for a period', () => {
    const { f, page, cs } = setup()
    expect([cs.viewMode, cs.activeTab, cs.customerDataTimeFilter, cs.editForm.name]).toEqual([VIEW_CUSTOMER, 'details', 'alltime', 'Juma Otieno'])
    expect(f.sent.map((s) => s.code)).toEqual([MessageCode.MESSAGE_STORE_DATA_REQUEST, MessageCode.MESSAGE_STORE_DATA_REQUEST])
    expect(requestOf(f, 0)).toMatchObject({ keys: ['tickets'], filters: [12], existingKeys: [3, 8, 11, 12], startDate: '', endDate: '' })
    expect(requestOf(f, 1)).toMatchObject({ keys: ['customerDeposits'], filters: [12], existingKeys: [4] })
    page.setTab('deposits')
    page.setTab('details')
    page.setTab('tickets')
    expect(f.sent.slice(2).map((_, i) => requestOf(f, i + 2).keys)).toEqual([['customerDeposits'], ['tickets']])
    page.setPeriod('yesterday')
    expect([requestOf(f, 4), requestOf(f, 5)]).toMatchObject([
      { keys: ['tickets'], startDate: '2026-01-14 00:00:00', endDate: '2026-01-14 23:59:59' },
      { keys: ['customerDeposits'], startDate: '2026-01-14 00:00:00' },
    ])
    expect(page.cards.value).toMatchObject({ purchased: 540, paid: 500, credited: 40, deposits: 0, openingDebt: 300, net: -200 })
  })

  it('keeps an edit in progress through a change to another customer, and reloads it from their own record', async () => {
    const { f, page, cs } = setup()
    page.edit()
    cs.editForm.name = 'Juma O.'
    f.push({ k: 'customers', p: { 13: { id: 13, name: 'Other', phone: '0711000333', balance: -50 } } })
    await nextTick()
    expect([cs.editForm.name, cs.editing]).toEqual(['Juma O.', true])
    f.push({ k: 'customers', p: { 12: { id: 12, name: 'Juma Otieno', phone: '0711000222', balance: -900, debt: 300 } } })
    await nextTick()
    expect([cs.editForm.name, cs.editForm.balance, cs.selectedUser?.balance]).toEqual(['Juma Otieno', -900, -900])
    cs.editForm.phone = '0799'
    page.cancelEdit()
    expect([cs.editForm.phone, cs.editing]).toEqual(['0711000222', false])
  })

  it('saves the details; a failed save stays in editing with the form kept, a taken one ends it', () => {
    const { f, page, cs } = setup()
    page.edit()
    cs.editForm.address = 'Kimathi St'
    page.save()
    expect(f.sent.at(-1)).toMatchObject({ code: 2013, json: { customer: { id: 12, address: 'Kimathi St' } } })
    expect(cs.saving).toBe(true)
    f.fail('Network down')
    expect([cs.saving, cs.editing, cs.editForm.address]).toEqual([false, true, 'Kimathi St'])
    page.save()
    f.reply()
    expect(cs.editing).toBe(false)
    expect(f.toasts).toEqual(['error:Update Customer Error:Network down', 'success:Update Customer:Customer updated successfully!'])
  })

  it('adds a deposit with the first method chosen; the form stays open after a failure and closes after a success', () => {
    const { f, page } = setup()
    page.openDepositForm()
    expect(page.local.depositForm).toEqual({ amount: 0, method: 1, notes: '' })
    expect(page.addDeposit()).toBe(0)
    Object.assign(page.local.depositForm, { amount: 250, method: 2, notes: 'Paid at the counter' })
    page.addDeposit()
    expect(f.sent.at(-1)).toMatchObject({ code: 2014, json: { cid: 12, amount: 250, method: 2, notes: 'Paid at the counter' } })
    expect(page.addDeposit()).toBe(0)
    f.fail('The payment method is not one of this business.')
    expect([page.local.depositFormOpen, page.local.addingDeposit, page.local.depositForm.amount]).toEqual([true, false, 250])
    page.addDeposit()
    f.reply()
    expect([page.local.depositFormOpen, page.local.depositForm]).toEqual([false, { amount: 0, method: 1, notes: '' }])
    expect(f.toasts.at(-1)).toBe('success:Deposit Added:Successfully added deposit of Ksh250.00')
  })

  it('totals the customer\'s deposits that stand and their tickets, to the cent', () => {
    const { f, page } = setup()
    const deposit = (id: number, amount: number, deleted = false) => Object.assign(new CustomerDeposit(), { id, cid: 12, amount, method: 1, deleted, created: '2026-01-05 10:00:00' })
    for (const d of [deposit(6, 19.99), deposit(7, 0.29), deposit(9, 500, true)]) f.store.customerDeposits.set(d.id, d)
    f.store.tickets.set(14, Object.assign(new PosTicket(), { id: 14, cid: 12, total: 19.99, created: '2026-01-15 10:00:00', details: details() }))
    // 1,000 + 19.99 + 0.29, the deleted 500 left out; 500 × 3 + 40 + 19.99
    expect([page.depositsTotal.value, page.ticketsTotal.value]).toEqual([1020.28, 1559.99])
  })

  it('refuses to open a ticket it cannot read', () => {
    const { f, page, cs } = setup()
    page.openTicket(f.store.tickets.get(12)!)
    expect([cs.viewMode, f.toasts]).toEqual([VIEW_CUSTOMER, ['error:Ticket Error:Failed to decode ticket details']])
  })

  it('shows an open ticket with the deposits\' share among its payments, and prints it due in 30 days', () => {
    const { f, page, cs } = setup()
    // The deposit of 1,000 less the debt of 300 covers ticket 3 in full and 200 of ticket 8.
    page.openTicket(f.store.tickets.get(8)!)
    expect(cs.viewMode).toBe(VIEW_TICKET)
    const shown = page.ticketShown.value!
    expect([shown.row.payments, shown.balance]).toEqual([[{ method: -1, amount: 200 }], { totalPaid: 200, balance: 300, short: true }])
    expect(shown.lines.map((l) => [l.name, l.unit])).toEqual([['Rice', 'pcs'], ['Product #9', 'kg']])
    page.printInvoice()
    expect(f.printed[0]).toMatchObject({ name: 'invoice', filename: 'INV-8.pdf' })
    expect(f.printed[0].data).toMatchObject({
      invoiceNumber: 'INV-8', date: '2026-01-15', validThrough: '2026-02-14', clientName: 'Juma Otieno', clientAddress: 'Moi Ave', clientPhone: '0711000222',
      paymentTerms: 'Payment due within 30 days.', items: [{ id: '1', description: 'Rice', quantity: 2, unit: 'pcs', amount: 300 }, { id: '2', description: 'Product #9' }],
    })
    expect(f.toasts).toEqual(['success:Invoice Queued:Invoice is being generated.'])
    page.closeTicket()
    expect(cs.viewMode).toBe(VIEW_CUSTOMER)
  })

  it('prints a settled ticket as paid, valid a year from its date, with its subtotal before tax and discount', () => {
    const { f, page } = setup()
    page.openTicket(f.store.tickets.get(11)!)
    expect(page.ticketShown.value!.row.given).toBe(0)
    page.printInvoice()
    expect(f.printed[0].data).toMatchObject({ validThrough: '2027-01-14', notes: 'Thank you for your business. PAID IN FULL.', paymentTerms: 'PAID', subtotal: 500 })
    page.closeTicket()
    page.openTicket(f.store.tickets.get(3)!)
    page.printInvoice()
    expect(f.printed[1].data).toMatchObject({ subtotal: 490, tax: 20, total: 500 })
  })

  it('on entering again shows the list when the customer is gone, or when a ticket view has lost its ticket', () => {
    const { f, page, cs } = setup()
    page.enter()
    expect(cs.viewMode).toBe(VIEW_CUSTOMER)
    f.store.customers.delete(12)
    page.enter()
    expect([cs.viewMode, cs.selectedUser]).toEqual([VIEW_LIST, null])
    cs.viewMode = VIEW_TICKET
    page.enter()
    expect(cs.viewMode).toBe(VIEW_LIST)
  })
})
