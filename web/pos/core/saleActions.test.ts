// Selling at the till: the sale's request as the service reads it, how its
// reply is handled (toasts in order, receipts printed or not, the cashier
// reset), one sale at a time, quotes, ticket saves and reprints.
import { describe, expect, it } from 'vitest'
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { posFixture } from '../../testing/pos/posFixture'
import { PosProduct, PosTicket, TicketDetails, TicketItem } from './records/index'
import { newCashierState, type CartLine } from './state/cashier'
import type { EditingTicket } from './state/tickets'
import { buildCombinedTicket, decodeTicketDetails } from './ticketBuilding'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

const product = (id: number, sell: number) => Object.assign(new PosProduct(), { id, sell, name: `P${id}` })
const line = (id: number, quantity: number, unitPrice: number, unitType = 'pcs'): CartLine => ({
  product: product(id, unitPrice),
  quantity,
  displayQuantity: quantity,
  unitPrice,
  subtotal: quantity * unitPrice,
  unitType,
})

/** A till with 2 × 100 of product 7 and 0.5 kg at 50 of product 9, discount 20, tax 16. */
function fillCart(store: ReturnType<typeof posFixture>['store']) {
  const c = store.cashier
  c.cart.items = [line(7, 2, 100), line(9, 0.5, 50, 'kg')]
  c.cart.subtotal = 225
  c.cart.discount = 20
  c.cart.tax = 16
  c.cart.total = 221
  c.customerId = 12
  c.tableNumber = 'T4'
  c.payments = { 3: 200, 5: 0, 1: 21 }
}

/** The ticket of a sent sale, as the service decodes it. */
function sentTicket(message: SFSObject, key = 'ticket') {
  const ticket = new PosTicket().decode(message.getSFSObject(key)!)
  return { ticket, details: decodeTicketDetails(ticket) }
}

