// The utility business store: its collections, initial page state, sidebar,
// reading editor and camera, the bulk SMS requests and the print jobs.
import { describe, expect, it } from 'vitest'
import { SFSObject, parseJsonToSfs } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { createBusinessRegistry } from '../foundation/business/registry'
import { loadModuleStores, moduleStoreFor } from '../foundation/business/moduleStores'
import { ModuleType, StoreOp, type OnFailed, type OnSuccess } from '../foundation/business/types'
import type { CrudNotifier } from '../foundation/editor/index'
import { registerAreas } from '../areas'
import { createUtilityBusiness, type UtilityBusiness, type UtilityEnvironment } from './store'
import { METHOD_MISSING, PHOTO_MISSING } from './editors'
import { recordRequests } from '../testing/recordRequests'
import { DataRequest } from '../foundation/business/dataRequest'
import { NOT_CONNECTED } from '../foundation/business/requestOutcome'

function environment(options: { connected?: boolean; now?: Date; upload?: UtilityEnvironment['upload'] } = {}) {
  const sent: { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
  const toasts: string[] = []
  const printed: unknown[][] = []
  const confirms: { title: string; yes: () => void }[] = []
  const notifier: CrudNotifier = {
    postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
    postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
    postConfirmNotification: (_type, title, _message, yes) => void confirms.push({ title, yes }),
  }
  const now = options.now ?? new Date(2026, 2, 4, 0, 30, 0)
  const ctx = {
    now: () => now.getTime(),
    sendMessageRequest: recordRequests(sent, () => options.connected !== false),
  }
  const registry = createBusinessRegistry(ctx)
  const created = createUtilityBusiness(ctx, { notifier: () => notifier, now: () => now, printDocument: (...args) => void printed.push(args), upload: options.upload })
  Object.assign(created.model, { id: 4, type: ModuleType.SUITE_USER_UTILITY })
  created.model.name = 'Maji Safi Water'
  registry.register(4, created)
  const store = registry.getBusiness(4) as UtilityBusiness
  const push = (...updates: { k: string; p: unknown }[]) =>
    registry.processMessage(
      MessageCode.MESSAGE_STORE_SYNC,
      4,
      parseJsonToSfs(JSON.stringify({ b: 4, updates: updates.map((u) => ({ b: 4, o: StoreOp.STORE_UPSERT, ...u })) })),
    )
  return { store, sent, toasts, printed, push, confirms }
}

describe('utility business store', () => {
  it('is the store of utility businesses, with its four collections filled by sync', async () => {
    registerAreas()
    await loadModuleStores([ModuleType.SUITE_USER_UTILITY])
    const ctx = { now: () => 0, sendMessageRequest: () => 1 }
    expect(Object.keys(moduleStoreFor(ModuleType.SUITE_USER_UTILITY, ctx).storeMap)).toEqual(['utilityCustomers', 'utilityReadings', 'utilityCustomerPayments', 'smsTemplates'])

    const { store, push } = environment()
    push(
      { k: 'utilityCustomers', p: { '7': { id: 7, name: 'Grace Wambui', balance: -1200.5, enabled: true } } },
      { k: 'utilityReadings', p: { '17': { id: 17, cid: 7, units: 14, amount: 1890 } } },
      { k: 'utilityCustomerPayments', p: { '3': { id: 3, cid: 7, amount: 700, deleted: true } } },
      { k: 'smsTemplates', p: { '1': { id: 1, name: 'Reminder', message: 'Hi {name}' } } },
    )
    expect([store.utilityCustomers.get(7)?.balance, store.utilityReadings.get(17)?.amount, store.utilityCustomerPayments.get(3)?.deleted, store.smsTemplates.get(1)?.name]).toEqual([
      -1200.5, 1890, true, 'Reminder',
    ])
  })

  it('starts its pages where a new visit expects them, and lists its sidebar', () => {
    const { store } = environment()
    expect(store.actions).toEqual({
      customerView: 'list',
      customerList: { searchQuery: '', currentPage: 1, itemsPerPage: 20, filterStatus: 'all' },
      customerDetail: { selectedCustomerId: null, activeTab: 'invoices', invoicesCurrentPage: 1, invoicesItemsPerPage: 20, paymentsCurrentPage: 1, paymentsItemsPerPage: 20 },
      readings: { currentPage: 1, itemsPerPage: 20, searchTerm: '', selectedCustomerId: null, dateRange: { startDate: '2026-03-04 00:30:00', endDate: '2026-03-04 00:30:00', timeFilter: 'today' } },
      payments: {
        currentPage: 1, itemsPerPage: 20, searchTerm: '', selectedCustomerId: null, selectedMethod: 'all', paymentsTab: 'assigned',
        dateRange: { startDate: '2026-03-04 00:30:00', endDate: '2026-03-04 00:30:00', timeFilter: 'today' },
      },
      smsCenter: { recipientFilter: 'all', currentPage: 1, itemsPerPage: 20, searchQuery: '', selectedCustomerId: null },
      chartDaysToLoad: 60,
    })
    expect([store.isSendingUtilityBulkSms, store.readingPhotoPreview, store.isUploadingReadingPhoto, store.cameraActive, store.videoConstraints]).toEqual([false, '', false, false, null])
    expect([store.utilityCustomerEditor, store.isSavingUtilityCustomer, store.isDeletingSmsTemplate]).toEqual([{ isVisible: false, isEditing: false, editingItem: null }, false, false])
    store.makeAdminRoutes()
    expect(store.adminRoutes.map((r) => `${r.icon} ${r.id} ${r.label}`)).toEqual([
      '📊 dashboard Dashboard', '👥 customers Customers', '📄 readings Invoices', '💰 payments Payments', '🏦 paybills Paybills', '📨 chat AI Chat', '📩 sms SMS Center',
    ])
  })

  it('opens a new reading on the local day at midnight with no customer, just after local midnight', () => {
    const { store } = environment()
    store.OPEN_UTILITY_READING_EDITOR_CREATE()
    expect(store.utilityReadingEditor).toMatchObject({ isVisible: true, isEditing: false, editingItem: { rdate: '2026-03-04 00:00:00', cid: 0, id: 0 } })
  })

  it('opens the camera facing either way, closes it, and closes it when a photo is taken', () => {
    const { store } = environment()
    store.toggleReadingCamera()
    expect([store.cameraActive, store.videoConstraints]).toEqual([true, { facingMode: { exact: 'environment' } }])
    store.toggleReadingCamera()
    expect([store.cameraActive, store.videoConstraints]).toEqual([false, null])
    store.toggleReadingCamera('user')
    expect(store.videoConstraints).toEqual({ facingMode: 'user' })
    store.setReadingPhotoPreview('data:image/webp;base64,UklG')
    expect([store.readingPhotoPreview, store.cameraActive]).toEqual(['data:image/webp;base64,UklG', false])
    store.clearReadingPhotoPreview()
    expect(store.readingPhotoPreview).toBe('')
  })

  it('sends both bulk SMS kinds as 8006 with their bodies, and clears the flag on every outcome', () => {
    const { store, sent, toasts } = environment()
    store.API_BULK_UTILITY_SMS('Dear {name}, your balance is {balance}', [7, 9])
    expect(store.isSendingUtilityBulkSms).toBe(true)
    store.API_BULK_UTILITY_BILLING_SMS([3])
    expect(sent.map((s) => [s.code, s.json])).toEqual([
      [MessageCode.MESSAGE_UTILITY_BULK_SMS, { customers: [7, 9], message: 'Dear {name}, your balance is {balance}', type: 'custom', b: 4 }],
      [MessageCode.MESSAGE_UTILITY_BULK_SMS, { customers: [3], message: '', type: 'billing', b: 4 }],
    ])
    sent[0].onFailed?.('No credit left')
    expect(store.isSendingUtilityBulkSms).toBe(false)
    sent[1].onSuccess?.(new SFSObject())
    expect(store.isSendingUtilityBulkSms).toBe(false)
    expect(toasts).toEqual(['error:Utility Bulk SMS:No credit left', 'success:Billing SMS:Billing SMS queued successfully!'])
  })

  it('clears the flag and says so when the request cannot be sent', () => {
    const { store, toasts } = environment({ connected: false })
    store.API_BULK_UTILITY_BILLING_SMS([3])
    expect(store.isSendingUtilityBulkSms).toBe(false)
    expect(toasts).toEqual([`error:Billing SMS:${NOT_CONNECTED}`])
  })

  it('sends no billing SMS to an empty group and says so', () => {
    const { store, sent, toasts } = environment()
    store.API_BULK_UTILITY_BILLING_SMS([])
    expect([sent, store.isSendingUtilityBulkSms, toasts]).toEqual([[], false, ['error:Billing SMS:No customers to send to']])
  })

  it('opens a customer on its invoices from the first pages, and returns to the list without a selection', () => {
    const { store } = environment()
    Object.assign(store.actions.customerDetail, { activeTab: 'statement', invoicesCurrentPage: 3, paymentsCurrentPage: 2 })
    store.OPEN_UTILITY_CUSTOMER_DETAIL(7)
    expect([store.actions.customerView, store.actions.customerDetail]).toMatchObject(['detail', { selectedCustomerId: 7, activeTab: 'invoices', invoicesCurrentPage: 1, paymentsCurrentPage: 1 }])
    store.CLOSE_UTILITY_CUSTOMER_DETAIL()
    expect([store.actions.customerView, store.actions.customerDetail.selectedCustomerId]).toEqual(['list', null])
  })

  it('queues a water bill on A4 portrait with its bill line and the letterhead, and a receipt by its safe file name', () => {
    const { store, printed, toasts } = environment()
    store.PRINT_WATER_BILL({
      invoiceNumber: 'INV-17', date: '2026-03-04', dueDate: '2026-03-18', customerName: 'Grace Wambui', customerAddress: 'Plot 14', customerPhone: '+254722000111',
      accountNumber: 'MS-0042', previousReading: 120, currentReading: 134, unitsConsumed: 14, rate: 135, amount: 1890, openingBalance: 500, totalDue: 2390,
    })
    expect(printed[0].slice(0, 4)).toEqual(['waterBill', 'WATER_BILL_INV-17.pdf', 7, 0])
    expect(printed[0][4]).toMatchObject({
      companyName: 'Maji Safi Water',
      companyAddress: 'Namanga Road, Kitengela, Kajiado County',
      subtotal: 1890, tax: 0, total: 1890, totalDue: 2390,
      items: [{ description: 'Water consumption (14 units @ KES 135/unit)', quantity: 14, unit: 'units', unitPrice: 135, amount: 1890 }],
    })
    store.PRINT_PAYMENT_RECEIPT({
      receiptNumber: 'PAY-03/04 7', date: '2026-03-04', time: '09:00', customerName: 'Grace Wambui', customerAddress: '', customerPhone: '', accountNumber: 'MS-0042',
      amount: 700, balanceAfter: -1190, paymentMethod: 'Cash',
    })
    expect(printed[1].slice(0, 4)).toEqual(['paymentReceipt', 'RECEIPT_PAY-03_04_7.pdf', 7, 0])
    expect(printed[1][4]).toMatchObject({ receiptNumber: 'PAY-03/04 7', companyName: 'Maji Safi Water' })
    expect(toasts).toEqual(['success:Print Queued:Water bill sent to printer', 'success:Print Queued:Payment receipt sent to printer'])
  })

  it('asks for one customer\'s readings and payments since 2020 that it does not hold, and ends each when its reply comes', () => {
    const { store, sent, push } = environment()
    push({ k: 'utilityReadings', p: { '17': { id: 17, cid: 7 }, '18': { id: 18, cid: 8 } } })
    const done: string[] = []
    store.LOAD_CUSTOMER_HISTORY(7, (name) => done.push(name))
    expect(sent.map((s) => (s.json.request as Record<string, unknown>))).toMatchObject([
      { keys: ['utilityReadings'], filters: [7], existingKeys: [17], startDate: '2020-01-01 00:00:00', endDate: '2026-03-04 00:30:00' },
      { keys: ['utilityCustomerPayments'], filters: [7], existingKeys: [] },
    ])
    sent[1].onFailed?.('timeout')
    sent[0].onSuccess?.(new SFSObject())
    expect(done).toEqual(['utilityCustomerPayments', 'utilityReadings'])
  })
})

describe('billing and collection actions', () => {
  const customer = { id: 7, name: 'Grace Wambui', account: 'MS-0007', balance: -2500, enabled: true }
  const request = (s: { json: Record<string, unknown> }) => s.json.request as Record<string, unknown>

  it('saves a reading only with a photo, with its figures recomputed and its entry time', () => {
    const { store, sent, toasts } = environment()
    store.OPEN_UTILITY_READING_EDITOR_CREATE()
    Object.assign(store.utilityReadingEditor.editingItem!, { cid: 7, prev: 1000, reading: 1050, rate: 50, units: 1, amount: 1 })
    store.SAVE_UTILITY_READING()
    expect([sent, toasts]).toEqual([[], [`error:Meter Photo:${PHOTO_MISSING}`]])
    store.utilityReadingEditor.editingItem!.photo = '/uploads/4/reading-1-ab.webp'
    store.SAVE_UTILITY_READING()
    expect(sent[0].json).toMatchObject({ command: StoreOp.STORE_UPSERT, key: 'utilityReadings', item: { cid: 7, units: 50, amount: 2500, created: '2026-03-04 00:30:00' } })
  })

  it('uploads the preview and makes it the reading\'s photo; a failed upload keeps the preview', async () => {
    const calls: unknown[][] = []
    let fail = true
    const { store, toasts } = environment({
      upload: async (...args) => {
        calls.push(args)
        if (fail) throw new Error('HTTP 500')
        return '/uploads/4/reading-5-cd.webp'
      },
    })
    store.OPEN_UTILITY_READING_EDITOR_CREATE()
    store.setReadingPhotoPreview('data:image/webp;base64,UklGRg==')
    await store.UPLOAD_READING_PHOTO(4)
    expect([store.readingPhotoPreview, store.utilityReadingEditor.editingItem!.photo, store.isUploadingReadingPhoto]).toEqual(['data:image/webp;base64,UklGRg==', '', false])
    fail = false
    await store.UPLOAD_READING_PHOTO(4)
    expect(calls.map(([id, prefix, bytes]) => [id, prefix, [...(bytes as Uint8Array)]])).toEqual([[4, 'reading', [82, 73, 70, 70]], [4, 'reading', [82, 73, 70, 70]]])
    expect([store.readingPhotoPreview, store.utilityReadingEditor.editingItem!.photo]).toEqual(['', '/uploads/4/reading-5-cd.webp'])
    expect(toasts).toEqual(['error:Upload Photo:Photo upload failed. Please try again.', 'success:Upload Photo:Photo uploaded successfully'])
  })

  it('saves a payment with a generated reference and the time now, never without a method', () => {
    const { store, sent, toasts } = environment({ now: new Date(2026, 2, 4, 9, 15, 0, 456) })
    store.OPEN_UTILITY_CUSTOMER_PAYMENT_EDITOR_CREATE()
    Object.assign(store.utilityCustomerPaymentEditor.editingItem!, { cid: 7, amount: 700, reference: '  ' })
    store.SAVE_UTILITY_CUSTOMER_PAYMENT()
    expect([sent, toasts]).toEqual([[], [`error:Payment Method:${METHOD_MISSING}`]])
    store.utilityCustomerPaymentEditor.editingItem!.method = 1
    store.SAVE_UTILITY_CUSTOMER_PAYMENT()
    const ms = String(new Date(2026, 2, 4, 9, 15, 0, 456).getTime()).slice(-6)
    expect(sent[0].json).toMatchObject({ key: 'utilityCustomerPayments', item: { reference: `PAY-${ms}`, completed: '2026-03-04 09:15:00', created: '2026-03-04 09:15:00', method: 1 } })
  })

  it('prints a held reading\'s bill and a held payment\'s receipt, and says which record is missing', () => {
    const { store, push, printed, toasts } = environment()
    push(
      { k: 'utilityReadings', p: { '17': { id: 17, cid: 7, prev: 1000, reading: 1050, units: 50, rate: 50, amount: 2500, rdate: '2026-01-31 00:00:00' }, '18': { id: 18, cid: 99 } } },
      { k: 'utilityCustomerPayments', p: { '3': { id: 3, cid: 7, amount: 700, completed: '2026-03-04 09:00:00' } } },
    )
    store.PRINT_READING_BILL(16)
    store.PRINT_READING_BILL(18)
    store.PRINT_RECEIPT_FOR(3, 'Cash')
    expect(toasts).toEqual(['error:Error:Invoice not found', 'error:Error:Customer not found', 'error:Error:Customer not found'])
    push({ k: 'utilityCustomers', p: { '7': customer } })
    store.PRINT_READING_BILL(17)
    store.PRINT_RECEIPT_FOR(3, 'Cash')
    store.PRINT_RECEIPT_FOR(4, 'Cash')
    expect(printed.map((p) => p[1])).toEqual(['WATER_BILL_INV-17.pdf', 'RECEIPT_RCT-3.pdf'])
    expect(printed[0][4]).toMatchObject({ dueDate: '2026-03-02 00:00:00', openingBalance: 0, totalDue: 2500 })
    expect(printed[1][4]).toMatchObject({ balanceAfter: 2500, time: '09:00' })
    expect(toasts.at(-1)).toBe('error:Error:Payment not found')
  })

  it('deletes a payment softly after a confirmation and restores it without one', () => {
    const { store, push, sent, toasts, confirms } = environment()
    push({ k: 'utilityCustomerPayments', p: { '3': { id: 3, cid: 7, amount: 700 } } })
    store.SET_PAYMENT_DELETED(3, true)
    expect([sent.length, confirms.map((c) => c.title)]).toEqual([0, ['Delete Payment?']])
    confirms[0].yes()
    expect(sent[0].json).toMatchObject({ command: StoreOp.STORE_UPSERT, key: 'utilityCustomerPayments', item: { id: 3, deleted: true } })
    // The store's copy changes only when the service pushes it.
    expect(store.utilityCustomerPayments.get(3)!.deleted).toBe(false)
    sent[0].onFailed?.('Not allowed')
    store.SET_PAYMENT_DELETED(3, false)
    expect(sent[1].json).toMatchObject({ item: { id: 3, deleted: false } })
    sent[1].onSuccess?.(new SFSObject())
    store.SET_PAYMENT_DELETED(9, false)
    expect(toasts).toEqual(['error:Delete Error:Not allowed', 'success:Payment Restored:Payment has been restored.', 'error:Error:Payment not found'])
  })

  it('ends a group of range requests once, when the last one ends, whatever its outcome', () => {
    const { store, sent } = environment()
    let ended = 0
    store.RANGE_REQUESTS([1, 2].map((i) => Object.assign(new DataRequest(), { keys: [`k${i}`] })), () => ended++)
    sent[1].onFailed?.('timeout')
    expect(ended).toBe(0)
    sent[0].onSuccess?.(new SFSObject())
    expect([ended, sent.map((s) => request(s).keys)]).toEqual([1, [['k1'], ['k2']]])
    store.RANGE_REQUESTS([], () => ended++)
    expect(ended).toBe(2)
    const offline = environment({ connected: false })
    offline.store.RANGE_REQUESTS([new DataRequest()], () => ended++)
    expect(ended).toBe(3)
  })
})
