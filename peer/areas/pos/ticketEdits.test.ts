// Changing sold tickets (2004), sellers' reprints (2012) and goods kept for
// customers (2032, 2033) in the stand-in, with the requests built by the
// web client's own ticket editor.
import { describe, expect, it } from 'vitest'
import { SFSObject, sfsToJson } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { CustomerHold, HoldMovement, PosProduct, PosTicket, TicketDetails, TicketItem } from '../../../web/pos/core/records/index'
import { buildEditedTicket } from '../../../web/pos/core/ticketBuilding'
import type { EditingTicket } from '../../../web/pos/core/state/tickets'
import type { ReceiptData } from '../../../web/pos/core/receipts/receiptData'
import { addAdjustment } from '../../../web/pos/core/adjustments'
import { addToItem, minusFromItem, openWorkingCopy, recomputeTotal, setItemPrice } from '../../../web/pos/kiosk/ticketEditor'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { posOf } from './index'
import { BAD_SALE_TIME, ITEM_DROPPED, NOT_YOUR_TICKET, RETURNED_TOO_MUCH, SAVED_HISTORY_CHANGED, STOCK_SHORT } from './ticketEdits'
import { BAD_RELEASE, HOLD_NOT_OPEN, KEEP_TOO_MUCH, NOT_REGISTERED_CUSTOMER } from './holds'
import { TOTALS_OFF, UNKNOWN_METHOD } from './sales'

const stand = peerPerTest()
const SHOP = 2
const MILK = 101 // 65, 48 in stock
const SUGAR = 301 // 180 a kg
const YOGHURT = 103 // 70, 3 in stock
const CASH = 1
const MANAGER = 2
const CASHIER = 3
const CUSTOMER = 5

async function shop(): Promise<Peer> {
  return stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
}

const reply = (frames: Json[]) => frames[frames.length - 1]
const updatesOf = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined).flatMap((p) => p.updates as Json[])

function held<R extends { decode(o: SFSObject): R }>(peer: Peer, name: string, key: number | string, make: () => R): R {
  const col = peer.company.collectionsOf(SHOP).get(name)
  const record = col?.kind === 'records' ? col.records.get(String(key)) : undefined
  if (!record) throw new Error(`${name} ${key} not held`)
  return make().decode(record)
}

/** A sale by the cashier for the customer: 2 milk and 1.5 kg sugar, 400 paid in cash. */
async function soldByCashier(peer: Peer): Promise<PosTicket> {
  const c = await stand.signedIn(peer, CASHIER)
  const d = new TicketDetails()
  d.items.set(MILK, Object.assign(new TicketItem(), { id: MILK, quantity: 2, unit: 65, unittype: 'pcs', total: 130 }))
  d.items.set(SUGAR, Object.assign(new TicketItem(), { id: SUGAR, quantity: 1.5, unit: 180, unittype: 'kg', total: 270 }))
  d.payments.set(CASH, 400)
  const t = Object.assign(new PosTicket(), { cid: CUSTOMER, total: 400, details: d.toBytes() })
  const r = reply(await c.request({ c: MessageCode.MESSAGE_POS_CREATE_TICKET, b: SHOP, ticket: sfsToJson(t.encode()) }))
  return held(peer, 'tickets', r.ticketId as number, () => new PosTicket())
}

const update = (copy: EditingTicket, extra: Json = {}) => ({ c: MessageCode.MESSAGE_POS_UPDATE_TICKET, b: SHOP, ticket: sfsToJson(buildEditedTicket(copy.id, copy).encode()), ...extra })
const product = (peer: Peer, id: number) => held(peer, 'products', id, () => new PosProduct())

