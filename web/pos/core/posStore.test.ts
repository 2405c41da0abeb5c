// The point-of-sale store: its collections as pushes fill them, the sidebar,
// the page state's dates, the letterhead that follows the settings, the
// back-office requests with their busy flags and toasts, range requests,
// desktop controllers and the cash drawer.
import { describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import type { RouteLocationNormalizedLoaded } from 'vue-router'
import { SFSObject, parseJsonToSfs } from '../../foundation/sfs/index'
import { useTlrState } from '../../foundation/state/tlrState'
import { MessageCode } from '../../foundation/messageCodes'
import { ModuleType, StoreOp } from '../../foundation/business/types'
import { loadModuleStores, moduleStoreFor } from '../../foundation/business/moduleStores'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { registerAreas } from '../../areas'
import { posFixture } from '../../testing/pos/posFixture'
import { Delivery, PosCustomer, PosProduct, StockSheet } from './records/index'
import { INVOICE_NOTES, INVOICE_TERMS } from './state/invoices'
import { createPosBusiness } from './posStore'
import { usePosBusiness } from './usePosBusiness'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'

describe('point-of-sale store', () => {
  it('fills its collections from pushes and rebuilds the sidebar when the settings change', () => {
    const f = posFixture()
    f.store.makeAdminRoutes()
    const transfer = () => f.store.adminRoutes.find((r) => r.id === 'inventory')?.children?.find((c) => c.id === 'transfer')
    expect(transfer()).toMatchObject({ label: 'Transfers', active: false, requireAuth: true })
    f.push(
      { k: 'posSettings', p: { stockTranferEnabled: true, businessName: 'Duka Kuu Supermarket' } },
      { k: 'products', p: { '17': { id: 17, name: 'Fresh Milk 500ml', sell: 65 } } },
      { k: 'activeSession', p: { session: 30, created: '2026-01-15 06:00:00' } },
    )
    expect(transfer()?.active).toBe(true)
    expect(f.store.products.get(17)?.name).toBe('Fresh Milk 500ml')
    expect(f.store.activeSession.session).toBe(30)
    expect(Object.keys(f.store.storeMap)).toEqual([
      'activeSession', 'posSettings', 'paymentProviders', 'categories', 'customers', 'products', 'sessions', 'stocksheets', 'suppliers',
      'deliveries', 'tickets', 'invoices', 'customerDeposits', 'customerHolds', 'customerHoldMovements', 'supplierPayments', 'smsTemplates',
    ])
  })

  it('lays out the sidebar in order with its permission marks', () => {
    const f = posFixture()
    f.store.makeAdminRoutes()
    const routes = f.store.adminRoutes
    expect(routes.map((r) => `${r.id}${r.requireAuth === true ? '*' : r.requireAuth === false ? '-' : ''}`)).toEqual([
      'sessions*', 'sales', 'drawer*', 'kiosk', 'customers*', 'payments', 'inventory*', 'suppliers*', 'chat', 'sms-', 'reports*', 'settings*',
    ])
    expect(routes.find((r) => r.id === 'kiosk')?.children?.map((c) => `${c.id}${c.requireAuth ? '*' : ''}`)).toEqual(['cashier*', 'tickets', 'invoices*', 'quotes*'])
    expect(routes.find((r) => r.id === 'drawer')?.icon).toBe('drawer')
  })

  it('starts every selected date at the local date, also between local midnight and UTC midnight', () => {
    // 01:30 in Nairobi is still the day before in UTC
    const f = posFixture({ now: new Date(2026, 0, 15, 1, 30) })
    const s = f.store
    expect([s.ticketsEditor.selectedDate, s.stocksheet.selectedDate, s.supplier.selectedDate, s.sessionState.selectedDate, s.todayDate()]).toEqual(
      Array(5).fill('2026-01-15'),
    )
    expect(s.cashier.customerId).toBe(1)
    expect(s.reconciliation.reconciliationMode).toBe('dayone')
  })

  it('reads the phone printer of this business from web storage when the business is initialised', () => {
    const f = posFixture({ stored: { localPrinter_2: 'BT-58 00:11', localPrinter_3: 'other' } })
    expect(f.store.selectedLocalPrinter).toBe('')
    f.store.processMessage(MessageCode.MESSAGE_STORE_SYNC, new SFSObject())
    expect(f.store.selectedLocalPrinter).toBe('')
    f.store.processMessage(MessageCode.MESSAGE_INIT_ADMIN, new SFSObject())
    expect(f.store.selectedLocalPrinter).toBe('BT-58 00:11')
    f.storage.remove('localPrinter_2')
    f.store.processMessage(MessageCode.MESSAGE_INIT_ADMIN, new SFSObject())
    expect(f.store.selectedLocalPrinter).toBe('')
  })

  it('keeps the invoice letterhead in step with the settings and the chosen payment methods, never their PINs', () => {
    const f = posFixture()
    f.store.model.name = 'Duka Kuu'
    expect(f.store.invoiceSettings).toMatchObject({ companyName: '', taxRate: 0.16, notes: INVOICE_NOTES, paymentTerms: INVOICE_TERMS, paymentMethods: {} })
    f.push(
      { k: 'paymentProviders', p: { '3': { id: 3, category: 6, name: 'Equity Paybill', account2: '247247', account3: '0712', account4: '1234' }, '5': { id: 5, category: 7, name: 'Till', account3: '555123', account4: '9999' } } },
      { k: 'posSettings', p: { businessAddress: 'Moi Ave', businessPhone: '0722 000 111', paymentMethods: '5, ,3,x' } },
    )
    expect(f.store.invoiceSettings).toMatchObject({
      companyName: 'Duka Kuu',
      address: 'Moi Ave',
      phone: '0722 000 111',
      paymentMethods: { '5': { name: 'Till', details: { 'Till Number': '555123' } }, '3': { name: 'Equity Paybill', details: { Paybill: '247247', Account: '0712' } } },
    })
    expect(JSON.stringify(f.store.invoiceSettings)).not.toMatch(/1234|9999/)
    f.push({ k: 'posSettings', p: { businessName: 'Duka Kuu Supermarket', paymentMethods: '3' } })
    expect(f.store.invoiceSettings.companyName).toBe('Duka Kuu Supermarket')
    expect(Object.keys(f.store.invoiceSettings.paymentMethods)).toEqual(['3'])
  })

  it('PRINT_INVOICE queues "INV-42.pdf" on Letter, portrait, with the letterhead and the page\'s own notes kept', () => {
    const f = posFixture()
    f.push({ k: 'posSettings', p: { businessName: 'Duka Kuu Supermarket', businessPhone: '0722' } })
    f.store.PRINT_INVOICE({ invoiceNumber: 'INV-42', date: '2026-01-15', validThrough: '2026-02-14', clientName: 'Jane', items: [], notes: 'Thank you for your business. PAID IN FULL.' })
    expect(f.printed).toHaveLength(1)
    const job = f.printed[0]
    expect([job.name, job.filename, job.pageSize, job.orientation]).toEqual(['invoice', 'INV-42.pdf', PageSize.LETTER, PageOrientation.Portrait])
    expect(job.data).toMatchObject({
      invoiceNumber: 'INV-42',
      companyName: 'Duka Kuu Supermarket',
      companyTagline: '',
      companyPhone: '0722',
      taxRate: 0.16,
      clientAddress: '',
      clientPhone: '',
      clientEmail: '',
      notes: 'Thank you for your business. PAID IN FULL.',
      paymentTerms: INVOICE_TERMS,
    })
  })

  it('is the store the app builds for a point-of-sale business once the areas are registered', async () => {
    registerAreas()
    await loadModuleStores([ModuleType.SUITE_USER_POS])
    const f = posFixture()
    const ctx = { now: () => 0, sendMessageRequest: () => 0 }
    const s = moduleStoreFor(ModuleType.SUITE_USER_POS, ctx)
    expect(Object.keys(s.storeMap)).toEqual(Object.keys(f.store.storeMap))
    expect(moduleStoreFor(ModuleType.SUITE_USER_POS, ctx)).not.toBe(s)
  })
})

describe('back-office requests', () => {
  type F = ReturnType<typeof posFixture>
  const cases: {
    name: string
    run: (f: F) => number
    code: number
    body?: Record<string, unknown>
    busy?: (f: F) => boolean
    ok: string
    fail: string
    after?: (f: F) => void
  }[] = [
    { name: 'stop session', run: (f) => f.store.API_STOP_SESSION(), code: 2007, busy: (f) => f.store.sessionState.stoppingSession, ok: 'Session Saved:Session stopped successfully!', fail: 'Session Save Error' },
    { name: 'resume session', run: (f) => f.store.API_RESUME_SESSION(), code: 2008, busy: (f) => f.store.sessionState.resumingSession, ok: 'Session Resume:Session resumed successfully!', fail: 'Session Resume Error' },
    { name: 'roll session', run: (f) => f.store.API_ROLL_SESSION(), code: 2009, busy: (f) => f.store.sessionState.rollingSession, ok: 'Session Roll:Session rolled successfully!', fail: 'Session Roll Error' },
    {
      name: 'save staged products',
      run: (f) => {
        f.store.inventory.tempProducts.set(17, Object.assign(new PosProduct(), { id: 17, name: 'Milk', sell: 65 }))
        return f.store.API_CREATE_UPDATE_PRODUCT()
      },
      code: 2001,
      busy: (f) => f.store.inventory.submittingSaveProducts,
      ok: 'Products Update:Products updated successfully!',
      fail: 'Products Update',
      after: (f) => expect(f.store.inventory.tempProducts.size).toBe(0),
    },
    {
      name: 'reconcile stock',
      run: (f) => {
        f.store.reconciliation.tempReconciliations.set(17, 12.5)
        f.store.reconciliation.reconciliationMode = 'current'
        return f.store.API_RECONCILE_STOCK()
      },
      code: 2019,
      body: { mode: 'current', items: { '17': 12.5 } },
      busy: (f) => f.store.reconciliation.submittingSave,
      ok: 'Reconciliation Saved:Stock reconciliation completed successfully!',
      fail: 'Reconciliation Error',
      after: (f) => expect(f.store.reconciliation.tempReconciliations.size).toBe(0),
    },
    {
      name: 'save a stock sheet',
      run: (f) => {
        f.store.stocksheet.tempStocksheet = Object.assign(new StockSheet(), { id: 4, session: 30 })
        return f.store.API_UPDATE_STOCKSHEET()
      },
      code: 2006,
      busy: (f) => f.store.stocksheet.submitting,
      ok: 'Stocksheet Saved:Stocksheet updated successfully!',
      fail: 'Stocksheet Error',
    },
    {
      name: 'create a delivery',
      run: (f) => {
        f.store.supplier.tempDelivery = Object.assign(new Delivery(), { id: 0, supplier: 3, session: 30 })
        f.store.supplier.selectedDeliveryId = 9
        f.store.supplier.activeSupplier = 3
        return f.store.API_CREATE_UPDATE_DELIVERY()
      },
      code: 2005,
      busy: (f) => f.store.supplier.submitting,
      ok: 'Delivery Saved:Delivery created successfully!',
      fail: 'Delivery Error',
      after: (f) => expect([f.store.supplier.selectedDeliveryId, f.store.supplier.activeSupplier]).toEqual([0, 0]),
    },
    {
      name: 'create a customer',
      run: (f) => {
        f.store.customersState.createForm = Object.assign(new PosCustomer(), { name: 'Jane', phone: '0712' })
        return f.store.API_CREATE_USER()
      },
      code: 2013,
      busy: (f) => f.store.customersState.saving,
      ok: 'Create Customer:Customer created successfully!',
      fail: 'Create Customer Error',
      after: (f) => expect(f.store.customersState.createForm.name).toBe(''),
    },
    {
      name: 'bulk SMS',
      run: (f) => f.store.API_BULK_SMS('Hello {name}', [4, 5]),
      code: 2021,
      body: { customers: [4, 5], message: 'Hello {name}' },
      busy: (f) => f.store.submittingBulkSms,
      ok: 'Bulk SMS:SMS queued successfully!',
      fail: 'Bulk SMS',
    },
  ]

  it.each(cases)('$name: busy while in flight, success toast, then on failure the error toast and the flag cleared', ({ run, code, body, busy, ok, fail, after }) => {
    const f = posFixture()
    run(f)
    expect(f.sent[0].code).toBe(code)
    if (body) expect(f.sent[0].json).toMatchObject(body)
    if (busy) expect(busy(f)).toBe(true)
    f.reply({})
    if (busy) expect(busy(f)).toBe(false)
    expect(f.toasts).toEqual([`success:${ok}`])
    after?.(f)
    run(f)
    f.fail('Refused')
    if (busy) expect(busy(f)).toBe(false)
    expect(f.toasts.at(-1)).toBe(`error:${fail}:Refused`)
    const offline = posFixture({ connected: false })
    run(offline)
    if (busy) expect(busy(offline)).toBe(false)
    expect(offline.toasts).toEqual([`error:${fail}:${NOT_CONNECTED}`])
  })

  it('a bulk SMS tells its sender how it ended: sent, refused, or never left', () => {
    const outcomes: boolean[] = []
    const f = posFixture()
    f.store.API_BULK_SMS(' Hi ', [2], (ok) => outcomes.push(ok))
    f.reply({})
    f.store.API_BULK_SMS(' Hi ', [2], (ok) => outcomes.push(ok))
    f.fail('Refused')
    posFixture({ connected: false }).store.API_BULK_SMS(' Hi ', [2], (ok) => outcomes.push(ok))
    expect(outcomes).toEqual([true, false, false])
    expect(f.sent[0].json).toMatchObject({ message: ' Hi ' })
  })

  it('a failed product save keeps the staged copies for another try', () => {
    const f = posFixture()
    f.store.inventory.tempProducts.set(17, new PosProduct())
    f.store.API_CREATE_UPDATE_PRODUCT()
    f.fail('No')
    expect(f.store.inventory.tempProducts.size).toBe(1)
  })

  it('keeps goods for a customer with the lines above 0 only, and releases them in the open session', () => {
    const f = posFixture()
    f.push({ k: 'activeSession', p: { session: 30 } })
    const outcomes: string[] = []
    f.store.HOLDS_CREATE(41, 12, [{ id: 7, quantity: 2 }, { id: 9, quantity: 0 }, { id: 8, quantity: -1 }], null, () => outcomes.push('ok'), (e) => outcomes.push(e))
    expect(f.sent[0].json).toEqual({ ticket: 41, cid: 12, note: '', items: { '7': { id: 7, quantity: 2 } }, b: 2 })
    f.reply({})
    f.store.HOLDS_RELEASE(6, 1.5, 'collected', () => outcomes.push('ok'), (e) => outcomes.push(e))
    expect(f.sent[1].json).toEqual({ hold: 6, quantity: 1.5, session: 30, note: 'collected', b: 2 })
    f.fail('Nothing left to release')
    expect(outcomes).toEqual(['ok', 'Nothing left to release'])
    expect(f.toasts).toEqual([])
  })
})

describe('range requests', () => {
  const request = (f: ReturnType<typeof posFixture>, i = 0) => (f.sent[i].json.request as Record<string, unknown>)

  it('holds: held ids are left out unless reset; the loading flag clears before the continuation, also on failure', () => {
    const f = posFixture()
    f.push({ k: 'customerHolds', p: { '4': { id: 4 }, '6': { id: 6 } } })
    const seen: string[] = []
    f.store.HOLDS_SEND_DATA_REQUEST(false, () => seen.push(`ok ${f.store.holds.loading}`), (e) => seen.push(`fail ${e} ${f.store.holds.loading}`))
    expect(f.store.holds.loading).toBe(true)
    expect(request(f)).toMatchObject({ keys: ['customerHolds'], filters: [0], existingKeys: [4, 6] })
    f.reply({})
    f.store.HOLDS_SEND_DATA_REQUEST(true, () => seen.push('ok'), (e) => seen.push(`fail ${e} ${f.store.holds.loading}`))
    expect(request(f, 1).existingKeys).toEqual([])
    f.fail('busy')
    expect(seen).toEqual(['ok false', 'fail busy false'])
  })

  it('hold history: only the movements of that hold are existing keys; a hold id of 0 asks nothing', () => {
    const f = posFixture()
    f.push({ k: 'customerHoldMovements', p: { '1': { id: 1, hold: 6 }, '2': { id: 2, hold: 7 }, '3': { id: 3, hold: 6 } } })
    let ok = 0
    f.store.HOLDS_SEND_HISTORY_REQUEST(0, () => ok++)
    expect([ok, f.sent.length]).toEqual([1, 0])
    f.store.HOLDS_SEND_HISTORY_REQUEST(6, () => ok++)
    expect(request(f)).toMatchObject({ keys: ['customerHoldMovements'], filters: [6], existingKeys: [1, 3] })
  })

  it('a range request that cannot leave clears the loading flag and fails', () => {
    const f = posFixture({ connected: false })
    const seen: string[] = []
    f.store.HOLDS_SEND_DATA_REQUEST(false, () => seen.push('ok'), (e) => seen.push(e))
    expect([f.store.holds.loading, seen]).toEqual([false, [NOT_CONNECTED]])
  })
})

describe('desktop controllers', () => {
  it('pairs a controller, then lists quietly and clears the pairing once that device is paired', () => {
    const f = posFixture()
    f.store.API_DESKTOP_CREATE('Counter 1')
    expect(f.store.desktop.creating).toBe(true)
    f.reply({ deviceId: 8, code: 'K7Q2' })
    expect(f.store.desktop.pairing).toEqual({ deviceId: 8, code: 'K7Q2', expires: '' })
    expect([f.sent[1].code, f.store.desktop.loading]).toEqual([MessageCode.MESSAGE_POS_DESKTOP_LIST, false])
    f.reply({ devices: [{ id: 8, name: 'Counter 1', paired: false }] })
    expect(f.store.desktop.pairing).not.toBeNull()
    f.store.API_DESKTOP_LIST()
    expect(f.store.desktop.loading).toBe(true)
    f.reply({ devices: [{ id: 8, name: 'Counter 1', paired: true, online: true, printers: [{ name: 'counter', type: 'usb' }] }] })
    expect(f.store.desktop.pairing).toBeNull()
    expect(f.store.desktop.devices[0].printers[0]).toMatchObject({ name: 'counter', type: 'usb', queue: '', width: 80 })
    f.store.API_DESKTOP_LIST(true)
    f.fail('offline')
    expect(f.toasts).toEqual([])
  })

  it('test print and drawer pulse name the printer in their toasts', () => {
    const f = posFixture()
    f.store.API_DESKTOP_TEST('counter')
    expect(f.store.desktop.testing).toBe(true)
    f.reply({})
    f.store.API_DESKTOP_DRAWER('counter')
    f.reply({})
    expect(f.toasts).toEqual(['success:Test Print:Sent to counter', 'success:Cash Drawer:Drawer pulsed on counter'])
    expect(f.store.desktop.testing).toBe(false)
  })
})

describe('cash drawer', () => {
  const drawer = (session: number, extra: Record<string, unknown> = {}) => ({ drawer: { session, day: '2026-01-15', opening: 100_000, openingSet: true, entries: [{ id: 1, credit: 5000 }], ...extra } })

  it('a load replaces the drawer only with the session asked for, keeping the message shown', () => {
    const f = posFixture()
    f.store.drawer.message = 'Drawer opened and entry recorded'
    f.store.API_DRAWER_LOAD(30)
    expect(f.sent[0].json).toMatchObject({ session: 30, day: '2026-01-15' })
    f.reply(drawer(31))
    expect([f.store.drawer.session, f.store.drawer.loading]).toEqual([0, false])
    f.store.API_DRAWER_LOAD(30)
    f.reply(drawer(30))
    expect([f.store.drawer.session, f.store.drawer.opening, f.store.drawer.entries[0].credit, f.store.drawer.message]).toEqual([
      30, 100_000, 5000, 'Drawer opened and entry recorded',
    ])
    // the held session and day are asked for next
    f.store.API_DRAWER_LOAD(undefined, true)
    expect(f.sent[2].json).toMatchObject({ session: 30, day: '2026-01-15' })
    expect(f.store.drawer.loading).toBe(false)
    f.fail('gone')
    expect(f.toasts).toEqual([])
  })

  it.each([
    { name: 'a kick that worked', entry: {}, message: 'Drawer opened and entry recorded', isError: false, toasts: [] },
    { name: 'a kick that failed', entry: { kickError: 'No paper' }, message: 'Entry recorded, but the drawer kick failed: No paper', isError: true, toasts: ['error:Cash Drawer:No paper'] },
  ])('opening the drawer with $name records the entry either way', ({ entry, message, isError, toasts }) => {
    const f = posFixture()
    f.store.API_DRAWER_OPEN(1250, 0, 'M-Pesa deposit')
    expect(f.sent[0].json).toEqual({ credit: 1250, debit: 0, note: 'M-Pesa deposit', b: 2 })
    expect(f.store.drawer.submitting).toBe(true)
    f.reply({ ...drawer(30), entry })
    expect([f.store.drawer.session, f.store.drawer.submitting, f.store.drawer.message, f.store.drawer.messageIsError]).toEqual([30, false, message, isError])
    expect(f.toasts).toEqual(toasts)
  })

  it.each([
    { source: 'manual' as const, propagated: [], message: 'Opening balance saved' },
    { source: 'carried' as const, propagated: [31], message: 'Opening carried from the previous session · updated 1 later carried session' },
    { source: 'manual' as const, propagated: [31, 32], message: 'Opening balance saved · updated 2 later carried sessions' },
  ])('setting a $source opening reports the later sessions it updated: $message', ({ source, propagated, message }) => {
    const f = posFixture()
    f.store.API_DRAWER_SET_OPENING(30, source, 5000)
    expect(f.sent[0].json).toEqual({ session: 30, day: '2026-01-15', source, opening: 5000, b: 2 })
    expect(f.store.drawer.managing).toBe(true)
    f.reply({ ...drawer(30), propagated })
    expect([f.store.drawer.managing, f.store.drawer.message]).toEqual([false, message])
    expect(f.toasts).toEqual(['success:Opening Balance:Saved'])
  })

  it('a refused entry change keeps the drawer and shows the service\'s text', () => {
    const f = posFixture()
    f.store.API_DRAWER_LOAD(30)
    f.reply(drawer(30))
    f.store.API_DRAWER_TOGGLE_ENTRY(30, 1, true)
    expect(f.sent[1].json).toEqual({ session: 30, id: 1, deleted: true, b: 2 })
    f.fail('Only managers may delete entries')
    expect([f.store.drawer.session, f.store.drawer.managing, f.store.drawer.message, f.store.drawer.messageIsError]).toEqual([30, false, 'Only managers may delete entries', true])
    expect(f.toasts).toEqual(['error:Drawer Entry:Only managers may delete entries'])
  })
})

describe('usePosBusiness', () => {
  it('gives the route\'s point-of-sale business, and its own payment methods when the company has no payments business', async () => {
    await loadModuleStores([ModuleType.SUITE_USER_TENANT])
    setActivePinia(createPinia())
    const store = useTlrState()
    const pos = createPosBusiness({ now: () => 0, sendMessageRequest: () => 0 })
    Object.assign(pos.model, { id: 2, type: ModuleType.SUITE_USER_POS })
    store.business.register(2, pos)
    const rental = store.business.moduleStoreFor(ModuleType.SUITE_USER_TENANT)
    Object.assign(rental.model, { id: 3, type: ModuleType.SUITE_USER_TENANT })
    store.business.register(3, rental)
    store.business.processMessage(
      MessageCode.MESSAGE_STORE_SYNC,
      2,
      parseJsonToSfs(JSON.stringify({ b: 2, updates: [{ b: 2, k: 'paymentProviders', o: StoreOp.STORE_UPSERT, p: { '1': { id: 1, category: 1, name: 'Cash' } } }] })),
    )
    const route = (businessId: string) => ({ params: { businessId } }) as unknown as RouteLocationNormalizedLoaded
    const here = usePosBusiness(route('2'), store)
    expect(here.posBusiness).toBe(store.business.getBusiness(2))
    expect([...here.paymentBusiness.providerModels.values()].map((p) => p.name)).toEqual(['Cash'])
    expect(usePosBusiness(route('3'), store).posBusiness).toBeUndefined()
    expect(usePosBusiness(route('9'), store).posBusiness).toBeUndefined()
  })
})

describe('cash drawer replies against the page\'s selection', () => {
  const drawer = (session: number) => ({ drawer: { session, day: '2026-01-15', opening: session * 100, openingSet: true } })

  it.each([
    { order: 'A then B', first: 0, quiet: false },
    { order: 'B then A', first: 1, quiet: false },
    { order: 'A then B', first: 0, quiet: true },
    { order: 'B then A', first: 1, quiet: true },
  ])('selecting A then B shows B whatever order the replies come in ($order, quiet $quiet)', ({ first, quiet }) => {
    const f = posFixture()
    f.store.drawerSelection.session = 30
    f.store.API_DRAWER_LOAD(30, quiet)
    f.store.drawerSelection.session = 31
    f.store.API_DRAWER_LOAD(31, quiet)
    const replies = [() => f.reply(drawer(30), 0), () => f.reply(drawer(31), 1)]
    replies[first]()
    replies[1 - first]()
    expect([f.store.drawer.session, f.store.drawer.opening, f.store.drawer.loading]).toEqual([31, 3100, false])
  })

  it('a reply for the whole business is taken only while no session is selected', () => {
    const f = posFixture()
    f.store.drawerSelection.session = 0
    f.store.API_DRAWER_LOAD(0)
    f.store.drawerSelection.session = 31
    f.reply(drawer(30))
    expect(f.store.drawer.session).toBe(0)
    f.store.drawerSelection.session = 0
    f.store.API_DRAWER_LOAD(0)
    f.reply(drawer(30))
    expect(f.store.drawer.session).toBe(30)
  })
})

describe('cash drawer changes against the page\'s selection', () => {
  it('an opening saved for a session the page has left reports its outcome but keeps the drawer shown', () => {
    const f = posFixture()
    f.store.drawerSelection.session = 30
    f.store.API_DRAWER_LOAD(30)
    f.reply({ drawer: { session: 30, opening: 100 } })
    f.store.API_DRAWER_SET_OPENING(30, 'manual', 500)
    f.store.drawerSelection.session = 31
    f.store.API_DRAWER_LOAD(31)
    f.reply({ drawer: { session: 31, opening: 3100 } })
    f.reply({ drawer: { session: 30, opening: 500 }, propagated: [] }, 1)
    expect([f.store.drawer.session, f.store.drawer.opening, f.store.drawer.managing, f.store.drawer.message]).toEqual([31, 3100, false, 'Opening balance saved'])
  })
})
