// Payment methods and a paybill's payments on the stand-in: the save checks,
// PINs sealed apart and sent nowhere, a move to Cash clearing the accounts,
// and retry and cancel on recorded payments by status and reference.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { PaymentStatus } from '../../../web/payments/enums'
import { PaymentProvider, PaymentTransaction, ProviderConfig, TempTransaction } from '../../../web/payments/records'
import { parseJsonToSfs, sfsToJsonText } from '../../../web/foundation/sfs/index'
import { peerPerTest, until, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { BUSINESS_UNAVAILABLE } from '../../handshake'
import { METHOD_ACCOUNT, METHOD_CATEGORY, METHOD_DESCRIPTION, METHOD_DIRECTION, METHOD_NAME, METHOD_PHONE, METHOD_SIM } from './methods'
import { openMethodSecret } from './methodSecrets'
import { FIRST_REQUEST_ID, NO_SUCH_METHOD, NOT_NOW } from './requests'
import { NO_SUCH_PAYMENT } from './paybillRows'
import { PAYBILL } from './seed'
import { BANK_PAYBILL, CLIENT } from './requestSeed'

const stand = peerPerTest()
const PAYMENTS = 1
const MADE = new Date(2026, 2, 15, 12, 0, 0)

async function start() {
  const company = seedDemoCompany(MADE)
  await stand.start({ company })
  return company
}
type Company = Awaited<ReturnType<typeof start>>
type Client = Awaited<ReturnType<typeof stand.signedIn>>

const method = (fields: Json = {}) => ({
  c: MessageCode.MESSAGE_ADMIN_PAYMENT_PROVIDER_SAVE, b: PAYMENTS,
  id: 0, category: 7, device: 1, sim: 1, debit: false, credit: true, name: 'Till A', description: 'Front counter',
  account1: 'TILL A', account2: 'tillaspaybill', account3: '5550123', account4: '', ...fields,
})

/** The records of `name` pushed before the reply, by key, decoded. */
function pushed<T>(frames: Json[], name: string, make: () => { decode(o: ReturnType<typeof parseJsonToSfs>): T }): T[] {
  return frames.slice(0, -1).flatMap((f: Json) => (f.updates ?? []).filter((u: Json) => u.k === name).flatMap((u: Json) => Object.values<Json>(u.p)))
    .map((p) => make().decode(parseJsonToSfs(JSON.stringify(p))))
}

const held = (company: Company, name: string) => {
  const col = company.collectionsOf(PAYMENTS).get(name)
  if (col?.kind !== 'records') throw new Error(`no ${name}`)
  return col.records
}
const storedMethod = (company: Company, id: number) => new PaymentProvider().decode(held(company, 'providerModels').get(String(id))!)
const business = (company: Company) => company.businesses.get(PAYMENTS)!

async function watching(): Promise<Client> {
  const watcher = await stand.signedIn(stand.peer, 2)
  expect((await watcher.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: PAYMENTS })).status).toBe(true)
  return watcher
}