describe('changing a sold ticket (2004)', () => {
  it('keeps the saved history, stamps the new changes, moves stock by them alone and prints this save\'s updates', async () => {
    const peer = await shop()
    const sold = await soldByCashier(peer)
    const milkBefore = product(peer, MILK).quantity
    const c = await stand.signedIn(peer, MANAGER)

    const first = openWorkingCopy(sold).copy
    expect(addToItem(first, MILK, 1, product(peer, MILK), 0)).toBeNull()
    const frames = await c.request(update(first, { cashDrawer: { credit: 10000, debit: 3500, note: 'Cash sale; received 100.00; change 35.00' } }))
    // Not paid for the added milk yet: the cash drawer entry is kept, the ticket now part paid.
    const r = reply(frames)
    expect(r.status).not.toBe(false)
    // The customer owes the added milk.
    expect(new Set(updatesOf(frames).map((u) => u.k))).toEqual(new Set(['tickets', 'customers', 'products', 'sessions', 'stocksheets']))
    const once = held(peer, 'tickets', sold.id, () => new PosTicket())
    const milk = TicketDetails.fromBytes(once.details).items.get(MILK)!
    expect(milk).toMatchObject({ quantity: 3, baseQuantity: 2, total: 195 })
    expect(milk.adjustments).toEqual([{ type: '+', quantity: 1, at: expect.any(String), by: MANAGER }])
    expect([once.total, once.status, once.uid]).toEqual([465, 0, CASHIER])
    expect(product(peer, MILK).quantity).toBe(milkBefore - 1)
    expect(posOf(peer.company)!.drawer.get(once.session)!.at(-1)).toMatchObject({ credit: 10000, debit: 3500, uid: MANAGER })

    // A second save: the first change comes back as it was; only the return is new.
    const second = openWorkingCopy(once).copy
    expect(minusFromItem(second, SUGAR, 0.5, product(peer, SUGAR), 0)).toBeNull()
    setItemPrice(second, MILK, 60)
    second.address = 'T4'
    second.payments.set(CASH, 480)
    const r2 = reply(await c.request(update(second)))
    const twice = held(peer, 'tickets', sold.id, () => new PosTicket())
    const items = TicketDetails.fromBytes(twice.details).items
    expect(items.get(MILK)!.adjustments).toEqual(milk.adjustments)
    expect(items.get(SUGAR)).toMatchObject({ quantity: 1, baseQuantity: 1.5, total: 180 })
    expect([twice.total, twice.status, twice.address]).toEqual([360, 1, 'T4'])
    expect(product(peer, MILK).quantity).toBe(milkBefore - 1)
    const receipt = JSON.parse((r2.receipts as string[])[0]) as ReceiptData
    expect(receipt.adjustmentLines).toEqual([{ type: '-', name: 'Sugar', quantity: 0.5, unitPrice: 180, totalPrice: 90 }])
  })

  it.each<[string, (copy: EditingTicket, peer: Peer) => void, string]>([
    ['a saved change altered', (copy) => (copy.items.get(MILK)!.adjustments[0].quantity = 2), SAVED_HISTORY_CHANGED],
    ['a saved change dropped', (copy) => copy.items.get(MILK)!.adjustments.splice(0, 1), SAVED_HISTORY_CHANGED],
    ['an item taken off', (copy) => copy.items.delete(SUGAR), ITEM_DROPPED],
    ['more added than the stock', (copy) => {
      addAdjustment(copy.items.get(MILK)!, '+', 500)
      recomputeTotal(copy)
    }, STOCK_SHORT],
    ['more returned than on the ticket', (copy) => copy.items.get(SUGAR)!.adjustments.push({ type: '-', quantity: 9 }), RETURNED_TOO_MUCH],
    ['totals that do not add up', (copy) => (copy.total = 1), TOTALS_OFF],
    ['a payment by an unknown method', (copy) => copy.payments.set(77, 1), UNKNOWN_METHOD],
    ['a sale time that is not one', (copy) => (copy.created = '15/01/2026'), BAD_SALE_TIME],
  ])('refuses %s', async (_name, spoil, error) => {
    const peer = await shop()
    const sold = await soldByCashier(peer)
    const c = await stand.signedIn(peer, MANAGER)
    const copy = openWorkingCopy(sold).copy
    addToItem(copy, MILK, 1, product(peer, MILK), 0)
    reply(await c.request(update(copy)))
    const saved = held(peer, 'tickets', sold.id, () => new PosTicket())
    const again = openWorkingCopy(saved).copy
    spoil(again, peer)
    expect(reply(await c.request(update(again)))).toMatchObject({ status: false, error })
    expect(held(peer, 'tickets', sold.id, () => new PosTicket()).details).toEqual(saved.details)
  })

  it('lets a seller who is not an administrator change and reprint only their own tickets', async () => {
    const peer = await shop()
    const own = await soldByCashier(peer)
    const tickets = peer.company.collectionsOf(SHOP).get('tickets') as { records: Map<string, SFSObject> }
    const other = [...tickets.records.values()].map((o) => new PosTicket().decode(o)).find((t) => t.uid === MANAGER && t.session > 0)!
    const cashier = await stand.signedIn(peer, CASHIER)
    expect(reply(await cashier.request(update(openWorkingCopy(other).copy)))).toMatchObject({ status: false, error: NOT_YOUR_TICKET })
    expect(reply(await cashier.request({ c: MessageCode.MESSAGE_POS_REPRINT_RECEIPT, b: SHOP, ticketId: other.id }))).toMatchObject({ status: false, error: NOT_YOUR_TICKET })
    const combined = { c: MessageCode.MESSAGE_POS_REPRINT_RECEIPT, b: SHOP, combinedTicket: { ticketId: own.id, ticketIds: [own.id, other.id] } }
    expect(reply(await cashier.request(combined))).toMatchObject({ status: false, error: NOT_YOUR_TICKET })
    expect(reply(await cashier.request(update(openWorkingCopy(own).copy))).status).not.toBe(false)
    const manager = await stand.signedIn(peer, MANAGER)
    expect(reply(await manager.request(combined)).receipts).toHaveLength(1)
  })
})

