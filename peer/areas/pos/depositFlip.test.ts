// Deposits deleted and restored through the generic record request, as the
// deposits page does it: only a held deposit's `deleted` may turn over; the
// customer's balance moves as with the customer's own delete and restore and
// is pushed with the deposit before the reply; anything else is refused with
// nothing changed.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StoreOp } from '../../../web/foundation/business/types'
import { sfsToJson, type SFSObject } from '../../../web/foundation/sfs/index'
import { CustomerDeposit, PosCustomer } from '../../../web/pos/core/records/index'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { DEPOSIT_ALREADY, DEPOSIT_NEVER_REMOVED, DEPOSIT_NOT_FOUND, DEPOSIT_ONLY_DELETED_CHANGES } from './index'

const stand = peerPerTest()
const SHOP = 2
const MANAGER = 2
const start = () => stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
const upsert = (item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: SHOP, command: StoreOp.STORE_UPSERT, key: 'customerDeposits', item })
const remove = (id: number) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: SHOP, command: StoreOp.STORE_REMOVE, key: 'customerDeposits', idLong: id })
const asJson = (d: CustomerDeposit) => sfsToJson(d.encode()) as Json
const pushedKeys = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined).flatMap((p) => (p.updates as Json[]).map((u) => u.k))
const balanceCents = (peer: Peer, id: number) => Math.round(new PosCustomer().decode(live(peer, 'customers').get(String(id))!).balance * 100)

function live(peer: Peer, name: string): Map<string, SFSObject> {
  const col = peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}
/** The deposit as the stand-in holds it now: live, else in the older months. */
function deposit(peer: Peer, id: number): CustomerDeposit {
  const record = live(peer, 'customerDeposits').get(String(id)) ?? peer.company.history.get(SHOP)!.get('customerDeposits')!.get(String(id))!
  return new CustomerDeposit().decode(record)
}
const liveDeposits = (peer: Peer) => [...live(peer, 'customerDeposits').values()].map((o) => new CustomerDeposit().decode(o))
const flipped = (d: CustomerDeposit, fields: Partial<CustomerDeposit> = {}) => Object.assign(new CustomerDeposit().decode(d.encode()), { deleted: !d.deleted }, fields)

describe('a deposit deleted and restored by the generic record request', () => {
  it('turns `deleted` over, moves the balance by the amount and pushes the deposit and the customer before the reply', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const d = liveDeposits(peer).find((x) => !x.deleted)!
    const balance = balanceCents(peer, d.cid)
    const amount = Math.round(d.amount * 100)

    // A field the record does not have is not kept.
    let frames = await manager.request(upsert({ ...asJson(flipped(d)), stray: 'x' }))
    expect([frames.at(-1)!.status, ...pushedKeys(frames)]).toEqual([true, 'customerDeposits', 'customers'])
    expect([deposit(peer, d.id).deleted, balanceCents(peer, d.cid)]).toEqual([true, balance - amount])
    expect(live(peer, 'customerDeposits').get(String(d.id))!.containsKey('stray')).toBe(false)

    frames = await manager.request(upsert(asJson(flipped(deposit(peer, d.id)))))
    expect([frames.at(-1)!.status, ...pushedKeys(frames)]).toEqual([true, 'customerDeposits', 'customers'])
    expect([deposit(peer, d.id).deleted, balanceCents(peer, d.cid)]).toEqual([false, balance])
  })

  it('works on a deposit of the older months, and the customer page\'s own restore then finds it deleted', async () => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const older = [...peer.company.history.get(SHOP)!.get('customerDeposits')!.values()].map((o) => new CustomerDeposit().decode(o)).find((x) => !x.deleted)!
    const balance = balanceCents(peer, older.cid)
    expect(await manager.reply(upsert(asJson(flipped(older))))).toMatchObject({ status: true })
    expect([deposit(peer, older.id).deleted, balanceCents(peer, older.cid)]).toEqual([true, balance - Math.round(older.amount * 100)])
    expect(await manager.reply({ c: MessageCode.MESSAGE_POS_TOPUP_CUSTOMER, b: SHOP, id: older.id, deleted: false })).toMatchObject({ status: true })
    expect([deposit(peer, older.id).deleted, balanceCents(peer, older.cid)]).toEqual([false, balance])
  })

  it.each([
    ['a removal', (d: CustomerDeposit) => remove(d.id), DEPOSIT_NEVER_REMOVED],
    ['a deposit not held', (d: CustomerDeposit) => upsert(asJson(flipped(d, { id: 99_999 }))), DEPOSIT_NOT_FOUND],
    ['a new deposit', (d: CustomerDeposit) => upsert(asJson(flipped(d, { id: 0 }))), DEPOSIT_NOT_FOUND],
    ['a changed amount', (d: CustomerDeposit) => upsert(asJson(flipped(d, { amount: d.amount + 1 }))), DEPOSIT_ONLY_DELETED_CHANGES],
    ['another customer', (d: CustomerDeposit) => upsert(asJson(flipped(d, { cid: d.cid === 2 ? 3 : 2 }))), DEPOSIT_ONLY_DELETED_CHANGES],
    ['another method', (d: CustomerDeposit) => upsert(asJson(flipped(d, { method: d.method + 1 }))), DEPOSIT_ONLY_DELETED_CHANGES],
    ['changed notes', (d: CustomerDeposit) => upsert(asJson(flipped(d, { notes: 'Edited' }))), DEPOSIT_ONLY_DELETED_CHANGES],
    ['another recorder', (d: CustomerDeposit) => upsert(asJson(flipped(d, { uid: 99 }))), DEPOSIT_ONLY_DELETED_CHANGES],
    ['another date', (d: CustomerDeposit) => upsert(asJson(flipped(d, { created: '2020-01-01 00:00:00' }))), DEPOSIT_ONLY_DELETED_CHANGES],
    ['the state it already has', (d: CustomerDeposit) => upsert(asJson(flipped(d, { deleted: d.deleted }))), DEPOSIT_ALREADY],
  ])('refuses %s and changes nothing', async (_, request, error) => {
    const peer = await start()
    const manager = await stand.signedIn(peer, MANAGER)
    const d = liveDeposits(peer).find((x) => !x.deleted)!
    const before = [[...live(peer, 'customerDeposits').keys()], asJson(d), balanceCents(peer, d.cid), balanceCents(peer, d.cid === 2 ? 3 : 2)]
    const frames = await manager.request(request(d))
    expect(frames.at(-1)).toMatchObject({ status: false, error })
    expect(pushedKeys(frames)).toEqual([])
    expect([[...live(peer, 'customerDeposits').keys()], asJson(deposit(peer, d.id)), balanceCents(peer, d.cid), balanceCents(peer, d.cid === 2 ? 3 : 2)]).toEqual(before)
  })
})
