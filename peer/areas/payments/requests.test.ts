// The payments area's requests against the stand-in: claims with the level
// rules, payment requests by status, gateway phones whose PINs never leave
// it, and the inbox paged by the service.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { parseJsonToSfs, sfsToJsonText } from '../../../web/foundation/sfs/index'
import { PaymentStatus } from '../../../web/payments/enums'
import { PaymentTransaction, TempTransaction, paymentClaimsOf } from '../../../web/payments/records'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { verifySecret } from '../../secrets'
import { TILL } from './seed'
import { ALREADY_CLAIMED, CLAIM_AMOUNT, CLAIM_FOR_SELF, NOT_COMPLETED, NO_SUCH_PAYMENT, REMOVE_OWN_CLAIM } from './claims'
import { NOT_NOW, PIN_NEEDED } from './requests'
import { GATEWAY_PATH, PHONE_PIN, phonePinHash } from './phones'
import { AGENT, BANK_PAYBILL, LONG_THREAD } from './requestSeed'
import { pushSms } from './hooks'

const stand = peerPerTest()
const PAYMENTS = 1
const MADE = new Date(2026, 2, 15, 12, 0, 0)

async function start() {
  const company = seedDemoCompany(MADE)
  // A cashier who may open the payments business, to try the level rules.
  company.users.get(3)!.businessId = 0
  await stand.start({ company })
  return company
}

const signedIn = (uid = 1) => stand.signedIn(stand.peer, uid)

type Client = Awaited<ReturnType<typeof signedIn>>

/** The reply frame, and the pushed records of `name` that came before it. */
async function send(c: Client, code: number, body: Json, name?: string) {
  const frames = await c.request({ c: code, b: PAYMENTS, ...body })
  const reply = frames[frames.length - 1]
  const pushed = frames.slice(0, -1).flatMap((f: Json) => (f.updates ?? []).filter((u: Json) => u.k === name).map((u: Json) => u.p))
  return { reply, pushed, frames }
}

function heldTransaction(company: ReturnType<typeof seedDemoCompany>, pick: (t: PaymentTransaction) => boolean): PaymentTransaction {
  const col = company.collectionsOf(PAYMENTS).get('transactions')!
  if (col.kind !== 'records') throw new Error('no transactions')
  return [...col.records.values()].map((r) => new PaymentTransaction().decode(r)).find(pick)!
}

const claim = (t: PaymentTransaction, userId: number, amount: number) => ({ providerId: t.provider, transactionId: t.id, userId, amount })

