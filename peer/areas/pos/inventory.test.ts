// The stand-in's inventory requests: product saves (2001), stock sheet saves
// (2006) with transfers and the failure hook, reconciliation (2019) with its
// permission, a worker's sale pushing the sheet, and the seed the inventory
// pages show.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { bytesToBase64 } from '../../../web/foundation/sfs/index'
import { CustomerHold, PosProduct, PosSettings, StockSheet, StockSheetDetails, StockTransfer } from '../../../web/pos/core/records/index'
import { peerPerTest, until, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { NOT_PERMITTED, runPosControl, workerSale } from './index'
import {
  BAD_MODE,
  NEGATIVE_COUNT,
  PRODUCT_ID_OUT_OF_RANGE,
  PRODUCT_NAME_BLANK,
  PRODUCT_PACKAGE_NEGATIVE,
  PRODUCT_PRICE_NEGATIVE,
  SHEET_OTHER_SESSION,
  TRANSFER_NEGATIVE,
  TRANSFER_UNKNOWN_USER,
  UNKNOWN_PRODUCT,
} from './inventory'

const stand = peerPerTest()
const SHOP = 2
const MANAGER = 2
const CASHIER = 3

const shop = (): Promise<Peer> => stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })

const records = (peer: Peer, name: string) => {
  const col = peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}
const product = (peer: Peer, id: number) => new PosProduct().decode(records(peer, 'products').get(String(id))!)
const sheet = (peer: Peer, id: number) => StockSheetDetails.fromBytes(new StockSheet().decode(records(peer, 'stocksheets').get(String(id))!).details)
const activeSheet = (peer: Peer): number => {
  const col = peer.company.collectionsOf(SHOP).get('activeSession')
  return col?.kind === 'dict' ? (col.record.getLong('stocksheet') ?? 0) : 0
}
const pushedKeys = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined).flatMap((p) => (p.updates as Json[]).map((u) => u.k))

/** A sheet as the client sends it: the record with its details in binary form. */
const sheetRequest = (id: number, session: number, details: StockSheetDetails) => ({ c: MessageCode.MESSAGE_POS_UPDATE_STOCKSHEET, b: SHOP, stocksheet: { id, session, details: bytesToBase64(details.toBytes()) } })

describe('the inventory seed', () => {
  it('holds goods in g and ml, every product on every live sheet, stock handed to the cashier, holds of each status and transfers on', async () => {
    const peer = await shop()
    const units = new Set([...records(peer, 'products').values()].map((r) => new PosProduct().decode(r).baseunit))
    expect([...units].sort()).toEqual(['g', 'kg', 'l', 'ml', 'pcs'])
    const ids = [...records(peer, 'products').keys()].map(Number).sort((a, b) => a - b)
    for (const key of records(peer, 'stocksheets').keys()) expect([...sheet(peer, Number(key)).items.keys()].sort((a, b) => a - b)).toEqual(ids)
    expect([...sheet(peer, activeSheet(peer)).transfers.keys()]).toEqual(['3_203', '3_401'])
    expect(new Set([...records(peer, 'customerHolds').values()].map((r) => new CustomerHold().decode(r).status))).toEqual(new Set([0, 1, 2]))
    const settings = peer.company.collectionsOf(SHOP).get('posSettings')
    expect(settings?.kind === 'dict' && new PosSettings().decode(settings.record).stockTranferEnabled).toBe(true)
  })
})

describe('product saves (2001)', () => {
  it('creates new ids, updates held ones but their stock, and pushes products before the reply', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, MANAGER)
    const before = product(peer, 101)
    const frames = await manager.request({
      c: MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT,
      b: SHOP,
      items: {
        '101': { id: 101, did: before.did, name: 'Fresh Milk 500ml', sell: 70, quantity: 999, stock: 999, baseunit: 'pcs', enabled: true },
        '5': { id: 5, did: 5, name: 'New Product 5', sell: 0, quantity: 40, baseunit: 'g', enabled: true },
      },
    })
    expect(frames.at(-1)!.status).toBe(true)
    expect(pushedKeys(frames)).toEqual(['products', 'stocksheets'])
    expect([product(peer, 101).sell, product(peer, 101).quantity, product(peer, 101).stock]).toEqual([70, before.quantity, before.stock])
    expect([product(peer, 5).name, product(peer, 5).quantity, product(peer, 5).baseunit]).toEqual(['New Product 5', 0, 'g'])
    expect(sheet(peer, activeSheet(peer)).items.has(5)).toBe(true)
  })

  it.each([
    { name: 'id 0', items: { '0': { id: 0, name: 'X' } }, error: PRODUCT_ID_OUT_OF_RANGE },
    { name: 'id at the limit', items: { '2000000000': { id: 2_000_000_000, name: 'X' } }, error: PRODUCT_ID_OUT_OF_RANGE },
    { name: 'key and id differ', items: { '6': { id: 7, name: 'X' } }, error: PRODUCT_ID_OUT_OF_RANGE },
    { name: 'blank name beside a good one', items: { '6': { id: 6, name: 'Fine' }, '7': { id: 7, name: '  ' } }, error: PRODUCT_NAME_BLANK },
    { name: 'a negative selling price', items: { '6': { id: 6, name: 'Sugar', sell: -5 } }, error: PRODUCT_PRICE_NEGATIVE },
    { name: 'a negative buying price', items: { '6': { id: 6, name: 'Sugar', sell: 5, buy: -1 } }, error: PRODUCT_PRICE_NEGATIVE },
    { name: 'a selling price that is not a number', items: { '6': { id: 6, name: 'Sugar', sell: 'NaN' } }, error: PRODUCT_PRICE_NEGATIVE },
    { name: 'negative units per package', items: { '6': { id: 6, name: 'Sugar', unitsperpackage: -3 } }, error: PRODUCT_PACKAGE_NEGATIVE },
    { name: 'units per package that are not a number', items: { '6': { id: 6, name: 'Sugar', unitsperpackage: 'six' } }, error: PRODUCT_PACKAGE_NEGATIVE },
    { name: 'a held product made negative beside a good new one', items: { '6': { id: 6, name: 'Fine' }, '101': { id: 101, name: 'Fresh Milk', sell: -5 } }, error: PRODUCT_PRICE_NEGATIVE },
  ])('refuses $name and keeps nothing', async ({ items, error }) => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, MANAGER)
    const milk = product(peer, 101)
    expect(await manager.reply({ c: MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT, b: SHOP, items })).toMatchObject({ status: false, error })
    expect(records(peer, 'products').has('6')).toBe(false)
    expect(product(peer, 101)).toEqual(milk)
  })
})