describe('a sale', () => {
  it('sends the cart as a ticket whose details the service can read back', () => {
    const f = posFixture()
    fillCart(f.store)
    f.store.API_SUBMIT_TICKET({ credit: 50_000, debit: 35_400, note: 'Cash sale; received 500.00; change 354.00' })
    expect(f.sent).toHaveLength(1)
    expect(f.sent[0].code).toBe(MessageCode.MESSAGE_POS_CREATE_TICKET)
    expect(f.sent[0].json.b).toBe(2)
    const { ticket, details } = sentTicket(f.sent[0].message)
    expect([ticket.id, ticket.cid, ticket.address, ticket.total, ticket.discount, ticket.tax, ticket.name, ticket.created]).toEqual([0, 12, 'T4', 221, 20, 16, '', ''])
    expect(details.failed).toBe(false)
    expect([...details.items.values()].map((i) => [i.id, i.quantity, i.unit, i.unittype, i.total, i.orig, i.baseQuantity, i.adjustments])).toEqual([
      [7, 2, 100, 'pcs', 200, 0, undefined, []],
      [9, 0.5, 50, 'kg', 25, 0, undefined, []],
    ])
    // a zero amount left after a payment reset is still sent
    expect(Object.fromEntries(details.payments)).toEqual({ 1: 21, 3: 200, 5: 0 })
    // the details map keys are the ids as decimal text
    const raw = SFSObject.newFromBinaryData(ticket.details)
    expect(raw.getSFSObject('items')!.getKeysArray()).toEqual(['7', '9'])
    expect(f.sent[0].json.cashDrawer).toEqual({ credit: 50_000, debit: 35_400, note: 'Cash sale; received 500.00; change 354.00' })
    expect(f.store.cashier.submittingTicket).toBe(true)
  })

  it.each([
    ['no cash tendered', null],
    ['received 0 and change 0', { credit: 0, debit: 0, note: 'Cash sale' }],
  ])('sends no "cashDrawer" with %s', (_name, entry) => {
    const f = posFixture()
    fillCart(f.store)
    f.store.API_SUBMIT_TICKET(entry)
    expect(f.sent[0].json).not.toHaveProperty('cashDrawer')
  })

  it('a second press while the sale is in flight sends nothing; after the reply the next sale goes', () => {
    const f = posFixture()
    fillCart(f.store)
    expect(f.store.API_SUBMIT_TICKET()).toBe(1)
    expect(f.store.API_SUBMIT_TICKET()).toBe(0)
    expect(f.store.API_CREATE_INVOICE()).toBe(0)
    expect(f.sent).toHaveLength(1)
    f.reply({})
    fillCart(f.store)
    f.store.API_SUBMIT_TICKET()
    expect(f.sent).toHaveLength(2)
  })

  it.each([
    {
      name: 'receipts and no agentPrinted: printed here',
      reply: { receipts: ['{"receiptNumber":"1"}', '{"receiptNumber":"2"}'] },
      printed: [['{"receiptNumber":"1"}', '{"receiptNumber":"2"}']],
      toasts: ['success:Ticket Created:Order submitted successfully!'],
    },
    {
      name: 'agentPrinted with receipts: the controller printed, nothing prints here',
      reply: { agentPrinted: true, receipts: ['{"receiptNumber":"1"}'] },
      printed: [],
      toasts: ['success:Ticket Created:Order submitted successfully!'],
    },
    {
      name: 'agentPrinted false with receipts: printed here',
      reply: { agentPrinted: false, receipts: ['{}'] },
      printed: [['{}']],
      toasts: ['success:Ticket Created:Order submitted successfully!'],
    },
    { name: 'neither agentPrinted nor receipts: nothing prints', reply: {}, printed: [], toasts: ['success:Ticket Created:Order submitted successfully!'] },
    {
      name: 'agentError and drawerError: their toasts follow "Ticket Created", in that order',
      reply: { agentError: 'Controller offline', drawerError: 'Drawer jammed', receipts: ['{}'] },
      printed: [['{}']],
      toasts: ['success:Ticket Created:Order submitted successfully!', 'error:Receipt Print:Controller offline', 'error:Cash Drawer:Drawer jammed'],
    },
  ])('reply with $name; the cashier is reset and done gets the reply', ({ reply, printed, toasts }) => {
    const f = posFixture()
    fillCart(f.store)
    f.store.cashier.productsViewMode = 'list'
    const done: SFSObject[] = []
    f.store.API_SUBMIT_TICKET(null, (r) => done.push(r))
    f.reply(reply)
    expect(f.receipts).toEqual(printed)
    expect(f.toasts).toEqual(toasts)
    expect(f.store.cashier).toEqual(newCashierState())
    expect(done).toHaveLength(1)
    expect(done[0].getBool('agentPrinted') ?? false).toBe(reply.agentPrinted ?? false)
  })

  it('a refused sale keeps the cart and payments and clears the busy flag', () => {
    const f = posFixture()
    fillCart(f.store)
    f.store.API_SUBMIT_TICKET()
    f.fail('The ticket totals do not add up.')
    expect(f.toasts).toEqual(['error:Ticket Error:The ticket totals do not add up.'])
    expect(f.store.cashier.submittingTicket).toBe(false)
    expect(f.store.cashier.cart.items).toHaveLength(2)
    expect(f.store.cashier.payments).toEqual({ 1: 21, 3: 200, 5: 0 })
  })

  it('a sale that cannot leave the client fails at once, so the till is not stuck busy', () => {
    const f = posFixture({ connected: false })
    fillCart(f.store)
    expect(f.store.API_SUBMIT_TICKET()).toBe(0)
    expect(f.store.cashier.submittingTicket).toBe(false)
    expect(f.toasts).toEqual([`error:Ticket Error:${NOT_CONNECTED}`])
  })

  it('prints through the real path: on a phone with a printer every copy goes to the plug-in, and done still runs', async () => {
    const sends: string[] = []
    const f = posFixture({
      deviceType: 1,
      stored: { localPrinter_2: 'BT-58' },
      receiptHost: { sendToPrinter: async (o) => void sends.push(o.printer) },
    })
    f.store.processMessage(MessageCode.MESSAGE_INIT_ADMIN, new SFSObject())
    fillCart(f.store)
    let done = 0
    f.store.API_SUBMIT_TICKET(null, () => done++)
    f.reply({ receipts: ['{"receiptNumber":"1"}', 'not json', '{"receiptNumber":"3"}'] })
    expect(done).toBe(1)
    await new Promise((r) => setTimeout(r, 0))
    expect(sends).toEqual(['BT-58'])
  })
})

describe('a quote', () => {
  it('sends the cart with empty payments, then resets the cashier; a failure keeps it', () => {
    const f = posFixture()
    fillCart(f.store)
    f.store.API_CREATE_INVOICE()
    expect(f.sent[0].code).toBe(MessageCode.MESSAGE_POS_CREATE_INVOICE)
    const { ticket, details } = sentTicket(f.sent[0].message, 'invoice')
    expect(ticket.total).toBe(221)
    expect(details.items.size).toBe(2)
    expect(details.payments.size).toBe(0)
    f.fail('No session')
    expect(f.store.cashier.cart.items).toHaveLength(2)
    expect(f.store.cashier.submittingTicket).toBe(false)
    f.store.API_CREATE_INVOICE()
    f.reply({})
    expect(f.store.cashier).toEqual(newCashierState())
    expect(f.toasts).toEqual(['error:Invoice Error:No session', 'success:Invoice Created:Invoice saved successfully!'])
  })
})

