// The demo payments business: what its initialisation pushes (and that no
// PIN of a payment method goes out), and its transactions by range, the two
// older months included.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { parseJsonToSfs, sfsToJsonText } from '../../../web/foundation/sfs/index'
import { PaymentStatus } from '../../../web/payments/enums'
import { PaymentTransaction, paymentClaimsOf } from '../../../web/payments/records'
import { effectiveDate } from '../../../web/payments/transactionList'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { BUSINESS_UNAVAILABLE, NOT_SIGNED_IN } from '../../handshake'
import { PAYBILL, TILL, seedPayments } from './seed'
import { BANK_ACCOUNT, CARD, POCHI } from './methodSeed'
import { MAJI_PAYBILL } from '../utility/index'
import { AGENT, CLIENT } from './requestSeed'

const stand = peerPerTest()
const PAYMENTS = 1
// Made at a fixed local time, so that the seeded months of payments have known dates.
const MADE = new Date(2026, 2, 15, 12, 0, 0)
const MONTH_START = '2026-02-13 00:00:00'
const MADE_TEXT = '2026-03-15 12:00:00'

const signedIn = (uid = 1) => stand.signedIn(stand.peer, uid)

async function admin() {
  await stand.start({ company: seedDemoCompany(MADE) })
  return signedIn()
}

const range = (fields: Json) => ({
  c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
  b: PAYMENTS,
  request: { dataReady: false, dataError: '', keys: ['transactions'], searchFields: [], filters: [], existingKeys: [], lastId: 0, pageSize: 0, startDate: '', endDate: '', ...fields },
})

/** The transactions a range request brought, decoded as the client decodes them. */
async function selected(c: Awaited<ReturnType<typeof admin>>, fields: Json): Promise<PaymentTransaction[]> {
  const frames = await c.request(range(fields))
  expect(frames[frames.length - 1].status).toBe(true)
  const sync = frames.find((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.b === PAYMENTS)!
  if (!sync) return []
  return Object.values<Json>(sync.updates[0].p).map((p) => new PaymentTransaction().decode(parseJsonToSfs(JSON.stringify(p))))
}

async function initialised(c: Awaited<ReturnType<typeof admin>>) {
  // Other pushes (the live sessions list) may come between; the business's sync is the one for it.
  const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: PAYMENTS })
  const reply = frames[frames.length - 1]
  const sync = frames.find((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.b === PAYMENTS)!
  expect(reply.status).toBe(true)
  return Object.fromEntries(sync.updates.map((u: Json) => [u.k, u.p])) as Record<string, Record<string, Json>>
}

const ids = (list: PaymentTransaction[]) => list.map((t) => t.id)