describe('claims on the stand-in', () => {
  it('claims within what is left, once per user, and only for oneself below manager level', async () => {
    const company = await start()
    const t = heldTransaction(company, (x) => x.status === PaymentStatus.PAYMENT_COMPLETED && x.provider === TILL && x.details.length === 0 && x.amount >= 200)
    const cashier = await signedIn(3)
    const manager = await signedIn(2)
    // A user saved before a level was chosen holds level 0, below every rank.
    const unranked = company.users.get(4)!
    Object.assign(unranked, { level: 0, businessId: 0 })
    const noLevel = await signedIn(4)

    expect((await send(cashier, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(t, 2, 10))).reply.error).toBe(CLAIM_FOR_SELF)
    expect((await send(noLevel, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(t, 2, 10))).reply.error).toBe(CLAIM_FOR_SELF)
    // The payment must be one of the method named.
    expect((await send(cashier, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, { ...claim(t, 3, 10), providerId: t.provider + 1 })).reply.error).toBe(NO_SUCH_PAYMENT)
    for (const amount of [0, -1, t.amount + 0.01]) {
      expect((await send(cashier, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(t, 3, amount))).reply.error, `amount ${amount}`).toBe(CLAIM_AMOUNT)
    }
    const mine = await send(cashier, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(t, 3, 19.99), 'transactions')
    expect(mine.reply.status).toBe(true)
    const pushed = new PaymentTransaction().decode(parseJsonToSfs(JSON.stringify(Object.values<Json>(mine.pushed[0])[0])))
    expect(paymentClaimsOf(pushed.details).claims.get(3)?.total).toBe(19.99)
    expect((await send(cashier, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(t, 3, 1))).reply.error).toBe(ALREADY_CLAIMED)

    // The manager claims the exact rest for the super user; a cent more is refused.
    const rest = Math.round(t.amount * 100 - 1_999) / 100
    expect((await send(manager, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(t, 1, rest + 0.01))).reply.error).toBe(CLAIM_AMOUNT)
    expect((await send(manager, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(t, 1, rest))).reply.status).toBe(true)

    // Removing: the cashier only their own, the super user and the manager anyone's.
    const remove = (userId: number) => ({ providerId: t.provider, transactionId: t.id, userId, amount: 0 })
    expect((await send(cashier, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE, remove(1))).reply.error).toBe(REMOVE_OWN_CLAIM)
    expect((await send(noLevel, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE, remove(1))).reply.error).toBe(REMOVE_OWN_CLAIM)
    const superUser = await signedIn(1)
    expect((await send(superUser, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE, remove(3))).reply.status).toBe(true)
    expect((await send(manager, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE, remove(1))).reply.status).toBe(true)
    expect(heldTransaction(company, (x) => x.id === t.id).details.length).toBe(0)

    const failed = heldTransaction(company, (x) => x.status === PaymentStatus.PAYMENT_FAILED)
    expect((await send(manager, MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, claim(failed, 2, 1))).reply.error).toBe(NOT_COMPLETED)
  })
})

describe('payment requests on the stand-in', () => {
  it('takes an agent request only with a PIN, and row actions only from their statuses', async () => {
    const company = await start()
    const admin = await signedIn(1)
    const model = Object.assign(new TempTransaction(), { provider: AGENT, amount: 1500, phone: '0712345678', kid: '30218845' }).encode()
    const body = (uPin: number) => ({ model: JSON.parse(sfsToJsonText(model)), uPin })
    expect((await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_MANUAL_CREATE, body(0))).reply.error).toBe(PIN_NEEDED)
    const made = await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_MANUAL_CREATE, body(1234), 'tempTransactions')
    expect(made.reply.status).toBe(true)
    const created = Object.values<Json>(made.pushed[0])[0]
    expect([created.provider, created.amount, created.status, created.uid]).toEqual([AGENT, 1500, PaymentStatus.PAYMENT_PENDING, 1])

    const requests = company.collectionsOf(PAYMENTS).get('tempTransactions')!
    if (requests.kind !== 'records') throw new Error('no requests')
    const byStatus = (status: number) => [...requests.records.values()].map((r) => new TempTransaction().decode(r)).find((t) => t.provider === BANK_PAYBILL && t.status === status)!
    const act = (code: number, t: TempTransaction) => send(admin, code, { provider: t.provider, tId: t.id })
    const { PAYMENT_PENDING, PAYMENT_FAILED, PAYMENT_CONFIRMED, PAYMENT_COMPLETED } = PaymentStatus
    expect((await act(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_RETRY, byStatus(PAYMENT_PENDING))).reply.error).toBe(NOT_NOW)
    expect((await act(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_REMOVE, byStatus(PAYMENT_COMPLETED))).reply.error).toBe(NOT_NOW)
    expect((await act(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_CANCEL, byStatus(PAYMENT_FAILED))).reply.error).toBe(NOT_NOW)
    const confirmed = byStatus(PAYMENT_CONFIRMED)
    expect((await act(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_CANCEL, confirmed)).reply.status).toBe(true)
    expect(new TempTransaction().decode(requests.records.get(String(confirmed.id))!).status).toBe(PaymentStatus.PAYMENT_CANCELLED)
    const failed = byStatus(PAYMENT_FAILED)
    expect((await act(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_RETRY, failed)).reply.status).toBe(true)
    expect((await act(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_REMOVE, confirmed)).reply.status).toBe(true)
    expect(requests.records.has(String(confirmed.id))).toBe(false)
  })
})

