// The stand-in's customer accounts: customers created and changed with the
// balance kept by the service, deposits added, deleted and restored moving
// the balance, each pushed before the reply; bad requests refused with
// nothing changed.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { sfsToJson, type SFSObject } from '../../../web/foundation/sfs/index'
import { CustomerDeposit, PosCustomer, PosTicket, TicketDetails, TicketItem } from '../../../web/pos/core/records/index'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { MONEY_OUT_OF_RANGE } from '../../limits'
import { peerPerTest, type Json } from '../../testing/testPeer'
import {
  CUSTOMER_NAME_REQUIRED, CUSTOMER_NOT_FOUND, CUSTOMER_PHONE_REQUIRED, DEPOSIT_ALREADY, DEPOSIT_AMOUNT_INVALID, DEPOSIT_METHOD_UNKNOWN, DEPOSIT_NOTES_TOO_LONG,
  DEPOSIT_NOT_FOUND, NEGATIVE_OPENING_DEBT,
} from './index'

const stand = peerPerTest()
const SHOP = 2
const MANAGER = 2
const JANE = 2
const TILL = 2
const CASH = 1
const start = () => stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
const save = (customer: Json) => ({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_CUSTOMER, b: SHOP, customer })
const topUp = (fields: Json) => ({ c: MessageCode.MESSAGE_POS_TOPUP_CUSTOMER, b: SHOP, ...fields })
const pushedKeys = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined).flatMap((p) => (p.updates as Json[]).map((u) => u.k))

function held(peer: Peer, name: string): Map<string, SFSObject> {
  const col = peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}
const customer = (peer: Peer, id: number) => new PosCustomer().decode(held(peer, 'customers').get(String(id))!)
const deposits = (peer: Peer) => [...held(peer, 'customerDeposits').values()].map((o) => new CustomerDeposit().decode(o))

describe('customers (2013)', () => {
  it('creates with a new id and time, an empty e-mail allowed, and pushes the customer before the reply', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const before = held(peer, 'customers').size
    const frames = await manager.request(save({ id: 0, name: ' Wambui Njeri ', phone: ' 0712000111 ', email: '', balance: 150, debt: 40, smsDisabled: true }))
    expect(frames.at(-1)).toMatchObject({ status: true })
    expect(pushedKeys(frames)).toEqual(['customers'])
    const ids = [...held(peer, 'customers').keys()].map(Number)
    const made = customer(peer, Math.max(...ids))
    expect(held(peer, 'customers').size).toBe(before + 1)
    expect([made.name, made.phone, made.deleted, made.email, made.balance, made.debt, made.smsDisabled, made.created]).toEqual(['Wambui Njeri', '0712000111', false, '', 150, 40, true, expect.stringMatching(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/)])
  })

  it('updates the details but keeps the balance the service holds', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const was = customer(peer, JANE)
    expect(await manager.reply(save({ id: JANE, name: 'Jane W. Wanjiru', phone: was.phone, balance: 999999, address: 'Westlands' }))).toMatchObject({ status: true })
    const now = customer(peer, JANE)
    expect([now.name, now.address, now.balance, now.created]).toEqual(['Jane W. Wanjiru', 'Westlands', was.balance, was.created])
  })

  it.each([
    ['a blank name', { id: 0, name: '  ', phone: '0712' }, CUSTOMER_NAME_REQUIRED],
    ['no phone', { id: 0, name: 'Ann', phone: '' }, CUSTOMER_PHONE_REQUIRED],
    ['a negative opening debt', { id: 0, name: 'Ann', phone: '0712', debt: -5 }, NEGATIVE_OPENING_DEBT],
    ['an opening debt past the bound', { id: 0, name: 'Ann', phone: '0712', debt: 1_000_000_000_000 }, MONEY_OUT_OF_RANGE],
    ['an unknown id', { id: 4242, name: 'Ann', phone: '0712' }, CUSTOMER_NOT_FOUND],
  ])('refuses %s', async (_, sent, error) => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const before = held(peer, 'customers').size
    expect(await manager.reply(save(sent))).toMatchObject({ status: false, error })
    expect(held(peer, 'customers').size).toBe(before)
  })
})

