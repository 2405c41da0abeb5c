// The stand-in's supplier side: the seeded suppliers and payments, deliveries
// saved through 2005 with their checks, the generic edits of suppliers and
// supplier payments, and range requests of one supplier's records.
import { describe, expect, it } from 'vitest'
import { sfsToJson } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { Delivery, DeliveryDetails, DeliveryItem, PosProduct, PosSupplier, SupplierPayment, SupplierPriceList } from '../../../web/pos/core/records/index'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { PRODUCTS } from './catalogue'
import type { Peer } from '../../server'
import { MONEY_OUT_OF_RANGE } from '../../limits'
import {
  AMOUNT_NOT_POSITIVE,
  BEST_SUPPLIES,
  NEGATIVE_LINE,
  NO_SUCH_DELIVERY,
  NO_SUCH_METHOD,
  NO_SUCH_PRODUCT,
  NO_SUCH_SESSION,
  NO_SUCH_SUPPLIER,
  NOT_PERMITTED,
  PAYMENT_FIELDS_FIXED,
  SUPPLIER_NAME_REQUIRED,
  UNREADABLE_DELIVERY,
} from './index'

const stand = peerPerTest()
const SHOP = 2
const MANAGER = 2
const CASHIER = 3
const CREATED = new Date(2026, 0, 15, 12, 0, 0)
const [MILK, BREAD] = PRODUCTS.map((p) => p.id)

async function shop(): Promise<Peer> {
  return stand.start({ company: seedDemoCompany(CREATED) })
}

function held<R extends { decode(o: never): R }>(peer: Peer, name: string, make: () => R): R[] {
  const col = peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o as never)) : []
}

const pushesOf = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined).flatMap((p) => (p.updates as Json[]).map((u) => u.k))

function deliveryJson(fields: Partial<Delivery>, lines: [number, number, number][] | Uint8Array): Json {
  const details = new DeliveryDetails()
  if (!(lines instanceof Uint8Array)) for (const [id, quantity, buy] of lines) details.items.set(id, Object.assign(new DeliveryItem(), { id, quantity, buy }))
  return sfsToJson(Object.assign(new Delivery(), fields, { details: lines instanceof Uint8Array ? lines : details.toBytes() }).encode()) as Json
}

const crud = (key: string, item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: SHOP, command: 2, key, item })
const paymentJson = (fields: Partial<SupplierPayment>) => sfsToJson(Object.assign(new SupplierPayment(), fields).encode()) as Json

describe('the seeded supplier side', () => {
  it('has Best Supplies & Co. with list prices below the shop\'s, and a month of payments in cash and by till, one deleted', async () => {
    const peer = await shop()
    const best = held(peer, 'suppliers', () => new PosSupplier()).find((s) => s.name === BEST_SUPPLIES)!
    const products = new Map(held(peer, 'products', () => new PosProduct()).map((p) => [p.id, p]))
    const list = [...SupplierPriceList.fromBytes(best.details).items.values()]
    expect(list.length).toBeGreaterThan(5)
    for (const price of list) expect(price.buy).toBeLessThan(products.get(price.id)!.buy)
    const payments = held(peer, 'supplierPayments', () => new SupplierPayment())
    expect(new Set(payments.map((p) => p.method))).toEqual(new Set([1, 2]))
    expect(payments.filter((p) => p.deleted)).toHaveLength(1)
    expect(payments.some((p) => p.created.startsWith('2026-01-15'))).toBe(true)
    expect(payments.some((p) => p.created < '2025-12-20')).toBe(true)
    expect(held(peer, 'deliveries', () => new Delivery()).length).toBeGreaterThan(10)
  })
})