function editingCopy(): EditingTicket {
  const item = Object.assign(new TicketItem(), {
    id: 7,
    quantity: 3,
    baseQuantity: 2,
    unit: 100,
    orig: 90,
    total: 300,
    adjustments: [{ type: '+' as const, quantity: 1, at: '2026-01-15T09:00:00Z', by: 4, _pending: true }],
    displayQuantity: 3,
  })
  return { id: 55, name: 'kept', cid: 12, address: 'T4', status: 0, total: 300, discount: 0, tax: 0, created: '2026-01-15 08:00:00', items: new Map([[7, item]]), payments: new Map([[3, 100]]) }
}

describe('saving an edited ticket', () => {
  it('sends the working copy with base quantities, adjustments and original prices, and no display quantity', () => {
    const f = posFixture()
    f.store.API_UPDATE_TICKET(55, editingCopy(), { credit: 10_000, debit: 0, note: 'Cash' })
    expect(f.sent[0].code).toBe(MessageCode.MESSAGE_POS_UPDATE_TICKET)
    const { ticket, details } = sentTicket(f.sent[0].message)
    expect([ticket.id, ticket.cid, ticket.address, ticket.created, ticket.name]).toEqual([55, 12, 'T4', '2026-01-15 08:00:00', ''])
    const item = details.items.get(7)!
    expect([item.quantity, item.baseQuantity, item.orig, item.adjustments]).toEqual([3, 2, 90, [{ type: '+', quantity: 1, at: '2026-01-15T09:00:00Z', by: 4 }]])
    const rawItem = SFSObject.newFromBinaryData(ticket.details).getSFSObject('items')!.getSFSObject('7')!
    expect(rawItem.getKeysArray()).toEqual(['id', 'quantity', 'baseQuantity', 'adjustments', 'orig', 'unit', 'unittype', 'total'])
    expect(f.sent[0].json.cashDrawer).toEqual({ credit: 10_000, debit: 0, note: 'Cash' })
    expect(f.store.ticketsEditor.savingTicket).toBe(true)
    // a second save while the first is in flight would record the cash twice
    expect(f.store.API_UPDATE_TICKET(55, editingCopy())).toBe(0)
  })

  it('reports the save, then drawer, receipt and controller errors in that order, and prints unless the controller did', () => {
    const f = posFixture()
    let done = 0
    f.store.API_UPDATE_TICKET(55, editingCopy(), null, () => done++)
    f.reply({ drawerError: 'D', receiptError: 'R', agentError: 'A', receipts: ['{}'] })
    expect(f.toasts).toEqual(['success:Ticket Updated:Ticket updated successfully!', 'error:Cash Drawer:D', 'error:Receipt Print:R', 'error:Receipt Print:A'])
    expect(f.receipts).toEqual([['{}']])
    expect([done, f.store.ticketsEditor.savingTicket]).toEqual([1, false])
    f.store.API_UPDATE_TICKET(55, editingCopy())
    f.reply({ agentPrinted: true, receipts: ['{}'] })
    expect(f.receipts).toHaveLength(1)
  })
})

function heldTicket(id: number, items: [number, number, number, number][], total: number, extra: Partial<PosTicket> = {}) {
  const d = new TicketDetails()
  for (const [pid, quantity, unit, lineTotal] of items) d.items.set(pid, Object.assign(new TicketItem(), { id: pid, quantity, unit, total: lineTotal, unittype: pid === 9 ? '' : 'pcs' }))
  return Object.assign(new PosTicket(), { id, total, discount: 1, tax: 2, cid: 12, address: 'T4', created: `2026-01-15 0${id % 10}:00:00`, details: d.toBytes(), ...extra })
}

