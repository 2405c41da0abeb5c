// A cashier bound to the supermarket reaches, of the payments business, the
// supermarket's own payment methods and their transactions: enough to read
// and claim a payment to the shop's till, and nothing else of it.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../web/foundation/messageCodes'
import { parseJsonToSfs } from '../web/foundation/sfs/index'
import { PaymentStatus } from '../web/payments/enums'
import { PaymentTransaction, paymentClaimsOf } from '../web/payments/records'
import { peerPerTest, type Json, type PeerClient } from './testing/testPeer'
import { seedDemoCompany } from './seed'
import { BUSINESS_UNAVAILABLE } from './handshake'
import { PAYBILL, TILL } from './areas/payments/seed'
import { paybillMethods } from './boundReach'

const stand = peerPerTest()
const PAYMENTS = 1
const SHOP = 2
const CASHIER = 3
const MADE = new Date(2026, 2, 15, 12, 0, 0)

const decode = (p: Json) => new PaymentTransaction().decode(parseJsonToSfs(JSON.stringify(p)))

async function start() {
  const company = seedDemoCompany(MADE)
  await stand.start({ company })
  const shopMethods = paybillMethods(company.businesses.get(SHOP)!.paybillProviders)
  const col = company.collectionsOf(PAYMENTS).get('transactions')!
  if (col.kind !== 'records') throw new Error('no transactions')
  const held = [...col.records.values()].map((r) => new PaymentTransaction().decode(r))
  const completed = (provider: number) => held.find((t) => t.provider === provider && t.status === PaymentStatus.PAYMENT_COMPLETED && t.details.length === 0 && t.amount >= 100)!
  return { company, shopMethods, held, till: completed(TILL), paybill: completed(PAYBILL) }
}

/** The records of a collection pushed to the business in these frames, by key. */
function pushedOf(frames: Json[], name: string): Record<string, Json> {
  const out: Record<string, Json> = {}
  for (const f of frames) if (f.c === MessageCode.MESSAGE_STORE_SYNC && f.b === PAYMENTS) for (const u of f.updates) if (u.k === name) Object.assign(out, u.p)
  return out
}

const range = (keys: string[], filters: number[]) => ({
  c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
  b: PAYMENTS,
  request: { dataReady: false, dataError: '', keys, searchFields: [], filters, existingKeys: [], lastId: 0, pageSize: 0, startDate: '', endDate: '' },
})
const claim = (t: PaymentTransaction, userId: number, amount: number) => ({ c: MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, b: PAYMENTS, providerId: t.provider, transactionId: t.id, userId, amount })

describe('what a session bound to the supermarket reaches of the payments business', () => {
  it('is listed and initialised with the shop\'s own methods and their transactions alone', async () => {
    const { shopMethods, held } = await start()
    const cashier = await stand.signedIn(stand.peer, CASHIER)
    expect((await cashier.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })).businesses.map((b: Json) => b.id)).toEqual([0, PAYMENTS, SHOP])
    const frames = await cashier.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: PAYMENTS })
    expect(frames.at(-1)!.status).toBe(true)
    const names = frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.b === PAYMENTS).flatMap((f) => f.updates.map((u: Json) => u.k))
    expect(names).toEqual(['categories', 'providerModels', 'transactions'])
    const methods = Object.keys(pushedOf(frames, 'providerModels')).map(Number)
    expect(methods.length).toBeGreaterThan(0)
    expect(methods.every((id) => shopMethods.has(id))).toBe(true)
    const transactions = Object.values(pushedOf(frames, 'transactions')).map(decode)
    expect(transactions.some((t) => t.provider === TILL)).toBe(true)
    expect(transactions.every((t) => shopMethods.has(t.provider))).toBe(true)
    expect(held.some((t) => !shopMethods.has(t.provider))).toBe(true)
  })

  it('reads its methods\' transactions by range, and no other method\'s nor any other collection', async () => {
    await start()
    const cashier = await stand.signedIn(stand.peer, CASHIER)
    const till = await cashier.request(range(['transactions'], [TILL]))
    expect(till.at(-1)!.status).toBe(true)
    expect(Object.values(pushedOf(till, 'transactions')).map(decode).every((t) => t.provider === TILL)).toBe(true)
    for (const [keys, filters] of [
      [['transactions'], [PAYBILL]],
      [['transactions'], [TILL, PAYBILL]],
      [['transactions'], []],
      [['transactions'], [0]],
      [['devices'], [TILL]],
      [['transactions', 'tempTransactions'], [TILL]],
    ] as const) {
      expect((await cashier.reply(range([...keys], [...filters]))).error, `${keys} ${filters}`).toBe(BUSINESS_UNAVAILABLE)
    }
  })

  it('claims a payment to the shop\'s till and hears of it; another business\'s payment is out of reach', async () => {
    const { company, till, paybill } = await start()
    const cashier = await stand.signedIn(stand.peer, CASHIER)
    const admin = await stand.signedIn(stand.peer, 1)

    const mine = await cashier.request(claim(till, CASHIER, 50))
    expect(mine.at(-1)!.status).toBe(true)
    expect(paymentClaimsOf(decode(pushedOf(mine, 'transactions')[String(till.id)]).details).claims.get(CASHIER)?.total).toBe(50)

    expect((await cashier.reply(claim(paybill, CASHIER, 50))).error).toBe(BUSINESS_UNAVAILABLE)
    expect((await cashier.reply({ ...claim(till, CASHIER, 0), c: MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE })).status).toBe(true)
    // nor any other request of the payments business, for its own method either
    const save = { c: MessageCode.MESSAGE_ADMIN_PAYMENT_PROVIDER_SAVE, b: PAYMENTS, id: TILL, category: 7, device: 0, sim: 0, debit: false, credit: true, name: 'Mine now', description: '', account1: '', account2: '', account3: '', account4: '' }
    expect((await cashier.reply(save)).error).toBe(BUSINESS_UNAVAILABLE)
    expect((await cashier.reply({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: PAYMENTS, command: 2, key: 'categories', item: { id: 0, name: 'x' } })).error).toBe(BUSINESS_UNAVAILABLE)

    // The administrator's claims reach the cashier for the till, not for the rentals' paybill.
    const before = cashier.got.length
    expect((await admin.reply(claim(paybill, 1, 10))).status).toBe(true)
    expect((await admin.reply(claim(till, 1, 10))).status).toBe(true)
    await cashier.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: SHOP })
    const heard = Object.values(pushedOf(cashier.got.slice(before), 'transactions')).map(decode)
    expect(heard.map((t) => t.id)).toEqual([till.id])
    expect(company.collectionsOf(PAYMENTS).has('transactions')).toBe(true)
  })
})
