// The demo water utility of the stand-in: what it seeds, what it checks on
// every change of a customer, reading or payment, the balances it keeps and
// pushes with each change, its range requests and the bulk SMS outbox.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { parseJsonToSfs } from '../../../web/foundation/sfs/index'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from '../../../web/utility/records'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { customerBalance } from './balances'
import {
  ACCOUNT_REQUIRED,
  AMOUNT_NOT_POSITIVE,
  CUSTOMER_HAS_RECORDS,
  CUSTOMER_COUNT,
  MESSAGE_TOO_LONG,
  NAME_REQUIRED,
  NO_SUCH_CUSTOMER,
  NO_SUCH_METHOD,
  PHOTO_NOT_FOUND,
  PHOTO_REQUIRED,
  TOO_MANY_RECIPIENTS,
  UNKNOWN_CUSTOMER,
  MESSAGE_REQUIRED,
  REFERENCE_TAKEN,
  CASH_METHOD,
  PAYBILL_METHOD,
  MAJI_PAYBILL,
  UNASSIGNED,
  PENDING_CODE,
  utilityOutbox,
} from './index'
import { PaymentTransaction, PaymentStatus } from '../../../web/payments/index'
import { unassignedTransactions } from '../../../web/utility/paymentList'

const stand = peerPerTest()
const WATER = 4
const MADE = new Date(2026, 2, 15, 12, 0, 0)

async function admin() {
  const peer = await stand.start({ company: seedDemoCompany(MADE) })
  return { peer, c: await stand.signedIn(peer) }
}

function held<R extends { decode(o: never): R }>(peer: Peer, name: string, make: () => R): R[] {
  const col = peer.company.collectionsOf(WATER).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o as never)) : []
}
const customers = (peer: Peer) => held(peer, 'utilityCustomers', () => new UtilityCustomer())
const readings = (peer: Peer) => held(peer, 'utilityReadings', () => new UtilityReading())
const payments = (peer: Peer) => held(peer, 'utilityCustomerPayments', () => new UtilityCustomerPayment())

