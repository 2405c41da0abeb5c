// The tickets pages against a point-of-sale store on a recording connection:
// the day's sessions and the first ticket opened, refusals shown as the
// page's notices, saving (and never saving an unreadable ticket), the
// combined bill and keeping goods.
import { describe, expect, it } from 'vitest'
import { nextTick } from 'vue'
import { bytesToBase64 } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { PaymentProvider } from '../../foundation/records/index'
import { TicketDetails, TicketItem } from '../core/records/index'
import { posFixture } from '../../testing/pos/posFixture'
import { createTicketsPage, FIRST_OPEN_MS, QUANTITY_MS, type Notice } from './ticketsPage'
import { UNREADABLE_ITEMS } from './ticketEditor'

const DAY = '2026-01-15'

function details(items: [number, number, number][], payments: [number, number][] = []): string {
  const d = new TicketDetails()
  for (const [id, quantity, unit] of items) d.items.set(id, Object.assign(new TicketItem(), { id, quantity, unit, total: quantity * unit }))
  for (const [id, amount] of payments) d.payments.set(id, amount)
  return bytesToBase64(d.toBytes())
}

function setup(phone = false) {
  const f = posFixture({ now: new Date(2026, 0, 15, 12, 0) })
  f.store.paybillProviders = [2]
  const notices: Notice[] = []
  const timers: { fn: () => void; ms: number }[] = []
  const providers = new Map([
    [1, Object.assign(new PaymentProvider(), { id: 1, category: 1, name: 'Cash' })],
    [2, Object.assign(new PaymentProvider(), { id: 2, category: 7, name: 'Till' })],
  ])
  const page = createTicketsPage(f.store, {
    user: () => ({ id: 2, isAdmin: true }),
    users: () => new Map(),
    providers: () => providers,
    notice: (n) => void notices.push(n),
    setTimeout: (fn, ms) => timers.push({ fn, ms }),
    phone,
  })
  f.push(
    { k: 'sessions', p: { '4': { id: 4, status: 1, started: '2026-01-14 06:00:00' }, '5': { id: 5, status: 0, started: `${DAY} 06:00:00` } } },
    { k: 'products', p: { '101': { id: 101, name: 'Milk', quantity: 1, sell: 65, baseunit: 'pcs', enabled: true } } },
    {
      k: 'tickets',
      p: {
        '20': { id: 20, session: 5, uid: 3, cid: 1, total: 325, created: `${DAY} 09:00:00`, details: details([[101, 5, 65]], [[1, 325]]) },
        '21': { id: 21, session: 5, uid: 2, cid: 7, total: 130, created: `${DAY} 10:00:00`, details: details([[101, 2, 65]], [[1, 100]]) },
        '22': { id: 22, session: 5, uid: 2, cid: 7, total: 10, created: `${DAY} 10:30:00`, details: 'AAEC' },
      },
    },
  )
  const fire = () => timers.splice(0).forEach((t) => t.fn())
  return { f, page, notices, timers, fire }
}

const codes = (f: ReturnType<typeof posFixture>) => f.sent.map((s) => s.code)

describe('opening the tickets page', () => {
  it('fetches the day\'s sessions and the holds, picks the newest session and, on the desktop, opens its first ticket 50 ms later', async () => {
    const { f, page, timers, fire } = setup()
    page.mount()
    await nextTick()
    expect(codes(f)).toEqual([MessageCode.MESSAGE_STORE_DATA_REQUEST, MessageCode.MESSAGE_STORE_DATA_REQUEST])
    expect(f.sent[0].json.request).toMatchObject({ keys: ['sessions'], startDate: `${DAY} 00:00:00`, endDate: `${DAY} 23:59:59` })
    expect(f.store.ticketsEditor.selectedSessionId).toBe(5)
    expect(page.listed.value.map((t) => t.id)).toEqual([22, 21, 20])
    expect(timers.map((t) => t.ms)).toEqual([FIRST_OPEN_MS])
    fire()
    expect(f.store.ticketsEditor.selectedTicketId).toBe(22)
    page.unmount()
  })

  it('opens nothing by itself on the phone, and a tap shows the ticket', async () => {
    const { f, page, timers } = setup(true)
    page.mount()
    await nextTick()
    expect(timers).toEqual([])
    page.open(f.store.tickets.get(21)!)
    expect(page.state.view).toBe('edit')
    expect(f.store.ticketsEditor.editingTicket?.id).toBe(21)
    page.unmount()
  })
})