describe('reprints', () => {
  it.each([
    { name: 'receipts printed here', reply: { receipts: ['{}'] }, printed: 1, toast: 'success:Ticket Reprint:Ticket reprinted successfully!' },
    { name: 'agentPrinted: nothing printed here', reply: { agentPrinted: true, receipts: ['{}'] }, printed: 0, toast: 'success:Ticket Reprint:Ticket reprinted successfully!' },
    { name: 'agentError: shown instead of the success', reply: { agentError: 'Printer offline' }, printed: 0, toast: 'error:Ticket Reprint:Printer offline' },
  ])('a single reprint: $name', ({ reply, printed, toast }) => {
    const f = posFixture()
    f.store.API_REPRINT_TICKET(41)
    expect([f.sent[0].code, f.sent[0].json]).toEqual([MessageCode.MESSAGE_POS_REPRINT_RECEIPT, { ticketId: 41, b: 2 }])
    f.reply(reply)
    expect(f.receipts).toHaveLength(printed)
    expect(f.toasts).toEqual([toast])
  })

  it('a combined bill merges items by product with the first price and sums totals; its receipts print like a single reprint\'s', () => {
    const f = posFixture()
    f.store.tickets.set(41, heldTicket(41, [[7, 2, 100, 200], [9, 1, 50, 50]], 250))
    f.store.tickets.set(42, heldTicket(42, [[7, 1, 120, 120]], 120, { name: 'second', address: 'other' }))
    f.store.API_REPRINT_COMBINED_TICKETS([41, 99, 42])
    const sent = f.sent[0].json.combinedTicket as Record<string, unknown>
    expect(sent).toEqual({
      ticketId: 41,
      name: '',
      address: 'T4',
      cid: 12,
      total: 370,
      discount: 2,
      tax: 4,
      created: '2026-01-15 01:00:00',
      items: [
        { id: 7, quantity: 3, unit: 100, total: 320, unittype: 'pcs' },
        { id: 9, quantity: 1, unit: 50, total: 50, unittype: 'pcs' },
      ],
      ticketIds: [41, 99, 42],
    })
    f.reply({ receipts: ['{}'] })
    expect(f.receipts).toEqual([['{}']])
    expect(f.toasts).toEqual(['success:Combined Receipt:Combined receipt for 3 tickets printed successfully!'])
    f.store.API_REPRINT_COMBINED_TICKETS([41])
    f.reply({ agentError: 'No controller', receipts: ['{}'], agentPrinted: true })
    expect(f.receipts).toHaveLength(1)
    expect(f.toasts.at(-1)).toBe('error:Combined Receipt:No controller')
  })

  it('a combined bill of nothing sends nothing; one whose first ticket is not held says so', () => {
    const f = posFixture()
    expect(f.store.API_REPRINT_COMBINED_TICKETS([])).toBe(0)
    expect(f.toasts).toEqual([])
    expect(f.store.API_REPRINT_COMBINED_TICKETS([5, 6])).toBe(0)
    expect(f.toasts).toEqual(['error:Combined Print:First ticket not found'])
    expect(f.sent).toHaveLength(0)
    expect(buildCombinedTicket([5], new Map())).toBeNull()
  })
})

describe('reading ticket details', () => {
  const bytesOf = (o: SFSObject) => o.toBinary()
  const withItems = (items: SFSObject | string, payments?: SFSObject) => {
    const o = new SFSObject()
    if (typeof items === 'string') o.putUtfString('items', items)
    else o.putSFSObject('items', items)
    if (payments) o.putSFSObject('payments', payments)
    return bytesOf(o)
  }
  const item = (id: number) => Object.assign(new TicketItem(), { id, quantity: 1, unit: 5, total: 5 }).encode()
  const objectOf = (entries: [string, SFSObject | number | string][]) => {
    const o = new SFSObject()
    for (const [k, v] of entries) {
      if (v instanceof SFSObject) o.putSFSObject(k, v)
      else if (typeof v === 'number') o.putDouble(k, v)
      else o.putUtfString(k, v)
    }
    return o
  }

  it.each([
    { name: 'no bytes: an empty ticket, not a failure', bytes: new Uint8Array(0), items: [], payments: [], failed: false },
    { name: 'empty maps', bytes: withItems(new SFSObject(), new SFSObject()), items: [], payments: [], failed: false },
    { name: 'items under their own ids, payments by provider', bytes: withItems(objectOf([['1', item(7)]]), objectOf([['3', 12.5]])), items: [7], payments: [[3, 12.5]], failed: false },
    { name: 'bytes that are not a typed object', bytes: Uint8Array.from([1, 2, 3, 4]), items: [], payments: [], failed: true },
    { name: 'items that are not an object', bytes: withItems('x'), items: [], payments: [], failed: true },
    { name: 'an item that is not an object', bytes: withItems(objectOf([['7', 'x'], ['8', item(8)]])), items: [], payments: [], failed: true },
    { name: 'a payment key that is not an id', bytes: withItems(objectOf([['7', item(7)]]), objectOf([['cash', 5]])), items: [], payments: [], failed: true },
    { name: 'a payment that is not a number', bytes: withItems(objectOf([['7', item(7)]]), objectOf([['3', 'five']])), items: [], payments: [], failed: true },
  ])('$name', ({ bytes, items, payments, failed }) => {
    const f = posFixture()
    const d = f.store.DECODE_TICKET_DETAILS(Object.assign(new PosTicket(), { details: bytes }))
    expect([[...d.items.keys()], [...d.payments], d.failed]).toEqual([items, payments, failed])
  })
})