describe('gateway phones on the stand-in', () => {
  it('keeps a phone PIN as a hash and sends it nowhere', async () => {
    const company = await start()
    const admin = await signedIn(1)
    const watcher = await signedIn(2)
    expect((await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_CREATE, { name: 'Back office', sim: 2, pin: '123' })).reply.error).toBe(PHONE_PIN)
    const made = await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_CREATE, { name: 'Back office', sim: 2, pin: '918273' }, 'devices')
    expect(made.reply.status).toBe(true)
    expect([made.reply.pin, made.reply.gatewayPath, made.reply.name]).toEqual(['', GATEWAY_PATH, 'Back office'])
    const id = made.reply.deviceId
    expect(await verifySecret('918273', phonePinHash(company.businesses.get(PAYMENTS)!, id)!)).toBe(true)
    // An empty PIN keeps the current one.
    const edited = await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_UPDATE, { name: 'Back office phone', sim: 1, pin: '', deviceId: id })
    expect(edited.reply.status).toBe(true)
    expect(await verifySecret('918273', phonePinHash(company.businesses.get(PAYMENTS)!, id)!)).toBe(true)
    const details = await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_CONNECTION, { deviceId: id })
    expect(details.reply.pin).toBe('')
    const everything = [...made.frames, ...edited.frames, ...details.frames, ...watcher.got].map((f) => JSON.stringify(f))
    expect(everything.filter((text) => text.includes('918273'))).toEqual([])
  })

  it('pages threads and a long conversation by keyset, logs replies and pushes an arriving SMS', async () => {
    await start()
    const admin = await signedIn(1)
    const query = (body: Json) => send(admin, MessageCode.MESSAGE_ADMIN_PAYMENTS_SMS_QUERY, { deviceId: 1, address: '', query: '', beforeTs: 0, beforeId: 0, offset: 0, limit: 20, ...body })
    const first = (await query({ mode: 'threads' })).reply
    expect([first.threads.length, first.hasMore, first.nextOffset]).toEqual([20, true, 20])
    const second = (await query({ mode: 'threads', offset: first.nextOffset })).reply
    expect(second.threads.length).toBe(first.total - 20)
    expect((await query({ mode: 'threads', limit: 5000 })).reply.threads.length).toBe(first.total)

    const seen: number[] = []
    let page = (await query({ mode: 'messages', address: LONG_THREAD, limit: 30 })).reply
    for (;;) {
      seen.push(...page.messages.map((m: Json) => m.id))
      if (!page.hasMore) break
      page = (await query({ mode: 'messages', address: LONG_THREAD, limit: 30, beforeTs: page.nextBeforeTs, beforeId: page.nextBeforeId })).reply
    }
    expect(seen.length).toBe(76)
    expect(new Set(seen).size).toBe(76)

    const reply = await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_SMS_REPLY, { deviceId: 1, phoneNumber: LONG_THREAD, message: '  Karibu tena!  ' }, 'smsMessages')
    expect(reply.reply.status).toBe(true)
    expect(Object.values<Json>(reply.pushed[0]).map((m) => [m.body, m.subtype, m.sender])).toEqual([['Karibu tena!', 2, LONG_THREAD]])
    expect((await send(admin, MessageCode.MESSAGE_ADMIN_PAYMENT_SMS_REPLY, { deviceId: 1, phoneNumber: LONG_THREAD, message: '   ' })).reply.status).toBe(false)

    const arrived = pushSms(stand.peer, 1, LONG_THREAD, 'Asante sana')
    await expect.poll(() => admin.texts.some((f) => f.includes('Asante sana'))).toBe(true)
    const newest = (await query({ mode: 'messages', address: LONG_THREAD, limit: 1 })).reply.messages[0]
    expect([newest.id, newest.body]).toEqual([arrived.id, 'Asante sana'])
  })
})