describe('goods kept for customers (2032, 2033)', () => {
  const keep = (ticket: number, cid: number, items: [number, number][]) => ({
    c: MessageCode.MESSAGE_POS_CREATE_CUSTOMER_HOLD,
    b: SHOP,
    ticket,
    cid,
    note: 'behind the counter',
    items: Object.fromEntries(items.map(([id, quantity]) => [String(id), { id, quantity }])),
  })
  const release = (hold: number, quantity: number) => ({ c: MessageCode.MESSAGE_POS_RELEASE_CUSTOMER_HOLD, b: SHOP, hold, quantity, session: 0, note: '' })

  it('keeps paid goods of the ticket for its customer, then hands them over in parts, moving no stock', async () => {
    const peer = await shop()
    const sold = await soldByCashier(peer)
    const stock = product(peer, SUGAR).quantity
    const c = await stand.signedIn(peer, MANAGER)
    expect(reply(await c.request(keep(sold.id, 1, [[SUGAR, 1]])))).toMatchObject({ status: false, error: NOT_REGISTERED_CUSTOMER })
    expect(reply(await c.request(keep(sold.id, CUSTOMER, [[SUGAR, 1.6]])))).toMatchObject({ status: false, error: KEEP_TOO_MUCH })

    const frames = await c.request(keep(sold.id, CUSTOMER, [[SUGAR, 1], [MILK, 0]]))
    expect(updatesOf(frames).map((u) => u.k)).toEqual(['customerHolds', 'customerHoldMovements'])
    const [holdId] = reply(frames).holds as number[]
    expect(held(peer, 'customerHolds', holdId, () => new CustomerHold())).toMatchObject({ cid: CUSTOMER, ticket: sold.id, product: SUGAR, quantity: 1, remaining: 1, status: 0, uid: MANAGER })
    // Only 0.5 kg is left to keep on that line.
    expect(reply(await c.request(keep(sold.id, CUSTOMER, [[SUGAR, 0.6]])))).toMatchObject({ status: false, error: KEEP_TOO_MUCH })

    expect(reply(await c.request(release(holdId, 1.1)))).toMatchObject({ status: false, error: BAD_RELEASE })
    expect(reply(await c.request(release(holdId, 0.4))).remaining).toBe(0.6)
    expect(reply(await c.request(release(holdId, 0.6))).remaining).toBe(0)
    expect(held(peer, 'customerHolds', holdId, () => new CustomerHold()).status).toBe(1)
    expect(reply(await c.request(release(holdId, 0.1)))).toMatchObject({ status: false, error: HOLD_NOT_OPEN })
    const moves = [...(peer.company.collectionsOf(SHOP).get('customerHoldMovements') as { records: Map<string, SFSObject> }).records.values()]
      .map((o) => new HoldMovement().decode(o))
      .filter((m) => m.hold === holdId)
      .map((m) => [m.action, m.quantity])
    expect(moves).toEqual([['open', 1], ['release', -0.4], ['release', -0.6]])
    expect(product(peer, SUGAR).quantity).toBe(stock)
  })

  it('seeds holds of every status with their movements, and tickets with saved changes; range requests find them', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const range = (keys: string[], filters: number[]) => ({
      c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
      b: SHOP,
      request: { dataReady: false, dataError: '', keys, searchFields: [], filters, existingKeys: [], lastId: 0, pageSize: 0, startDate: '', endDate: '' },
    })
    const holds = Object.values<Json>(updatesOf(await c.request(range(['customerHolds'], [0])))[0].p)
    expect(new Set(holds.map((h) => h.status))).toEqual(new Set([0, 1, 2]))
    const voided = holds.find((h) => h.status === 2)!
    const moves = Object.values<Json>(updatesOf(await c.request(range(['customerHoldMovements'], [voided.id])))[0].p)
    expect(moves.map((m) => [m.hold, m.action])).toEqual([[voided.id, 'open'], [voided.id, 'void']])

    const tickets = peer.company.collectionsOf(SHOP).get('tickets') as { records: Map<string, SFSObject> }
    const changed = [...tickets.records.values()].map((o) => TicketDetails.fromBytes(new PosTicket().decode(o).details)).flatMap((d) => [...d.items.values()]).filter((i) => i.adjustments.length > 0)
    expect(changed.length).toBeGreaterThan(2)
    // The seeded change leaves the sold quantity as it was.
    for (const i of changed) expect(i.quantity).toBe((i.baseQuantity ?? 0) + (i.adjustments[0].type === '+' ? 1 : -1))
  })

  it('checks the stock against all the goods one save adds', async () => {
    const peer = await shop()
    const sold = await soldByCashier(peer)
    const c = await stand.signedIn(peer, MANAGER)
    const copy = openWorkingCopy(sold).copy
    const sell = product(peer, YOGHURT).sell
    // Two adds of 2 against 3 in stock, as a client that counts each add alone would send them.
    const item = Object.assign(new TicketItem(), { id: YOGHURT, quantity: 4, baseQuantity: 0, adjustments: [{ type: '+', quantity: 2 }, { type: '+', quantity: 2 }], orig: sell, unit: sell, total: 4 * sell })
    copy.items.set(YOGHURT, item)
    copy.total = 400 + 4 * sell
    expect(reply(await c.request(update(copy)))).toMatchObject({ status: false, error: STOCK_SHORT })
  })
})