describe('stock sheet saves (2006)', () => {
  it('takes closing counts and transfers, recomputes totals, and fails once when told to', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, MANAGER)
    const id = activeSheet(peer)
    const sent = sheet(peer, id)
    sent.items.get(101)!.close = 7
    sent.items.get(101)!.open = 999 // not the first session: ignored
    sent.transfers.delete('3_203') // left out: only what the service wrote stays
    Object.assign(sent.transfers.get('3_401')!, { take: 5, sold: 0 }) // sold is the service's
    sent.transfers.set('3_102', Object.assign(new StockTransfer(), { id: 102, user: CASHIER, add: 10 }))

    expect(runPosControl(peer.company, 'stocksheet-save fail printer on fire')).toContain('fails')
    expect(await manager.reply(sheetRequest(id, id, sent))).toMatchObject({ status: false, error: 'printer on fire' })
    expect(sheet(peer, id).items.get(101)!.close).toBe(0)

    const frames = await manager.request(sheetRequest(id, id, sent))
    expect(frames.at(-1)!.status).toBe(true)
    expect(pushedKeys(frames)).toEqual(['stocksheets'])
    const saved = sheet(peer, id)
    const item = saved.items.get(101)!
    expect(item.open).not.toBe(999)
    expect([item.close, item.total]).toEqual([7, item.open + item.add])
    expect([...saved.transfers].map(([k, t]) => [k, t.add, t.take, t.sold])).toEqual([
      ['3_401', 12, 5, 5],
      ['3_102', 10, 0, 0],
      ['3_203', 0, 0, 6],
    ])
  })

  it('sets openings on the first session only and refuses another session, unknown workers and negative quantities', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, MANAGER)
    const first = new StockSheetDetails()
    first.items.set(101, Object.assign(sheet(peer, activeSheet(peer)).items.get(101)!, { open: 7 }))
    // Session 1 lies in the older months; the save brings its sheet back.
    expect(await manager.reply(sheetRequest(1, 1, first))).toMatchObject({ status: true })
    expect(sheet(peer, 1).items.get(101)).toMatchObject({ open: 7, total: 7 + sheet(peer, 1).items.get(101)!.add })
    expect(await manager.reply(sheetRequest(1, 2, first))).toMatchObject({ status: false, error: SHEET_OTHER_SESSION })

    const id = activeSheet(peer)
    const bad = sheet(peer, id)
    bad.transfers.get('3_401')!.user = 77
    expect(await manager.reply(sheetRequest(id, id, bad))).toMatchObject({ status: false, error: TRANSFER_UNKNOWN_USER })
    const negative = sheet(peer, id)
    negative.transfers.get('3_401')!.take = -1
    expect(await manager.reply(sheetRequest(id, id, negative))).toMatchObject({ status: false, error: TRANSFER_NEGATIVE })
  })

  it('pushes the sheet when a worker sells from what they were handed', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, MANAGER)
    const id = activeSheet(peer)
    const seen = manager.got.length
    expect(workerSale(peer, SHOP, CASHIER, 401, 2)).toBe(true)
    expect(sheet(peer, id).transfers.get('3_401')!.sold).toBe(7)
    await until(() => pushedKeys(manager.got.slice(seen)).includes('stocksheets'))
    expect(workerSale(peer, SHOP, CASHIER, 999, 1)).toBe(false)
  })
})

describe('reconciliation (2019)', () => {
  it('sets the counted quantities and pushes products; the cashier may not', async () => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, MANAGER)
    const frames = await manager.request({ c: MessageCode.MESSAGE_POS_RECONCILE_STOCK, b: SHOP, mode: 'current', items: { '101': 12.5, '701': 2400 } })
    expect(frames.at(-1)!.status).toBe(true)
    expect(pushedKeys(frames)).toEqual(['products'])
    expect([product(peer, 101).quantity, product(peer, 701).quantity]).toEqual([12.5, 2400])
    const cashier = await stand.signedIn(peer, CASHIER)
    expect(await cashier.reply({ c: MessageCode.MESSAGE_POS_RECONCILE_STOCK, b: SHOP, mode: 'current', items: { '101': 1 } })).toMatchObject({ status: false, error: NOT_PERMITTED })
  })

  it.each([
    { name: 'an unknown mode', mode: 'yesterday', items: { '101': 1 }, error: BAD_MODE },
    { name: 'an unknown product', mode: 'dayone', items: { '9999': 1 }, error: UNKNOWN_PRODUCT },
    { name: 'a negative count', mode: 'dayone', items: { '101': -2 }, error: NEGATIVE_COUNT },
  ])('refuses $name', async ({ mode, items, error }) => {
    const peer = await shop()
    const manager = await stand.signedIn(peer, MANAGER)
    expect(await manager.reply({ c: MessageCode.MESSAGE_POS_RECONCILE_STOCK, b: SHOP, mode, items })).toMatchObject({ status: false, error })
  })
})