const crud = (key: string, item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: WATER, command: 2, key, item })
const syncOf = (frames: Json[]) => frames.find((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.b === WATER)

describe('the demo water utility', () => {
  it('seeds customers in every state, readings with photos in the upload store, and balances that add up', async () => {
    const { peer } = await admin()
    const list = customers(peer)
    expect(list).toHaveLength(CUSTOMER_COUNT)
    expect(list[0]).toMatchObject({ id: 1, account: 'MS-0001' })
    expect(list.every((c) => /^\+2547\d{8}$/.test(c.phone) && c.rate >= 120 && c.rate <= 150 && c.address.includes('Namanga Road'))).toBe(true)
    expect(list.find((c) => c.id === 42)).toMatchObject({ name: 'Grace Wambui', phone: '+254722000111', enabled: true })
    const kinds = { disabled: list.filter((c) => !c.enabled).length, owing: list.filter((c) => c.balance < -0.001).length, credit: list.filter((c) => c.balance > 0.001).length }
    expect(Object.values(kinds).every((n) => n >= 3)).toBe(true)
    const rs = readings(peer)
    const ps = payments(peer)
    for (const c of list) expect(c.balance).toBeCloseTo(customerBalance(c.id, c.debt, rs, ps), 2)
    for (const r of rs) {
      const m = /^\/uploads\/4\/(reading-\d+-[0-9a-f]{32}\.webp)$/.exec(r.photo)
      expect(m).not.toBeNull()
      expect(peer.uploads.files.get(`4/${m![1]}`)?.subarray(8, 12).toString()).toBe('WEBP')
      expect([r.units, r.amount]).toEqual([r.reading - r.prev, r.units * r.rate])
    }
    expect(ps.filter((p) => p.deleted)).toHaveLength(1)
    expect(new Set(ps.map((p) => p.method))).toEqual(new Set([CASH_METHOD, PAYBILL_METHOD]))
    expect(ps.filter((p) => p.method === 1).every((p) => p.reference.startsWith('PAY-'))).toBe(true)
  })

  it.each([
    ['a customer without a name', 'utilityCustomers', { id: 0, name: ' ', account: 'MS-0100' }, NAME_REQUIRED],
    ['a customer without an account', 'utilityCustomers', { id: 0, name: 'Amos Kirui', account: '' }, ACCOUNT_REQUIRED],
    ['a reading of no customer', 'utilityReadings', { id: 0, cid: 999, prev: 1, reading: 5, rate: 130, photo: '/uploads/4/x.webp' }, NO_SUCH_CUSTOMER],
    ['a reading without a photo', 'utilityReadings', { id: 0, cid: 1, prev: 1, reading: 5, rate: 130, photo: '' }, PHOTO_REQUIRED],
    ['a reading with a photo never uploaded', 'utilityReadings', { id: 0, cid: 1, prev: 1, reading: 5, rate: 130, photo: '/uploads/4/reading-1-00000000000000000000000000000000.webp' }, PHOTO_NOT_FOUND],
    ['a payment of no customer', 'utilityCustomerPayments', { id: 0, cid: 999, amount: 100, method: 1 }, NO_SUCH_CUSTOMER],
    ['a payment by an unknown method', 'utilityCustomerPayments', { id: 0, cid: 1, amount: 100, method: 77 }, NO_SUCH_METHOD],
    ['a payment of nothing', 'utilityCustomerPayments', { id: 0, cid: 1, amount: 0, method: 1 }, AMOUNT_NOT_POSITIVE],
  ])('refuses %s and keeps nothing', async (_name, key, item, error) => {
    const { peer, c } = await admin()
    const before = peer.company.collectionsOf(WATER).get(key)
    const size = before?.kind === 'records' ? before.records.size : 0
    const frames = await c.request(crud(key, item))
    expect(frames.at(-1)).toMatchObject({ status: false, error })
    expect(syncOf(frames)).toBeUndefined()
    const after = peer.company.collectionsOf(WATER).get(key)
    expect(after?.kind === 'records' ? after.records.size : 0).toBe(size)
  })

  it('a photo of another business\'s uploads is refused even when the file exists', async () => {
    const { peer, c } = await admin()
    peer.uploads.files.set('2/reading-1-00000000000000000000000000000000.webp', Buffer.from('RIFF0000WEBP'))
    const frames = await c.request(crud('utilityReadings', { id: 0, cid: 1, prev: 1, reading: 5, rate: 130, photo: '/uploads/2/reading-1-00000000000000000000000000000000.webp' }))
    expect(frames.at(-1)).toMatchObject({ status: false, error: PHOTO_NOT_FOUND })
  })

  it('recomputes a reading\'s units and amount and pushes the customer\'s new balance with it, before the reply', async () => {
    const { peer, c } = await admin()
    const grace = customers(peer).find((x) => x.id === 42)!
    const photo = readings(peer).find((r) => r.cid === 42)!.photo
    const frames = await c.request(crud('utilityReadings', { id: 0, cid: 42, prev: 200, reading: 190, units: 99, rate: 130, amount: 99999, photo, rdate: '2026-03-15 00:00:00', created: '' }))
    expect(frames.map((f) => (f.r === undefined ? 'push' : 'reply')).slice(-2)).toEqual(['push', 'reply'])
    const sync = syncOf(frames)!
    expect(sync.updates.map((u: Json) => u.k)).toEqual(['utilityReadings', 'utilityCustomers'])
    const saved = Object.values<Json>(sync.updates[0].p)[0]
    expect([saved.units, saved.amount]).toEqual([0, 0])

    // 7 units at 0.29: 2.03 to the cent
    const again = await c.request(crud('utilityReadings', { ...saved, reading: 207, rate: 0.29 }))
    expect(Object.values<Json>(syncOf(again)!.updates[0].p)[0]).toMatchObject({ units: 7, amount: 2.03 })
    const moved = syncOf(again)!.updates[1].p['42']
    expect(Math.round((grace.balance - moved.balance) * 100)).toBe(203)
    expect(customers(peer).find((x) => x.id === 42)!.balance).toBe(moved.balance)
  })

  it('keeps its own balance whatever a customer save sends; a new customer starts owing the opening debt', async () => {
    const { peer, c } = await admin()
    const frames = await c.request(crud('utilityCustomers', { id: 0, name: 'Amos Kirui', account: 'MS-0100', balance: 5000, debt: 750, enabled: true, created: '' }))
    const added = Object.values<Json>(syncOf(frames)!.updates[0].p)[0]
    expect(added).toMatchObject({ name: 'Amos Kirui', balance: -750 })
    // Against the debt of 750 and a bill of 3 units at 0.10: payments of 19.99, 0.29 and 730.30 leave 0.28 in credit.
    const photo = readings(peer)[0].photo
    for (const [key, item] of [
      ['utilityCustomerPayments', { id: 0, cid: added.id, amount: 19.99, method: 1 }],
      ['utilityCustomerPayments', { id: 0, cid: added.id, amount: 0.29, method: 1 }],
      ['utilityReadings', { id: 0, cid: added.id, prev: 0, reading: 3, units: 3, rate: 0.1, amount: 0, photo, rdate: '2026-03-15 00:00:00', created: '' }],
      ['utilityCustomerPayments', { id: 0, cid: added.id, amount: 730.3, method: 1 }],
    ] as const) expect((await c.request(crud(key, item))).at(-1), key).toMatchObject({ status: true })
    expect(customers(peer).find((x) => x.id === added.id)!.balance).toBe(0.28)
    const one = customers(peer).find((x) => x.id === 1)!
    await c.request(crud('utilityCustomers', { ...one, name: 'Renamed', balance: 1_000_000 }))
    expect(customers(peer).find((x) => x.id === 1)).toMatchObject({ name: 'Renamed', balance: one.balance })
    const remove = await c.request({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: WATER, command: 4, key: 'utilityCustomers', idLong: 1 })
    expect(remove.at(-1)).toMatchObject({ status: false, error: CUSTOMER_HAS_RECORDS })
  })

  it('a deleted payment stops counting and a restored one counts again', async () => {
    const { peer, c } = await admin()
    const p = payments(peer).find((x) => x.cid === 1 && !x.deleted)!
    const start = customers(peer).find((x) => x.id === 1)!.balance
    const deleted = await c.request(crud('utilityCustomerPayments', { ...p, deleted: true }))
    expect(syncOf(deleted)!.updates[1].p['1'].balance).toBeCloseTo(start - p.amount, 2)
    await c.request(crud('utilityCustomerPayments', { ...p, deleted: false }))
    expect(customers(peer).find((x) => x.id === 1)!.balance).toBeCloseTo(start, 2)
  })

  it('selects one customer\'s readings by reading date and payments by when they were made', async () => {
    const { peer, c } = await admin()
    const range = (key: string, fields: Json) =>
      c.request({
        c: MessageCode.MESSAGE_STORE_DATA_REQUEST, b: WATER,
        request: { dataReady: false, dataError: '', keys: [key], searchFields: [], filters: [42], existingKeys: [], lastId: 0, pageSize: 0, startDate: '2020-01-01 00:00:00', endDate: '2026-03-15 12:00:00', ...fields },
      })
    const got = async (key: string, fields: Json = {}) => Object.values<Json>(syncOf(await range(key, fields))?.updates[0].p ?? {}).map((o) => parseJsonToSfs(JSON.stringify(o)))
    const mine = readings(peer).filter((r) => r.cid === 42)
    expect((await got('utilityReadings')).map((o) => o.getLong('id'))).toEqual(mine.map((r) => r.id))
    expect(await got('utilityReadings', { existingKeys: [mine[0].id] })).toHaveLength(mine.length - 1)
    const latest = mine.at(-1)!.rdate
    expect((await got('utilityReadings', { startDate: latest })).map((o) => o.getUtfString('rdate'))).toEqual([latest])
    expect((await got('utilityCustomerPayments')).every((o) => o.getLong('cid') === 42)).toBe(true)
  })
})

describe('bulk SMS to water customers', () => {
  const sms = (fields: Json) => ({ c: MessageCode.MESSAGE_UTILITY_BULK_SMS, b: WATER, customers: [42, 1], message: '', type: 'billing', ...fields })

  it('fills a composed message per customer and writes the billing message itself', async () => {
    const { peer, c } = await admin()
    expect((await c.reply(sms({ type: 'custom', message: 'Hi {name} ({account}), pay by {date}' }))).status).toBe(true)
    expect((await c.reply(sms({ customers: [42] }))).status).toBe(true)
    const box = utilityOutbox(peer.company)
    expect(box.map((m) => [m.customerId, m.type, m.phone])).toEqual([[42, 'custom', '+254722000111'], [1, 'custom', expect.any(String)], [42, 'billing', '+254722000111']])
    expect(box[0].text).toMatch(/^Hi Grace Wambui \(MS-0042\), pay by \d{4}-\d{2}-\d{2}$/)
    expect(box[2].text).toContain('Maji Safi Water account MS-0042')
  })

  it.each([
    ['ids of another business', { customers: [42, 9999] }, UNKNOWN_CUSTOMER],
    ['over a thousand customers', { customers: Array.from({ length: 1001 }, (_, i) => i + 1) }, TOO_MANY_RECIPIENTS],
    ['an empty composed message', { type: 'custom', message: '  ' }, MESSAGE_REQUIRED],
    ['a composed message over 720 characters', { type: 'custom', message: 'x'.repeat(721) }, MESSAGE_TOO_LONG],
  ])('refuses %s and sends nothing', async (_name, fields, error) => {
    const { peer, c } = await admin()
    expect(await c.reply(sms(fields))).toMatchObject({ status: false, error })
    expect(utilityOutbox(peer.company)).toEqual([])
  })
})

describe('the utility\'s own paybill', () => {
  const PAYMENTS_BUSINESS = 1
  function transactions(peer: Peer): PaymentTransaction[] {
    const col = peer.company.collectionsOf(PAYMENTS_BUSINESS).get('transactions')
    const recent = col?.kind === 'records' ? [...col.records.values()] : []
    const older = [...peer.company.historyOf(PAYMENTS_BUSINESS, 'transactions').values()]
    return [...recent, ...older].map((o) => new PaymentTransaction().decode(o)).filter((t) => t.provider === MAJI_PAYBILL)
  }

  it('is a method of the payments business whose M-Pesa payments match the seeded ones, bar three to assign, one pending and none twice', async () => {
    const { peer } = await admin()
    expect(PAYBILL_METHOD).toBe(MAJI_PAYBILL)
    expect(peer.company.businesses.get(WATER)!.paybillProviders).toBe(String(MAJI_PAYBILL))
    const txs = transactions(peer)
    const ps = payments(peer)
    const byRef = new Map(ps.map((p) => [p.reference, p]))
    const paybillPayments = ps.filter((p) => p.method === MAJI_PAYBILL && !p.deleted)
    for (const p of paybillPayments) expect(txs.find((t) => t.reference === p.reference)).toMatchObject({ amount: p.amount, completed: p.completed, bid: WATER })
    expect(new Set(txs.map((t) => t.id)).size).toBe(txs.length)
    // As M-Pesa reports a payer: the name in capitals, the phone in its local form (07...), the account paid to.
    expect(txs.filter((t) => !/^[A-Z][A-Z .'-]+$/.test(t.name) || !/^07\d{8}$/.test(t.phone) || !/^MS-\d{4}$/.test(t.account))).toEqual([])
    const all = { start: '2000-01-01 00:00:00', end: '2100-01-01 00:00:00' }
    expect(unassignedTransactions(txs, [MAJI_PAYBILL], all, ps).map((t) => t.reference).sort()).toEqual(UNASSIGNED.map((u) => u[4]).sort())
    expect(txs.find((t) => t.reference === PENDING_CODE)?.status).toBe(PaymentStatus.PAYMENT_PENDING)
    // The payment entered twice was deleted; its code is its paybill payment's.
    const deleted = ps.find((p) => p.deleted)!
    expect(txs.filter((t) => t.reference === deleted.reference)).toHaveLength(1)
    expect(byRef.size).toBeLessThan(ps.length)
  })

  it('refuses a payment whose reference another payment has, a deleted one too, and lets a payment be saved again under its own', async () => {
    const { peer, c } = await admin()
    const ps = payments(peer)
    const deleted = ps.find((p) => p.deleted)!
    const live = ps.find((p) => !p.deleted && p.reference !== deleted.reference)!
    const [code] = UNASSIGNED[0].slice(4) as [string]
    const taken = await c.request(crud('utilityCustomerPayments', { id: 0, cid: 5, amount: 100, method: MAJI_PAYBILL, reference: ` ${live.reference} ` }))
    expect(taken.at(-1)).toMatchObject({ status: false, error: REFERENCE_TAKEN })
    // Restoring the deleted copy would count one paybill payment twice.
    const restore = await c.request(crud('utilityCustomerPayments', { ...deleted, deleted: false }))
    expect(restore.at(-1)).toMatchObject({ status: false, error: REFERENCE_TAKEN })
    expect((await c.request(crud('utilityCustomerPayments', { ...live, notes: 'Checked' }))).at(-1)).toMatchObject({ status: true })
    expect((await c.request(crud('utilityCustomerPayments', { id: 0, cid: 5, amount: 1500, method: MAJI_PAYBILL, reference: code }))).at(-1)).toMatchObject({ status: true })
    const again = await c.request(crud('utilityCustomerPayments', { id: 0, cid: 6, amount: 1500, method: MAJI_PAYBILL, reference: code }))
    expect(again.at(-1)).toMatchObject({ status: false, error: REFERENCE_TAKEN })
  })

  it('reads date-only bounds of a range request as whole local days', async () => {
    const { peer, c } = await admin()
    const day = payments(peer).find((p) => !p.deleted)!.completed.slice(0, 10)
    const frames = await c.request({
      c: MessageCode.MESSAGE_STORE_DATA_REQUEST, b: WATER,
      request: { dataReady: false, dataError: '', keys: ['utilityCustomerPayments'], searchFields: [], filters: [], existingKeys: [], lastId: 0, pageSize: 0, startDate: day, endDate: day },
    })
    const got = Object.values<Json>(syncOf(frames)?.updates[0].p ?? {})
    const want = payments(peer).filter((p) => (p.completed || p.created).startsWith(day))
    expect(got.map((o) => o.id).sort()).toEqual(want.map((p) => p.id).sort())
    expect(want.some((p) => p.completed > `${day} 00:00:00`)).toBe(true)
  })
})