describe('the payments area of the stand-in', () => {
  it('initialises the payments business with its methods, their configuration, phones and a month of transactions, without any PIN', async () => {
    const collections = await initialised(await admin())
    expect(Object.keys(collections)).toEqual(['categories', 'providerModels', 'providerConfigs', 'transactions', 'tempTransactions', 'devices', 'smsMessages'])
    expect(Object.keys(collections.categories)).toHaveLength(11)
    expect(Object.values(collections.providerModels).map((p) => [p.id, p.category, p.name, p.account4])).toEqual([
      [1, 1, 'Cash', ''],
      [TILL, 7, 'Duka Kuu Till', ''],
      [PAYBILL, 6, 'Riverside Paybill', ''],
      [4, 3, 'Equity Paybill', ''],
      [5, 4, 'Duka Kuu Agent', ''],
      [6, 5, 'Office M-Pesa', ''],
      [BANK_ACCOUNT, 2, 'Duka Kuu Bank Account', ''],
      [POCHI, 8, 'Sparkle Pochi', ''],
      [CARD, 10, 'Card terminal', ''],
      [MAJI_PAYBILL, 6, 'Maji Safi Paybill', ''],
    ])
    expect(Object.values(collections.providerConfigs).map((p) => [p.id, p.pin, p.pin2, p.hasBalance, p.balance > 0, p.lastSeen <= MADE_TEXT])).toEqual([
      [TILL, '', '', true, true, true],
      [PAYBILL, '', '', true, true, true],
      [AGENT, '', '', true, true, true],
      [CLIENT, '', '', true, true, true],
      [BANK_ACCOUNT, '', '', true, true, true],
      [POCHI, '', '', false, false, true],
      [MAJI_PAYBILL, '', '', false, false, true],
    ])
    const wire = Object.values(collections.transactions)
    expect(Object.keys(wire[0])).toEqual([
      'id', 'status', 'mode', 'subtype', 'bank', 'flags', 'provider', 'uid', 'bid', 'aid', 'amount', 'created', 'processed', 'completed',
      'cancelled', 'name', 'reference', 'phone', 'kid', 'paybill', 'till', 'account', 'remarks', 'details', 'cumulativeBalance',
    ])
    expect(Object.keys(collections.tempTransactions).length).toBeGreaterThanOrEqual(3)
    expect(Object.values(collections.devices).map((d) => [d.id, d.status])).toEqual([
      [1, 1],
      [2, 1],
      [3, 0],
    ])
    // SMS are keyed by text, each message of one of the two phones.
    const sms = Object.entries(collections.smsMessages)
    expect(sms.length).toBeGreaterThan(5)
    expect(sms.every(([key, m]) => key === `${m.deviceId}-${m.id}` && [1, 2].includes(m.deviceId))).toBe(true)
    expect(sms.some(([, m]) => m.subtype === 2)).toBe(true)
  })

  it('gives a month of payments of both methods as customers make them', async () => {
    const collections = await initialised(await admin())
    const all = Object.values(collections.transactions).map((p) => new PaymentTransaction().decode(parseJsonToSfs(JSON.stringify(p))))
    // The bank account and the client account have a last day of their own, the agent a month of its own; the month is the till's and the paybill's.
    expect(new Set(all.map((t) => t.provider))).toEqual(new Set([TILL, PAYBILL, BANK_ACCOUNT, CLIENT, AGENT, MAJI_PAYBILL]))
    const month = all.filter((t) => t.provider === TILL || t.provider === PAYBILL)
    expect(month.every((t) => effectiveDate(t) >= MONTH_START && effectiveDate(t) <= MADE_TEXT)).toBe(true)
    const customers = month.filter((t) => t.mode === 0)
    expect(customers.every((t) => /^07\d{8}$/.test(t.phone) && /^[A-Z]+ [A-Z]+$/.test(t.name))).toBe(true)
    expect(month.every((t) => /^S[A-Z0-9]{9}$/.test(t.reference) || t.status !== PaymentStatus.PAYMENT_COMPLETED)).toBe(true)
    expect(month.every((t) => t.amount >= 50 && t.amount <= 25_000)).toBe(true)
    const count = (status: number) => month.filter((t) => t.status === status).length
    expect(count(PaymentStatus.PAYMENT_COMPLETED)).toBeGreaterThan(month.length / 2)
    for (const status of [PaymentStatus.PAYMENT_PENDING, PaymentStatus.PAYMENT_FAILED, PaymentStatus.PAYMENT_CANCELLED]) expect(count(status), `status ${status}`).toBeGreaterThan(0)
    // Some completed only the next day; some are claimed, each claim by the user who owns it.
    expect(month.some((t) => t.status === PaymentStatus.PAYMENT_COMPLETED && t.created.slice(0, 10) < t.completed.slice(0, 10))).toBe(true)
    const claimed = month.filter((t) => t.details.length > 0)
    expect(claimed.length).toBeGreaterThan(0)
    for (const t of claimed) {
      const claims = paymentClaimsOf(t.details).claims
      expect(claims.has(t.uid)).toBe(true)
      expect([...claims.values()].reduce((sum, c) => sum + c.total, 0)).toBe(t.amount)
    }
  })

  it('selects the month of a method exactly as initialisation sent it, and nothing of it a second time', async () => {
    const c = await admin()
    const collections = await initialised(c)
    const tills = Object.values(collections.transactions).filter((t) => t.provider === TILL).map((t) => t.id)
    const month = await selected(c, { filters: [TILL], startDate: MONTH_START, endDate: MADE_TEXT })
    expect(ids(month)).toEqual(tills)
    expect(await selected(c, { filters: [TILL], startDate: MONTH_START, endDate: MADE_TEXT, existingKeys: tills })).toEqual([])
  })

  it('brings an older month of the paybill only by range, once', async () => {
    const c = await admin()
    const collections = await initialised(c)
    const january = await selected(c, { filters: [PAYBILL], startDate: '2026-01-01 00:00:00', endDate: '2026-01-31 23:59:59' })
    expect(january.length).toBeGreaterThan(10)
    expect(january.every((t) => t.provider === PAYBILL && effectiveDate(t).startsWith('2026-01-') && !(String(t.id) in collections.transactions))).toBe(true)
    // By the day alone, the same; without the ones held, none.
    expect(ids(await selected(c, { filters: [PAYBILL], startDate: '2026-01-01', endDate: '2026-01-31' }))).toEqual(ids(january))
    expect(await selected(c, { filters: [PAYBILL], startDate: '2026-01-01', endDate: '2026-01-31', existingKeys: ids(january) })).toEqual([])
    // The months before the company's own month, up to three back.
    const december = await selected(c, { startDate: '2025-12-01', endDate: '2025-12-31' })
    expect(new Set(december.map((t) => t.provider))).toEqual(new Set([TILL, PAYBILL]))
    expect(await selected(c, { startDate: '2025-11-01', endDate: '2025-12-14' })).toEqual([])
  })

  it('selects a payment by the day it completed, not the day it was made', async () => {
    const c = await admin()
    const all = await selected(c, { filters: [PAYBILL] })
    const overnight = all.find((t) => t.status === PaymentStatus.PAYMENT_COMPLETED && t.created.slice(0, 10) < t.completed.slice(0, 10))!
    const day = (text: string) => text.slice(0, 10)
    expect(ids(await selected(c, { filters: [PAYBILL], startDate: day(overnight.completed), endDate: day(overnight.completed) }))).toContain(overnight.id)
    expect(ids(await selected(c, { filters: [PAYBILL], startDate: day(overnight.created), endDate: day(overnight.created) }))).not.toContain(overnight.id)
    // Not completed: the day it was made counts.
    const failed = all.find((t) => t.status === PaymentStatus.PAYMENT_FAILED)!
    expect(ids(await selected(c, { filters: [PAYBILL], startDate: day(failed.created), endDate: day(failed.created) }))).toContain(failed.id)
  })

  it('holds no figure that reads like a demo staff PIN, whenever the company is made', () => {
    // A scan of everything sent is how the sign-in tests tell that no PIN goes out.
    for (let i = 0; i < 40; i++) {
      const company = seedDemoCompany(new Date(2026, 0, 1 + i * 9, (i * 5) % 24, (i * 17) % 60, i % 60))
      const business = company.businesses.get(PAYMENTS)!
      company.collectionsOf(PAYMENTS).clear()
      seedPayments(business, company)
      const texts = [...company.collectionsOf(PAYMENTS).values(), { kind: 'records' as const, records: company.historyOf(PAYMENTS, 'transactions') }]
        .flatMap((col) => (col.kind === 'records' ? [...col.records.values()] : [col.record]))
        .map((record) => sfsToJsonText(record))
      expect(texts.length).toBeGreaterThan(500)
      expect(texts.filter((t) => /2580|3690|1470|4747/.test(t))).toEqual([])
    }
  })

  it('answers ranges only to a live session that may open the payments business or reaches the method', async () => {
    await stand.start({ company: seedDemoCompany(MADE) })
    const anonymous = await stand.connect(stand.peer.wsUrl('4500'))
    expect((await anonymous.reply(range({ filters: [TILL] }))).error).toBe(NOT_SIGNED_IN)
    // The cashier bound to the supermarket reads the supermarket's till, not the rentals' paybill.
    const cashier = await signedIn(3)
    expect((await cashier.reply(range({ filters: [TILL] }))).status).toBe(true)
    expect((await cashier.reply(range({ filters: [PAYBILL] }))).error).toBe(BUSINESS_UNAVAILABLE)
  })
})