describe('deliveries (2005)', () => {
  it('creates one with the next id in a held session, then updates it in place keeping its session and supplier', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const before = Math.max(...held(peer, 'deliveries', () => new Delivery()).map((d) => d.id))
    const frames = await c.request({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_DELIVERY, b: SHOP, delivery: deliveryJson({ id: 0, session: 30, supplier: 1, created: '1999-01-01 00:00:00' }, [[MILK, 2, 45]]) })
    expect(frames.at(-1)).toMatchObject({ status: true })
    expect(pushesOf(frames)).toEqual(['deliveries'])
    const made = held(peer, 'deliveries', () => new Delivery()).find((d) => d.id === before + 1)!
    expect([made.session, made.supplier, made.created.startsWith('1999')]).toEqual([30, 1, false])

    const update = await c.reply({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_DELIVERY, b: SHOP, delivery: deliveryJson({ id: made.id, session: 3, supplier: 4 }, [[MILK, 3, 50], [BREAD, 0, 12]]) })
    expect(update.status).toBe(true)
    const changed = held(peer, 'deliveries', () => new Delivery()).find((d) => d.id === made.id)!
    expect([changed.session, changed.supplier, changed.created]).toEqual([30, 1, made.created])
    expect([...DeliveryDetails.fromBytes(changed.details).items.values()].map((i) => [i.id, i.quantity, i.buy])).toEqual([[MILK, 3, 50], [BREAD, 0, 12]])
  })

  it.each([
    { name: 'an unknown session', fields: { session: 999, supplier: 1 }, lines: [[MILK, 1, 1]], error: NO_SUCH_SESSION },
    { name: 'an unknown supplier', fields: { session: 30, supplier: 999 }, lines: [[MILK, 1, 1]], error: NO_SUCH_SUPPLIER },
    { name: 'an unknown delivery id', fields: { id: 99_999, session: 30, supplier: 1 }, lines: [[MILK, 1, 1]], error: NO_SUCH_DELIVERY },
    { name: 'an unknown product', fields: { session: 30, supplier: 1 }, lines: [[9_999, 1, 1]], error: NO_SUCH_PRODUCT },
    { name: 'a negative quantity', fields: { session: 30, supplier: 1 }, lines: [[MILK, -1, 1]], error: NEGATIVE_LINE },
    { name: 'a negative price', fields: { session: 30, supplier: 1 }, lines: [[MILK, 1, -0.5]], error: NEGATIVE_LINE },
    { name: 'unreadable lines', fields: { session: 30, supplier: 1 }, lines: Uint8Array.from([0x12, 0, 9]), error: UNREADABLE_DELIVERY },
  ] as { name: string; fields: Partial<Delivery>; lines: [number, number, number][] | Uint8Array; error: string }[])('refuses $name and keeps nothing', async ({ fields, lines, error }) => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const count = held(peer, 'deliveries', () => new Delivery()).length
    const frames = await c.request({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_DELIVERY, b: SHOP, delivery: deliveryJson(fields, lines) })
    expect(frames.at(-1)).toMatchObject({ status: false, error })
    expect([pushesOf(frames), held(peer, 'deliveries', () => new Delivery()).length]).toEqual([[], count])
  })

  it('selects the deliveries and payments of one supplier by range request', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const frames = await c.request({
      c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
      b: SHOP,
      request: { dataReady: false, dataError: '', keys: ['deliveries', 'supplierPayments'], searchFields: [], filters: [2], existingKeys: [], lastId: 0, pageSize: 0, startDate: '2025-10-01 00:00:00', endDate: '2026-01-15 23:59:59' },
    })
    const updates = frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC).flatMap((f) => f.updates as Json[])
    const suppliersOf = (k: string) => new Set(updates.filter((u) => u.k === k).flatMap((u) => Object.values<Json>(u.p).map((r) => r.supplier)))
    expect([suppliersOf('deliveries'), suppliersOf('supplierPayments')]).toEqual([new Set([2]), new Set([2])])
  })
})