describe('deposits (2014)', () => {
  it('adds, deletes and restores a deposit, moving the balance and the credit each time and pushing both collections', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const was = customer(peer, JANE)
    // What balance and credit moved by since the start, in cents.
    const moved = () => [Math.round((customer(peer, JANE).balance - was.balance) * 100), Math.round((customer(peer, JANE).credit - was.credit) * 100)]
    // A field of any other name is never read as the notes, not even one named with nothing.
    let frames = await manager.request(topUp({ cid: JANE, amount: 19.99, method: TILL, notes: 'Top-up at the counter', '': 'not the notes' }))
    expect([frames.at(-1)!.status, ...pushedKeys(frames)]).toEqual([true, 'customerDeposits', 'customers'])
    const added = deposits(peer).sort((a, b) => b.id - a.id)[0]
    expect([added.cid, added.uid, added.method, added.amount, added.deleted, added.notes]).toEqual([JANE, MANAGER, TILL, 19.99, false, 'Top-up at the counter'])
    expect(moved()).toEqual([1999, 1999])

    frames = await manager.request(topUp({ id: added.id, deleted: true }))
    expect([frames.at(-1)!.status, ...pushedKeys(frames)]).toEqual([true, 'customerDeposits', 'customers'])
    expect(moved()).toEqual([0, 0])
    expect(await manager.reply(topUp({ id: added.id, deleted: true }))).toMatchObject({ status: false, error: DEPOSIT_ALREADY })
    expect(moved()).toEqual([0, 0])

    expect(await manager.reply(topUp({ id: added.id, deleted: false }))).toMatchObject({ status: true })
    expect(moved()).toEqual([1999, 1999])
    // A cent is the least a deposit may be; 128 characters the most its notes may have.
    expect(await manager.reply(topUp({ cid: JANE, amount: 0.01, method: TILL, notes: 'n'.repeat(128) }))).toMatchObject({ status: true })
    expect(moved()).toEqual([2000, 2000])
    // Notes may be left out: the deposit then has none.
    expect(await manager.reply(topUp({ cid: JANE, amount: 0.29, method: TILL, '': 'not the notes' }))).toMatchObject({ status: true })
    expect(deposits(peer).sort((a, b) => b.id - a.id).slice(0, 2).map((d) => [d.amount, d.notes])).toEqual([[0.29, ''], [0.01, 'n'.repeat(128)]])
    expect(moved()).toEqual([2029, 2029])
  })

  it('gives a new deposit an id past the older months\', and deletes and restores a deposit of an older month, in the older month too', async () => {
    const LATE_ID = 90_000
    const older = (peer: Peer) => peer.company.historyOf(SHOP, 'customerDeposits')
    const peer = await start()
    const late = Object.assign(new CustomerDeposit(), { id: LATE_ID, uid: MANAGER, cid: 3, method: CASH, amount: 0.29, notes: 'Older', created: '2025-11-02 09:45:00' })
    older(peer).set(String(LATE_ID), late.encode())
    const manager = await stand.signedIn(peer, MANAGER)
    const was = customer(peer, 3).balance
    const moved = () => Math.round((customer(peer, 3).balance - was) * 100)
    expect(held(peer, 'customerDeposits').has(String(LATE_ID))).toBe(false)

    expect(await manager.reply(topUp({ cid: 3, amount: 2.675, method: TILL, notes: '' }))).toMatchObject({ status: false, error: MONEY_OUT_OF_RANGE })
    expect(await manager.reply(topUp({ cid: 3, amount: 19.99, method: TILL, notes: '' }))).toMatchObject({ status: true })
    expect(deposits(peer).map((d) => d.id).sort((a, b) => b - a)[0]).toBe(LATE_ID + 1)
    expect(moved()).toBe(1999)

    expect(await manager.reply(topUp({ id: LATE_ID, deleted: true }))).toMatchObject({ status: true })
    expect(moved()).toBe(1970)
    expect(new CustomerDeposit().decode(older(peer).get(String(LATE_ID))!).deleted).toBe(true)
    expect(await manager.reply(topUp({ id: LATE_ID, deleted: false }))).toMatchObject({ status: true })
    expect(moved()).toBe(1999)
    expect(new CustomerDeposit().decode(older(peer).get(String(LATE_ID))!).deleted).toBe(false)
  })

  // Its own methods (cash, the till) and the ids its descriptor names; a part
  // that is blank or not plain digits names none.
  it.each([
    ['its own cash method', CASH, true],
    ['an id of two digits in the descriptor, spaced', 20, true],
    ['a single-digit id in the descriptor', 4, true],
    ['nothing from a blank part', 0, false],
    ['nothing from "1e1"', 10, false],
    ['nothing from "0x1F"', 31, false],
  ])('takes a deposit by %s', async (_, method, taken) => {
    const peer = await start()
    peer.company.businesses.get(SHOP)!.paybillProviders = ' 20 ,,1e1, 4,0x1F,'
    const manager = await stand.signedIn(peer, MANAGER)
    const reply = await manager.reply(topUp({ cid: JANE, amount: 0.29, method, notes: '' }))
    expect(reply).toMatchObject(taken ? { status: true } : { status: false, error: DEPOSIT_METHOD_UNKNOWN })
  })

  it.each([
    // Held 999,999,999,000.29: 999.70 more reaches the bound exactly, 999.71 passes it.
    ['up to the bound', 999.7, true],
    ['a cent past the bound', 999.71, false],
    ['far past the bound', 0.29 + 2_000, false],
  ])('takes a deposit on a large positive balance %s, or refuses it', async (_, amount, taken) => {
    const peer = await start()
    held(peer, 'customers').set(String(JANE), Object.assign(customer(peer, JANE), { balance: 999_999_999_000.29 }).encode())
    const manager = await stand.signedIn(peer, MANAGER)
    const reply = await manager.reply(topUp({ cid: JANE, amount, method: TILL, notes: '' }))
    expect(reply).toMatchObject(taken ? { status: true } : { status: false, error: MONEY_OUT_OF_RANGE })
    expect(customer(peer, JANE).balance).toBe(taken ? 999_999_999_999.99 : 999_999_999_000.29)
  })

  it.each([
    ['an unknown customer', { cid: 4242, amount: 100, method: TILL, notes: '' }, CUSTOMER_NOT_FOUND],
    ['an amount of zero', { cid: JANE, amount: 0, method: TILL, notes: '' }, DEPOSIT_AMOUNT_INVALID],
    ['a negative amount', { cid: JANE, amount: -10, method: TILL, notes: '' }, DEPOSIT_AMOUNT_INVALID],
    ['less than half a cent', { cid: JANE, amount: 0.004, method: TILL, notes: '' }, DEPOSIT_AMOUNT_INVALID],
    ['an unknown method', { cid: JANE, amount: 100, method: 77, notes: '' }, DEPOSIT_METHOD_UNKNOWN],
    ['129 characters of notes', { cid: JANE, amount: 100, method: TILL, notes: 'n'.repeat(129) }, DEPOSIT_NOTES_TOO_LONG],
    // Notes this long travel as long text, not as a short string.
    ['40,000 characters of notes', { cid: JANE, amount: 100, method: TILL, notes: 'n'.repeat(40_000) }, DEPOSIT_NOTES_TOO_LONG],
    ['an unknown deposit', { id: 99999, deleted: true }, DEPOSIT_NOT_FOUND],
  ])('refuses %s and changes nothing', async (_, fields, error) => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const [count, balance] = [held(peer, 'customerDeposits').size, customer(peer, JANE).balance]
    expect(await manager.reply(topUp(fields))).toMatchObject({ status: false, error })
    expect([held(peer, 'customerDeposits').size, customer(peer, JANE).balance]).toEqual([count, balance])
  })
})