describe('changing a ticket', () => {
  it('shows refusals as "Quantity" notices and keeps a failed save\'s changes', () => {
    const { f, page, notices } = setup()
    page.open(f.store.tickets.get(20)!)
    expect(page.add(101, 2)).toBe(false)
    expect(notices.at(-1)).toEqual({ type: 'error', title: 'Quantity', message: 'Only 1 pcs available in stock.', ms: QUANTITY_MS })
    expect(page.minus(101, 3)).toBe(true)
    expect(page.add(101, 2)).toBe(true)
    expect(f.store.ticketsEditor.editingTicket!.total).toBe(260)
    page.save()
    expect(codes(f).at(-1)).toBe(MessageCode.MESSAGE_POS_UPDATE_TICKET)
    f.fail('The ticket totals do not add up.')
    expect(f.store.ticketsEditor.editingTicket!.items.get(101)!.adjustments).toHaveLength(2)
    expect(f.toasts.at(-1)).toBe('error:Ticket Update Error:The ticket totals do not add up.')
  })

  it('sends the cash taken with the save and opens the ticket again from the synced one', () => {
    const { f, page } = setup()
    page.open(f.store.tickets.get(21)!)
    expect(page.due.value).toBe(30)
    page.takePayment(page.cashMethod.value!)
    expect(page.state.showTender).toBe(true)
    page.applyCash({ received: 50, applied: 30, change: 20 })
    page.save()
    expect(f.sent.at(-1)!.json.cashDrawer).toEqual({ credit: 5000, debit: 2000, note: 'Cash sale; received 50.00; change 20.00' })
    f.reply({ ticketId: 21 })
    expect(page.state.tally).toEqual({ creditCents: 0, debitCents: 0, tenders: 0 })
    expect(f.store.ticketsEditor.editingTicket!.payments.get(1)).toBe(100)
  })

  it('never saves over a ticket whose items could not be read', () => {
    const { f, page, notices } = setup()
    page.open(f.store.tickets.get(22)!)
    expect(notices.at(-1)?.message).toBe(UNREADABLE_ITEMS)
    const before = f.sent.length
    expect(page.save()).toBe(0)
    expect(f.sent.length).toBe(before)
    // Coming back to the page with that copy kept: still not saved over.
    page.state.unreadable = false
    page.mount()
    page.unmount()
    const mounted = f.sent.length
    expect(page.save()).toBe(0)
    expect(f.sent.length).toBe(mounted)
  })

  it('goes back to the list after a save on the phone', () => {
    const { f, page } = setup(true)
    page.open(f.store.tickets.get(21)!)
    page.save()
    f.reply({})
    expect([page.state.view, f.store.ticketsEditor.selectedTicketId]).toEqual(['list', null])
  })
})

describe('printing and keeping goods', () => {
  it('prints ticked tickets as one bill and clears the ticks', () => {
    const { f, page, notices } = setup()
    page.toggleTick(21)
    page.toggleTick(20)
    page.printCombined()
    expect(notices.at(-1)).toMatchObject({ title: 'Print', message: 'Printing 2 combined tickets', ms: 1000 })
    expect((f.sent.at(-1)!.json.combinedTicket as { ticketIds: number[] }).ticketIds).toEqual([21, 20])
    expect(f.store.ticketsEditor.selectedTickets).toEqual([])
  })

  it('refuses a walk-in ticket before any request, and keeps goods of a registered customer\'s', () => {
    const { f, page, notices } = setup()
    page.open(f.store.tickets.get(20)!)
    const before = f.sent.length
    page.keep()
    expect(notices.at(-1)).toEqual({ type: 'warning', title: 'Keep goods', message: 'Assign a registered customer to this ticket first', ms: 3200 })
    expect(f.sent.length).toBe(before)

    page.open(f.store.tickets.get(21)!)
    page.keep()
    expect(f.sent.at(-1)!.json.request).toMatchObject({ keys: ['customerHolds'] })
    f.reply({})
    expect(page.state.showKeep).toBe(true)
    page.submitKeep(new Map([[101, '3']]), '')
    expect(notices.at(-1)?.message).toBe('Only 2 can be kept for that product.')
    page.submitKeep(new Map([[101, '2']]), 'shelf')
    expect(f.sent.at(-1)!.json).toMatchObject({ ticket: 21, cid: 7, note: 'shelf', items: { '101': { id: 101, quantity: 2 } } })
    f.reply({})
    expect(page.state.showKeep).toBe(false)
    expect(notices.at(-1)).toEqual({ type: 'success', title: 'Kept for customer', message: '1 item moved to Customer Holds.', ms: 3200 })
  })
})