describe('generic edits of suppliers and supplier payments', () => {
  it('a supplier needs a name; a renamed one keeps the price list the service holds', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    expect(await c.reply(crud('suppliers', sfsToJson(Object.assign(new PosSupplier(), { name: '  ' }).encode()) as Json))).toMatchObject({ status: false, error: SUPPLIER_NAME_REQUIRED })
    const best = held(peer, 'suppliers', () => new PosSupplier()).find((s) => s.name === BEST_SUPPLIES)!
    const renamed = Object.assign(new PosSupplier(), { id: best.id, name: 'Best Supplies Ltd', details: new Uint8Array(0) })
    expect((await c.reply(crud('suppliers', sfsToJson(renamed.encode()) as Json))).status).toBe(true)
    const after = held(peer, 'suppliers', () => new PosSupplier()).find((s) => s.id === best.id)!
    expect([after.name, SupplierPriceList.fromBytes(after.details).items.size]).toEqual(['Best Supplies Ltd', SupplierPriceList.fromBytes(best.details).items.size])
  })

  it('a new payment gets its id, the signed-in user and the time; its amount, method and deleted flag may change later', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const reply = await c.reply(crud('supplierPayments', paymentJson({ supplier: 1, method: 2, amount: 19.99, uid: 99, notes: 'Crates', created: '1999-01-01 00:00:00' })))
    expect(reply.status).toBe(true)
    const made = held(peer, 'supplierPayments', () => new SupplierPayment()).find((p) => p.notes === 'Crates')!
    // 19.99 and 0.29 are not exact in binary; each is kept as sent, neither refused nor cut to the cent below.
    expect([made.uid, made.created.startsWith('1999'), made.deleted, made.amount]).toEqual([MANAGER, false, false, 19.99])
    const edited = await c.reply(crud('supplierPayments', paymentJson({ ...made, amount: 0.29, method: 1, deleted: true })))
    expect(edited.status).toBe(true)
    expect(held(peer, 'supplierPayments', () => new SupplierPayment()).find((p) => p.id === made.id)).toMatchObject({ amount: 0.29, method: 1, deleted: true, uid: MANAGER })
  })

  it.each([
    { name: 'a change of who recorded it', change: (p: SupplierPayment) => ({ ...p, uid: p.uid + 1 }), error: PAYMENT_FIELDS_FIXED },
    { name: 'a change of when it was made', change: (p: SupplierPayment) => ({ ...p, created: '2020-01-01 10:00:00' }), error: PAYMENT_FIELDS_FIXED },
    { name: 'a change of supplier', change: (p: SupplierPayment) => ({ ...p, supplier: p.supplier === 1 ? 2 : 1 }), error: PAYMENT_FIELDS_FIXED },
    { name: 'a new one for an unknown supplier', change: (p: SupplierPayment) => ({ ...p, id: 0, supplier: 999 }), error: NO_SUCH_SUPPLIER },
    { name: 'an unknown method', change: (p: SupplierPayment) => ({ ...p, method: 777 }), error: NO_SUCH_METHOD },
    { name: 'an amount of 0', change: (p: SupplierPayment) => ({ ...p, amount: 0 }), error: AMOUNT_NOT_POSITIVE },
    { name: 'an amount with a fraction of a cent', change: (p: SupplierPayment) => ({ ...p, amount: 1.005 }), error: MONEY_OUT_OF_RANGE },
  ])('refuses $name and keeps the payment as it was', async ({ change, error }) => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const payments = () => held(peer, 'supplierPayments', () => new SupplierPayment())
    const p = payments().find((x) => !x.deleted)!
    const before = payments().map((x) => sfsToJson(x.encode()))
    expect(await c.reply(crud('supplierPayments', paymentJson(change(p))))).toMatchObject({ status: false, error })
    expect(payments().map((x) => sfsToJson(x.encode()))).toEqual(before)
  })
})

describe('who may change the supplier side', () => {
  const remove = (key: string, id: number) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: SHOP, command: 4, key, idLong: id })
  // Every way a supplier record can be written, each as the manager may send it.
  const ways: { name: string; request: (peer: Peer) => Json; collection: string }[] = [
    { name: 'a delivery (2005)', request: () => ({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_DELIVERY, b: SHOP, delivery: deliveryJson({ id: 0, session: 30, supplier: 1 }, [[MILK, 2, 45]]) }), collection: 'deliveries' },
    { name: 'a new supplier', request: () => crud('suppliers', sfsToJson(Object.assign(new PosSupplier(), { name: 'Kamau Wholesalers' }).encode()) as Json), collection: 'suppliers' },
    { name: 'a supplier removed', request: () => remove('suppliers', 1), collection: 'suppliers' },
    { name: 'a new supplier payment', request: () => crud('supplierPayments', paymentJson({ supplier: 1, method: 1, amount: 1_000, notes: 'Cash on delivery' })), collection: 'supplierPayments' },
    {
      name: 'a supplier payment marked deleted',
      request: (peer) => crud('supplierPayments', paymentJson({ ...held(peer, 'supplierPayments', () => new SupplierPayment()).find((p) => !p.deleted)!, deleted: true })),
      collection: 'supplierPayments',
    },
    { name: 'a supplier payment removed', request: (peer) => remove('supplierPayments', held(peer, 'supplierPayments', () => new SupplierPayment())[0].id), collection: 'supplierPayments' },
  ]

  it.each(ways)('refuses the cashier $name, keeping everything, and lets the manager', async ({ request, collection }) => {
    const peer = await shop()
    const records = () => [...(peer.company.collectionsOf(SHOP).get(collection) as { records: Map<string, unknown> }).records].map(([k, v]) => [k, sfsToJson(v as never)])
    const before = records()
    const cashier = await stand.signedIn(peer, CASHIER)
    const frames = await cashier.request(request(peer))
    expect(frames.at(-1)).toMatchObject({ status: false, error: NOT_PERMITTED })
    expect([pushesOf(frames), records()]).toEqual([[], before])
    const manager = await stand.signedIn(peer, MANAGER)
    expect((await manager.reply(request(peer))).status).toBe(true)
  })
})