describe('saving a payment method on the stand-in', () => {
  it.each([
    ['a one-letter name', { name: ' A ' }, METHOD_NAME],
    ['a name of 81 characters', { name: 'x'.repeat(81) }, METHOD_NAME],
    ['a description of 161 characters', { description: 'x'.repeat(161) }, METHOD_DESCRIPTION],
    ['an account field of 101 characters', { account2: 'x'.repeat(101) }, METHOD_ACCOUNT],
    ['neither money in nor money out', { credit: false, debit: false }, METHOD_DIRECTION],
    ['an unknown category', { category: 12 }, METHOD_CATEGORY],
    ['an unknown phone', { device: 99 }, METHOD_PHONE],
    ['SIM 5', { sim: 5 }, METHOD_SIM],
    ['SIM -1', { sim: -1 }, METHOD_SIM],
    ['a method that does not exist', { id: 999 }, NO_SUCH_METHOD],
  ])('refuses %s and changes nothing', async (_, fields, error) => {
    const company = await start()
    const before = [...held(company, 'providerModels').keys()]
    const admin = await stand.signedIn(stand.peer, 1)
    expect((await admin.reply(method(fields))).error).toBe(error)
    expect([...held(company, 'providerModels').keys()]).toEqual(before)
  })

  it('refuses a session that may not open the payments business', async () => {
    await start()
    const cashier = await stand.signedIn(stand.peer, 3)
    expect((await cashier.reply(method())).error).toBe(BUSINESS_UNAVAILABLE)
  })

  it('creates a method with the next id and a configuration, pushed before the reply, its PIN sealed and sent nowhere', async () => {
    const company = await start()
    const admin = await stand.signedIn(stand.peer, 1)
    const watcher = await watching()
    const next = Math.max(...[...held(company, 'providerModels').keys()].map(Number)) + 1
    const frames = await admin.request(method({ name: '  Till A  ', account4: 'pin-9051' }))
    expect(frames.at(-1)!.status).toBe(true)
    const [made] = pushed(frames, 'providerModels', () => new PaymentProvider())
    expect([made.id, made.name, made.category, made.device, made.sim, made.account3, made.account4]).toEqual([next, 'Till A', 7, 1, 1, '5550123', ''])
    const [config] = pushed(frames, 'providerConfigs', () => new ProviderConfig())
    expect([config.id, config.sim, config.pin, config.pin2]).toEqual([next, 1, '', ''])
    expect(openMethodSecret(business(company), next, 'account4')).toBe('pin-9051')

    // An agent's two PINs, then an edit that leaves both blank: they are kept, and never sent.
    const agent = await admin.request(method({ category: 4, name: 'Corner Agent', account3: 'pin-7093', account4: 'pin-6021', debit: true }))
    const [agentMade] = pushed(agent, 'providerModels', () => new PaymentProvider())
    expect([agentMade.account3, agentMade.account4]).toEqual(['', ''])
    const edit = await admin.request(method({ id: agentMade.id, category: 4, name: 'Corner Agent 2', account3: '', account4: '', debit: true }))
    expect(edit.at(-1)!.status).toBe(true)
    expect([openMethodSecret(business(company), agentMade.id, 'account3'), openMethodSecret(business(company), agentMade.id, 'account4')]).toEqual(['pin-7093', 'pin-6021'])
    expect(storedMethod(company, agentMade.id).name).toBe('Corner Agent 2')

    await until(() => watcher.texts.some((t) => t.includes('Corner Agent 2')))
    const fresh = await stand.signedIn(stand.peer, 1)
    await fresh.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: PAYMENTS })
    for (const c of [admin, watcher, fresh]) {
      expect(c.texts.some((t) => t.includes('Corner Agent'))).toBe(true)
      // The typed secrets themselves: a right's name such as "payments.change_pin-5" is no secret.
      expect(c.texts.filter((t) => /pin-\d{4}/.test(t))).toEqual([])
      // Every method any frame carries has its PIN fields empty.
      const methods = pushed([...c.got, {}], 'providerModels', () => new PaymentProvider())
      expect(methods.length).toBeGreaterThan(2)
      expect(methods.filter((m) => m.account4 !== '' || (m.category === 4 && m.account3 !== ''))).toEqual([])
    }
  })

  it('keeps a stored PIN on an edit with an empty fourth account, replaces it when one is typed, and clears all four on a move to Cash', async () => {
    const company = await start()
    const admin = await stand.signedIn(stand.peer, 1)
    const [made] = pushed(await admin.request(method({ account4: '9051' })), 'providerModels', () => new PaymentProvider())
    await admin.request(method({ id: made.id, account1: 'TILL B', account4: '' }))
    expect([storedMethod(company, made.id).account1, openMethodSecret(business(company), made.id, 'account4')]).toEqual(['TILL B', '9051'])
    await admin.request(method({ id: made.id, account4: '3307' }))
    expect(openMethodSecret(business(company), made.id, 'account4')).toBe('3307')

    // The client sends Cash with its accounts empty; typed values are dropped all the same.
    const cash = await admin.request(method({ id: made.id, category: 1, device: 1, sim: 2, account1: 'x', account2: 'y', account3: 'z', account4: '' }))
    const [moved] = pushed(cash, 'providerModels', () => new PaymentProvider())
    expect([moved.category, moved.device, moved.sim, moved.account1, moved.account2, moved.account3, moved.account4]).toEqual([1, 0, 0, '', '', '', ''])
    expect(openMethodSecret(business(company), made.id, 'account4')).toBeUndefined()
  })
})

