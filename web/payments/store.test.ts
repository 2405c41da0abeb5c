// The payments business store: its collections as sync pushes fill them, the
// page state per provider, and the actions' requests, busy flags and toasts.
import { describe, expect, it } from 'vitest'
import { SFSObject, parseJsonToSfs } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { createBusinessRegistry } from '../foundation/business/registry'
import { loadModuleStores, moduleStoreFor } from '../foundation/business/moduleStores'
import { KeyKind, ModuleType, StoreOp, type OnFailed, type OnSuccess } from '../foundation/business/types'
import { fakeService } from '../testing/fakeService'
import { registerAreas } from '../areas'
import { createPaymentsBusiness, type PaymentsBusiness } from './store'
import { TempTransaction } from './records'
import { INVALID_AMOUNT_ERROR, INVALID_PIN_ERROR, NO_FORM_ERROR } from './actions'
import type { ProviderBusyFlag } from './pageState'
import { recordRequests } from '../testing/recordRequests'
import { NOT_CONNECTED, type OutcomeNotifier } from '../foundation/business/requestOutcome'

function environment(connected = true) {
  const sent: { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
  const toasts: string[] = []
  const notifier: OutcomeNotifier = {
    postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
    postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
  }
  const ctx = {
    now: () => 1_767_225_600_000,
    sendMessageRequest: recordRequests(sent, () => connected),
  }
  const registry = createBusinessRegistry(ctx)
  const created = createPaymentsBusiness(ctx, () => notifier)
  Object.assign(created.model, { id: 1, type: ModuleType.SUITE_USER_PAYMENTS })
  registry.register(1, created)
  const store = registry.getBusiness(1) as PaymentsBusiness
  const push = (...updates: { k: string; o?: number; p: unknown }[]) =>
    registry.processMessage(
      MessageCode.MESSAGE_STORE_SYNC,
      1,
      parseJsonToSfs(JSON.stringify({ b: 1, updates: updates.map((u) => ({ b: 1, o: StoreOp.STORE_UPSERT, ...u })) })),
    )
  return { store, sent, toasts, push }
}

const provider = (id: number, name: string) => ({ id, category: 6, name })

describe('payments business store', () => {
  it('fills its seven collections from sync pushes; SMS are keyed by text', () => {
    const { store, push } = environment()
    push(
      { k: 'categories', p: { '6': { id: 6, name: 'Mpesa Paybill' } } },
      { k: 'providerModels', p: { '3': provider(3, 'Riverside Paybill') } },
      { k: 'providerConfigs', p: { '3': { id: 3, hasBalance: true, balance: 1200.5 } } },
      { k: 'transactions', p: { '10': { id: 10, provider: 3, amount: 500, cumulativeBalance: 7 } } },
      { k: 'tempTransactions', p: { '11': { id: 11, provider: 3, amount: 20 } } },
      { k: 'devices', p: { '2': { id: 2, name: 'Till phone', batteryLevel: 80 } } },
      { k: 'smsMessages', p: { '2-1767225600000': { id: 1, deviceId: 2, body: 'Confirmed.' }, '017': { id: 17, body: 'x' } } },
    )
    expect([
      store.categories.get(6)?.name,
      store.providerModels.get(3)?.name,
      store.providerConfigs.get(3)?.balance,
      store.transactions.get(10)?.cumulativeBalance,
      store.tempTransactions.get(11)?.amount,
      store.devices.get(2)?.batteryLevel,
    ]).toEqual(['Mpesa Paybill', 'Riverside Paybill', 1200.5, 7, 20, 80])
    expect([...store.smsMessages.keys()]).toEqual(['2-1767225600000', '017'])
    expect(store.storeMap.smsMessages.keyType).toBe(KeyKind.KEY_STRING)
  })

  it('gives each provider a page state on its first upsert, keeps it across upserts and after its removal', () => {
    const { store, push } = environment()
    push({ k: 'providerModels', p: { '2': provider(2, 'Till'), '3': provider(3, 'Paybill') } })
    expect([...store.providerObjects.keys()]).toEqual([2, 3])
    const state = store.providerObjects.get(3)!
    expect(state).toMatchObject({
      searchTerm: '',
      selectedStatus: 'all',
      selectedUser: 'all',
      activeTab: 0,
      customDateRange: { startDate: '', endDate: '', timeFilter: 'today' },
      submittingTransaction: false,
      submittingRefreshBalance: false,
      submittingChangePin: false,
    })
    state.searchTerm = 'SLK'
    push({ k: 'providerModels', p: { '3': provider(3, 'Paybill renamed'), '4': provider(4, 'Bank') } })
    push({ k: 'providerModels', o: StoreOp.STORE_REMOVE, p: { '3': {} } })
    push({ k: 'providerModels', o: StoreOp.STORE_CLEAR, p: {} })
    expect(store.providerModels.size).toBe(0)
    expect([...store.providerObjects.keys()]).toEqual([2, 3, 4])
    expect(store.providerObjects.get(3)!.searchTerm).toBe('SLK')
    // Each provider has its own state and its own form.
    expect(store.providerObjects.get(2)!.editForm).not.toBe(store.providerObjects.get(4)!.editForm)
  })

  it('starts with a chat state for WhatsApp device 1, empty demo maps and the payments sidebar', () => {
    const { store } = environment()
    expect([...store.whatsappObjects]).toEqual([[1, { activeContact: null, search: '', message: '', media: null, replyTo: null, loading: false }]])
    expect([store.whatsappDevices.size, store.whatsappContacts.size, store.whatsappMessages.size]).toEqual([0, 0, 0])
    store.makeAdminRoutes()
    expect(store.adminRoutes.map((r) => `${r.id} ${r.icon} ${r.label} ${r.active}`)).toEqual([
      'dashboard 📈 Dashboard true',
      'devices 📱 Devices true',
      'methods 💳 Payment methods true',
    ])
  })

  it('is what a payments business gets once the areas are registered, a new one each time', async () => {
    const ctx = { now: () => 0, sendMessageRequest: () => 0 }
    registerAreas()
    await loadModuleStores([ModuleType.SUITE_USER_PAYMENTS])
    const a = moduleStoreFor(ModuleType.SUITE_USER_PAYMENTS, ctx) as PaymentsBusiness
    const b = moduleStoreFor(ModuleType.SUITE_USER_PAYMENTS, ctx) as PaymentsBusiness
    expect(Object.keys(a.storeMap)).toEqual(['categories', 'providerModels', 'providerConfigs', 'transactions', 'tempTransactions', 'devices', 'smsMessages'])
    expect(a.providerObjects).not.toBe(b.providerObjects)
    expect(Object.keys(moduleStoreFor(ModuleType.SUITE_USER_FLEET, ctx).storeMap)).toEqual([])
  })
})

type ActionCase = {
  name: string
  call: (s: PaymentsBusiness) => number
  code: number
  body: Record<string, unknown>
  flag?: ProviderBusyFlag
  success: string | null
  failure: string
}

const claimBody = () => {
  const o = new SFSObject()
  o.putLong('tId', 10)
  o.putDouble('amount', 250)
  return o
}

const ACTIONS: ActionCase[] = [
  { name: 'API_BALANCE_REFRESH', call: (s) => s.API_BALANCE_REFRESH(3), code: 610, body: { provider: 3, command: 'balance' }, flag: 'submittingRefreshBalance', success: 'Balance Refresh:Balance request started succesfully!', failure: 'Balance Refresh' },
  { name: 'API_CONFIRM_TRANSACTION', call: (s) => s.API_CONFIRM_TRANSACTION(3, 10, 100), code: 610, body: { provider: 3, command: 'confirmTransaction', tStatus: 100, tId: 10 }, flag: 'submittingConfirmTransaction', success: 'Confirm Transaction:Transaction updated succesfully!', failure: 'Confirm Transaction' },
  { name: 'API_RETRY_TRANSACTION', call: (s) => s.API_RETRY_TRANSACTION(3, 10), code: 612, body: { provider: 3, tId: 10 }, flag: 'submittingRetryTransaction', success: 'Retry Transaction:Transaction started retry succesfully!', failure: 'Retry Transaction' },
  { name: 'API_CANCEL_TRANSACTION', call: (s) => s.API_CANCEL_TRANSACTION(3, 10), code: 613, body: { provider: 3, tId: 10 }, flag: 'submittingCancelTransaction', success: 'Cancel Transaction:Transaction canceled succesfully!', failure: 'Cancel Transaction' },
  { name: 'API_MOVE_FLOAT', call: (s) => s.API_MOVE_FLOAT(3, 1500), code: 610, body: { provider: 3, command: 'moveFloat', amount: 1500 }, flag: 'submittingMoveFloat', success: 'Move Float:Move float started succesfully!', failure: 'Move Float' },
  { name: 'API_CHANGE_PIN', call: (s) => s.API_CHANGE_PIN(3, 1234, 4321), code: 610, body: { provider: 3, oldPin: 1234, newPin: 4321, command: 'changeAgentPin' }, flag: 'submittingChangePin', success: 'Change PIN:MPESA PIN changed successfully!', failure: 'Change PIN' },
  { name: 'API_REMOVE_TRANSACTION', call: (s) => s.API_REMOVE_TRANSACTION(3, 10), code: 605, body: { provider: 3, tId: 10 }, success: 'Remove Transaction:Transaction removed successfully!', failure: 'Remove Transaction' },
  { name: 'API_CLAIM_PAYMENT', call: (s) => s.API_CLAIM_PAYMENT(claimBody()), code: 614, body: { tId: 10, amount: 250 }, success: 'Payment Claim:Payment claimed successfully!', failure: 'Payment Claim Error' },
  { name: 'API_REMOVE_CLAIM', call: (s) => s.API_REMOVE_CLAIM(claimBody()), code: 615, body: { tId: 10, amount: 250 }, success: 'Remove Claim:Claim removed successfully!', failure: 'Remove Claim Error' },
  { name: 'API_WHATSAPP_SEND_MESSAGE', call: (s) => s.API_WHATSAPP_SEND_MESSAGE(1, '0712345678', 'Habari'), code: 3001, body: { device: 1, phone: '0712345678', content: 'Habari' }, success: 'WhatsApp:Message sent successfully!', failure: 'WhatsApp' },
  { name: 'API_WHATSAPP_SEND_MEDIA', call: (s) => s.API_WHATSAPP_SEND_MEDIA(1, '0712345678', 'Risiti', '/uploads/r.pdf', 'application/pdf'), code: 3005, body: { device: 1, phone: '0712345678', content: 'Risiti', media: '/uploads/r.pdf', mime: 'application/pdf' }, success: 'WhatsApp:Media sent successfully!', failure: 'WhatsApp' },
  { name: 'API_WHATSAPP_GET_HISTORY', call: (s) => s.API_WHATSAPP_GET_HISTORY(1, '0712345678'), code: 3002, body: { device: 1, phone: '0712345678' }, success: null, failure: 'WhatsApp' },
  { name: 'API_WHATSAPP_MARK_READ', call: (s) => s.API_WHATSAPP_MARK_READ(1, 44), code: 3003, body: { device: 1, contact: 44 }, success: null, failure: 'WhatsApp' },
  { name: 'API_WHATSAPP_REFRESH_CONTACTS', call: (s) => s.API_WHATSAPP_REFRESH_CONTACTS(1), code: 3004, body: { device: 1 }, success: 'WhatsApp:Contacts refreshed successfully!', failure: 'WhatsApp' },
]

describe('payments actions', () => {
  it.each(ACTIONS.flatMap((a) => [{ ...a, ok: true }, { ...a, ok: false }]))('$name sends $code; on ok=$ok it clears its flag and toasts', (a) => {
    const { store, sent, toasts, push } = environment()
    push({ k: 'providerModels', p: { '3': provider(3, 'Agent') } })
    const state = store.providerObjects.get(3)!
    if (a.flag) state[a.flag] = true
    expect(a.call(store)).toBe(1)
    expect(sent.map((s) => [s.code, JSON.stringify(s.json)])).toEqual([[a.code, JSON.stringify({ ...a.body, b: 1 })]])
    if (a.ok) sent[0].onSuccess!(new SFSObject())
    else sent[0].onFailed!('Huduma haipatikani')
    if (a.flag) expect(state[a.flag]).toBe(false)
    expect(toasts).toEqual(a.ok ? (a.success ? [`success:${a.success}`] : []) : [`error:${a.failure}:Huduma haipatikani`])
  })

  it('sends the provider\'s form as the new transaction, with the PIN as a number', () => {
    const { store, sent, push } = environment()
    push({ k: 'providerModels', p: { '3': provider(3, 'Agent') } })
    const state = store.providerObjects.get(3)!
    Object.assign(state.editForm, { provider: 3, amount: 750, phone: '0712345678', subtype: 0 })
    state.submittingTransaction = true
    store.API_SUBMIT_TRANSACTION(3, 2580)
    expect(sent[0].code).toBe(602)
    expect(Object.keys(sent[0].json)).toEqual(['model', 'uPin', 'b'])
    expect(sent[0].json).toMatchObject({ model: { provider: 3, amount: 750, phone: '0712345678', cumulativeBalance: 0 }, uPin: 2580 })
    sent[0].onFailed!(null)
    expect(state.submittingTransaction).toBe(false)
  })

  it('keeps a refused form for another try and puts a new one in place once the service takes it', () => {
    const { store, sent, push } = environment()
    push({ k: 'providerModels', p: { '3': provider(3, 'Agent') } })
    const state = store.providerObjects.get(3)!
    Object.assign(state.editForm, { provider: 3, amount: 750, phone: '0712345678' })
    store.API_SUBMIT_TRANSACTION(3, 1234)
    sent[0].onFailed!('Float too low')
    expect([state.editForm.amount, state.editForm.phone]).toEqual([750, '0712345678'])
    store.API_SUBMIT_TRANSACTION(3, 1234)
    sent[1].onSuccess!(new SFSObject())
    expect([state.editForm.provider, state.editForm.amount, state.editForm.phone, state.editForm instanceof TempTransaction]).toEqual([3, 0, '', true])
  })

  it('tells the PIN page of a change the service took, and of none it refused', () => {
    const { store, sent, push } = environment()
    push({ k: 'providerModels', p: { '3': provider(3, 'Agent') } })
    const changed: string[] = []
    store.API_CHANGE_PIN(3, 1234, 4321, () => changed.push('first'))
    store.API_CHANGE_PIN(3, 468, 4321, () => changed.push('second'))
    sent[0].onFailed!('The old PIN is not correct.')
    sent[1].onSuccess!(new SFSObject())
    expect(changed).toEqual(['second'])
  })

  it.each([
    { name: 'a PIN that is not a whole number', call: (s: PaymentsBusiness) => s.API_SUBMIT_TRANSACTION(3, 12.5), flag: 'submittingTransaction', toast: `error:Create Transaction:${INVALID_PIN_ERROR}` },
    { name: 'a form of a provider not loaded', call: (s: PaymentsBusiness) => s.API_SUBMIT_TRANSACTION(9, 2580), flag: null, toast: `error:Create Transaction:${NO_FORM_ERROR}` },
    { name: 'a new PIN that is not a number', call: (s: PaymentsBusiness) => s.API_CHANGE_PIN(3, 1234, NaN), flag: 'submittingChangePin', toast: `error:Change PIN:${INVALID_PIN_ERROR}` },
    { name: 'an amount of zero', call: (s: PaymentsBusiness) => s.API_MOVE_FLOAT(3, 0), flag: 'submittingMoveFloat', toast: `error:Move Float:${INVALID_AMOUNT_ERROR}` },
  ] as const)('refuses $name without sending, and clears its flag', ({ call, flag, toast }) => {
    const { store, sent, toasts, push } = environment()
    push({ k: 'providerModels', p: { '3': provider(3, 'Agent') } })
    if (flag) store.providerObjects.get(3)![flag] = true
    expect(call(store)).toBe(0)
    expect(sent).toEqual([])
    expect(toasts).toEqual([toast])
    if (flag) expect(store.providerObjects.get(3)![flag]).toBe(false)
  })

  it('clears the busy flag with an error when the request cannot be sent', () => {
    const { store, toasts, push } = environment(false)
    push({ k: 'providerModels', p: { '3': provider(3, 'Agent') } })
    store.providerObjects.get(3)!.submittingRefreshBalance = true
    expect(store.API_BALANCE_REFRESH(3)).toBe(0)
    expect(store.providerObjects.get(3)!.submittingRefreshBalance).toBe(false)
    expect(toasts).toEqual([`error:Balance Refresh:${NOT_CONNECTED}`])
  })

  it.each([
    ['API_WHATSAPP_GET_HISTORY', (s: PaymentsBusiness) => s.API_WHATSAPP_GET_HISTORY(5, '0712345678')],
    ['API_WHATSAPP_REFRESH_CONTACTS', (s: PaymentsBusiness) => s.API_WHATSAPP_REFRESH_CONTACTS(5)],
  ] as const)('%s shows the device as loading until the reply, creating its chat state first', (_n, call) => {
    const { store, sent } = environment()
    call(store)
    expect(store.whatsappObjects.get(5)).toMatchObject({ loading: true, activeContact: null })
    sent[0].onFailed!('x')
    expect(store.whatsappObjects.get(5)!.loading).toBe(false)
    expect(store.whatsappObjects.get(1)!.loading).toBe(false)
  })

  it('API_BALANCE_REFRESH goes out on the connection as 610 with the request envelope, and a refusal clears its flag', () => {
    const svc = fakeService()
    const business = createPaymentsBusiness({ sendMessageRequest: svc.store.comm.sendMessageRequest, now: () => 0 })
    Object.assign(business.model, { id: 1, type: ModuleType.SUITE_USER_PAYMENTS })
    svc.store.business.register(1, business)
    const store = svc.store.business.getBusiness(1) as PaymentsBusiness
    svc.store.business.processMessage(
      MessageCode.MESSAGE_STORE_SYNC,
      1,
      parseJsonToSfs(JSON.stringify({ b: 1, updates: [{ b: 1, k: 'providerModels', o: 2, p: { '3': provider(3, 'Agent') } }] })),
    )
    store.providerObjects.get(3)!.submittingRefreshBalance = true
    store.API_BALANCE_REFRESH(3)
    const frame = svc.sent.at(-1)!
    expect(Object.keys(frame).sort()).toEqual(['b', 'c', 'command', 'provider', 'r'])
    expect(frame).toMatchObject({ c: 610, provider: 3, command: 'balance', b: 1 })
    expect(frame.r).toBeGreaterThan(0)
    svc.reply(610, { error: 'Device offline' }, false)
    expect(store.providerObjects.get(3)!.submittingRefreshBalance).toBe(false)
    expect(svc.store.comm.notifications.at(-1)).toMatchObject({ type: 'error', title: 'Balance Refresh', message: 'Device offline' })
  })
})