describe('what a ticket leaves unpaid follows the customer\'s balance', () => {
  const MILK = 101 // 65 a piece
  const ticket = (cid: number, paid: number, id = 0) => {
    const d = new TicketDetails()
    d.items.set(MILK, Object.assign(new TicketItem(), { id: MILK, quantity: 2, unit: 65, unittype: 'pcs', total: 130 }))
    if (paid > 0) d.payments.set(CASH, paid)
    return sfsToJson(Object.assign(new PosTicket(), { id, cid, total: 130, details: d.toBytes() }).encode()) as Json
  }

  it.each([
    { name: 'a sale on account', cid: JANE, paid: 0, moved: -130 },
    { name: 'a sale paid in part', cid: JANE, paid: 100, moved: -30 },
    { name: 'a sale paid one cent short', cid: JANE, paid: 129.99, moved: -0.01 },
    { name: 'a sale paid in full', cid: JANE, paid: 130, moved: 0 },
    { name: 'a walk-in sale on account', cid: 1, paid: 0, moved: 0 },
  ])('$name', async ({ cid, paid, moved }) => {
    const peer = await start()
    const cashier = await stand.signedIn(peer, 3)
    const before = customer(peer, cid).balance
    const frames = await cashier.request({ c: MessageCode.MESSAGE_POS_CREATE_TICKET, b: SHOP, ticket: ticket(cid, paid) })
    expect(frames.at(-1)).toMatchObject({ status: true })
    expect(customer(peer, cid).balance).toBeCloseTo(before + moved, 2)
    expect(pushedKeys(frames).includes('customers')).toBe(moved !== 0)
  })

  it('a ticket changed to another customer and paid in part gives the first back what it owed and charges the second', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const [jane, peter] = [customer(peer, JANE).balance, customer(peer, 3).balance]
    const sold = await manager.reply({ c: MessageCode.MESSAGE_POS_CREATE_TICKET, b: SHOP, ticket: ticket(JANE, 0) })
    expect(customer(peer, JANE).balance).toBeCloseTo(jane - 130, 2)
    const changed = await manager.request({ c: MessageCode.MESSAGE_POS_UPDATE_TICKET, b: SHOP, ticket: ticket(3, 100, sold.ticketId) })
    expect(changed.at(-1)).toMatchObject({ status: true })
    expect([customer(peer, JANE).balance, customer(peer, 3).balance]).toEqual([expect.closeTo(jane, 2), expect.closeTo(peter - 30, 2)])
  })
})