describe("a paybill's payments on the stand-in", () => {
  const seeded = (company: Company, pick: (t: PaymentTransaction) => boolean) =>
    [...held(company, 'transactions').values()].map((r) => new PaymentTransaction().decode(r)).find((t) => t.provider === PAYBILL && pick(t))!
  const act = (c: Client, code: number, t: { provider: number; id: number }) => c.request({ c: code, b: PAYMENTS, provider: t.provider, tId: t.id })
  const { PAYMENT_PENDING, PAYMENT_PROCESSING, PAYMENT_FAILED, PAYMENT_CANCELLED, PAYMENT_COMPLETED } = PaymentStatus
  const RETRY = MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_RETRY
  const CANCEL = MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_CANCEL

  it('retries only a failed or cancelled payment without a reference, and cancels only one still under way', async () => {
    const company = await start()
    const admin = await stand.signedIn(stand.peer, 1)
    const failedWithRef = seeded(company, (t) => t.status === PAYMENT_FAILED && t.reference !== '')
    const completed = seeded(company, (t) => t.status === PAYMENT_COMPLETED)
    const pending = seeded(company, (t) => t.status === PAYMENT_PENDING)
    for (const [code, t] of [[RETRY, failedWithRef], [RETRY, completed], [RETRY, pending], [CANCEL, completed], [CANCEL, failedWithRef]] as const) {
      expect((await act(admin, code, t)).at(-1)!.error, `${code} on ${t.status}`).toBe(NOT_NOW)
    }
    expect((await act(admin, RETRY, { provider: BANK_PAYBILL, id: failedWithRef.id })).at(-1)!.error).toBe(NO_SUCH_PAYMENT)

    const failed = seeded(company, (t) => t.status === PAYMENT_FAILED && t.reference === '')
    const retried = pushed(await act(admin, RETRY, failed), 'transactions', () => new PaymentTransaction())
    expect(retried.map((t) => [t.id, t.status, t.remarks])).toEqual([[failed.id, PAYMENT_PROCESSING, '']])
    const cancelled = pushed(await act(admin, CANCEL, failed), 'transactions', () => new PaymentTransaction())
    expect(cancelled.map((t) => [t.id, t.status, t.cancelled !== ''])).toEqual([[failed.id, PAYMENT_CANCELLED, true]])
    // Cancelled without a reference, it may be tried again, no longer marked cancelled; a cancelled one is not cancelled twice.
    expect((await act(admin, CANCEL, failed)).at(-1)!.error).toBe(NOT_NOW)
    const again = pushed(await act(admin, RETRY, failed), 'transactions', () => new PaymentTransaction())
    expect(again.map((t) => [t.id, t.status, t.cancelled])).toEqual([[failed.id, PAYMENT_PROCESSING, '']])
  })

  it('finds a payment of an older month too', async () => {
    const company = await start()
    const admin = await stand.signedIn(stand.peer, 1)
    const older = [...company.historyOf(PAYMENTS, 'transactions').values()].map((r) => new PaymentTransaction().decode(r)).find((t) => t.provider === PAYBILL && t.status === PAYMENT_COMPLETED)!
    expect(held(company, 'transactions').has(String(older.id))).toBe(false)
    expect((await act(admin, CANCEL, older)).at(-1)!.error).toBe(NOT_NOW)
  })

  it('numbers payment requests apart from recorded payments, so the same requests still reach the pending panel', async () => {
    const company = await start()
    const admin = await stand.signedIn(stand.peer, 1)
    const requests = [...held(company, 'tempTransactions').values()].map((r) => new TempTransaction().decode(r))
    expect(requests.every((t) => t.id >= FIRST_REQUEST_ID && !held(company, 'transactions').has(String(t.id)))).toBe(true)
    const failedRequest = requests.find((t) => t.provider === BANK_PAYBILL && t.status === PAYMENT_FAILED)!
    const frames = await act(admin, RETRY, failedRequest)
    expect(pushed(frames, 'tempTransactions', () => new TempTransaction()).map((t) => [t.id, t.status])).toEqual([[failedRequest.id, PAYMENT_PROCESSING]])
    expect(pushed(frames, 'transactions', () => new PaymentTransaction())).toEqual([])

    // With every request gone, a new one still takes an id apart from the payments.
    held(company, 'tempTransactions').clear()
    const model = JSON.parse(sfsToJsonText(Object.assign(new TempTransaction(), { provider: CLIENT, amount: 300, phone: '0711000333' }).encode()))
    const made = pushed(await admin.request({ c: MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_MANUAL_CREATE, b: PAYMENTS, model, uPin: 1234 }), 'tempTransactions', () => new TempTransaction())
    expect(made.map((t) => t.id)).toEqual([FIRST_REQUEST_ID])
  })
})
