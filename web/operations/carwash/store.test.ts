// The car-wash store: its records on the wire, its place in the registry,
// its sidebar, and what each request sends, sets and reports on either reply.
import { describe, expect, it } from 'vitest'
import { SFSDataType as T, SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { loadModuleStores, moduleStoreFor } from '../../foundation/business/moduleStores'
import { ModuleType, type OnFailed, type OnSuccess } from '../../foundation/business/types'
import { registerAreas } from '../../areas'
import { recordRequests } from '../../testing/recordRequests'
import { expectWireRoundTrip, type WireCase } from '../../testing/wireCase'
import { WashEntry, WashService, Washer } from './records'
import { createCarwashBusiness, FORM_INCOMPLETE, NAME_FOR_RECEIPT, UPLOAD_FAILED, type CarwashEnvironment } from './store'
import { toWashEntryView } from './washes'

const TEXT = T.UTF_STRING

describe('car-wash records on the wire', () => {
  it.each<WireCase>([
    [
      'WashEntry',
      () => new WashEntry(),
      [['id', T.LONG], ['category', T.LONG], ['washer', T.LONG], ['customer', T.LONG], ['payable_amount', T.DOUBLE], ['paid_amount', T.DOUBLE], ['is_paid', T.BOOL], ['name', TEXT], ['services', TEXT], ['photo', TEXT], ['washtime', TEXT], ['created', TEXT]],
      { id: 57, washer: 2, customer: 1, payable_amount: 500, paid_amount: 600, is_paid: true, name: 'KCA 123X', services: '1,2', photo: '/uploads/7/wash-1.webp', washtime: '2026-03-02 09:15:00', created: '2026-03-02 09:15:01' },
    ],
    ['WashService', () => new WashService(), [['id', T.LONG], ['price', T.DOUBLE], ['name', TEXT], ['enabled', T.BOOL]], { id: 3, price: 800, name: 'Polishing', enabled: false }],
    ['Washer', () => new Washer(), [['id', T.LONG], ['name', TEXT], ['enabled', T.BOOL]], { id: 4, name: 'Otieno', enabled: false }],
  ])('%s', (_name, make, fields, values) => {
    expectWireRoundTrip(make, fields, values)
  })
})

type Sent = { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }

function environment(upload?: CarwashEnvironment['upload']) {
  const sent: Sent[] = []
  const toasts: string[] = []
  const env: CarwashEnvironment = {
    notifier: () => ({
      postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
      postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
      postConfirmNotification: () => {},
    }),
    now: () => new Date(2026, 2, 2),
    upload,
  }
  const wash = createCarwashBusiness({ now: () => 0, sendMessageRequest: recordRequests(sent) }, env)
  Object.assign(wash.model, { id: 7, type: ModuleType.SUITE_USER_CARWASH })
  wash.model.name = 'Sparkle Car Wash'
  wash.washServices.set(1, Object.assign(new WashService(), { id: 1, name: 'Normal Wash', price: 300 }))
  wash.washWashers.set(2, Object.assign(new Washer(), { id: 2, name: 'Wanjiru' }))
  const last = () => sent[sent.length - 1]
  return { sent, toasts, wash, last, ok: () => last().onSuccess?.(new SFSObject()), refuse: (t: string) => last().onFailed?.(t) }
}

const READY = { name: 'KCA 123X', services: '1', payable_amount: 300, paid_amount: 300, photo: '/uploads/7/wash-1.webp', washer: 2 }

describe('the car-wash store', () => {
  it('is the store of module type 8, with its collections, state and sidebar', async () => {
    registerAreas()
    await loadModuleStores([ModuleType.SUITE_USER_CARWASH])
    const s = moduleStoreFor(ModuleType.SUITE_USER_CARWASH, { now: () => 0, sendMessageRequest: () => 0 }) as ReturnType<typeof createCarwashBusiness>
    expect(Object.keys(s.storeMap)).toEqual(['washManual', 'washServices', 'washWashers'])
    expect([s.photoPreview, s.cameraActive, s.isUploadingPhoto, s.submittingCreateWash, s.customDateRange]).toEqual(['', false, false, false, { timeFilter: 'today', startDate: '', endDate: '' }])
    s.makeAdminRoutes()
    expect(s.adminRoutes.map((r) => [r.id, r.label, r.children?.map((c) => c.id)])).toEqual([
      ['dashboard', 'Dashboard', undefined], ['new-wash', 'New Wash', undefined], ['payments', 'Payments', undefined],
      ['paybills', 'Paybills', undefined], ['settings', 'Settings', ['services', 'washers']],
    ])
  })

  it('sends a ready wash and resets the form only on success', () => {
    const { sent, toasts, wash, ok, refuse } = environment()
    wash.API_CREATE_WASH()
    expect([sent.length, toasts]).toEqual([0, [`error:Submit Entry:${FORM_INCOMPLETE}`]])
    Object.assign(wash.carWashForm, READY)
    wash.photoPreview = 'data:image/webp;base64,AA=='
    wash.API_CREATE_WASH()
    expect(sent[0].code).toBe(MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL)
    expect(sent[0].json.model).toMatchObject({ name: 'KCA 123X', washer: 2, services: '1', paid_amount: 300 })
    expect(wash.submittingCreateWash).toBe(true)
    refuse('Unknown washer.')
    expect([wash.submittingCreateWash, wash.carWashForm.photo, wash.photoPreview !== '']).toEqual([false, READY.photo, true])
    wash.API_CREATE_WASH()
    ok()
    expect([wash.carWashForm.name, wash.carWashForm.photo, wash.photoPreview]).toEqual(['', '', ''])
    expect(toasts.slice(1)).toEqual(['error:Submit Entry:Unknown washer.', 'success:Submit Entry:Wash entry created successfully'])
  })

  it('uploads only a WebP preview and keeps the preview after a failure', async () => {
    const paths: string[] = []
    let fail = true
    const { toasts, wash } = environment(async (id, prefix, bytes) => {
      if (fail) throw new Error('HTTP 500')
      paths.push(`${id}/${prefix}/${bytes.length}`)
      return '/uploads/7/wash-9.webp'
    })
    wash.photoPreview = 'data:image/png;base64,AAAA'
    await wash.UPLOAD_WASH_PHOTO(7)
    wash.photoPreview = 'data:image/webp;base64,AAAA'
    await wash.UPLOAD_WASH_PHOTO(7)
    expect([wash.carWashForm.photo, wash.photoPreview !== '', wash.isUploadingPhoto]).toEqual(['', true, false])
    fail = false
    await wash.UPLOAD_WASH_PHOTO(7)
    expect([wash.carWashForm.photo, paths]).toEqual(['/uploads/7/wash-9.webp', ['7/wash/3']])
    expect(toasts).toEqual([`error:Upload Photo:${UPLOAD_FAILED}`, `error:Upload Photo:${UPLOAD_FAILED}`, 'success:Upload Photo:Photo uploaded successfully'])
    wash.changePhoto()
    expect([wash.carWashForm.photo, wash.photoPreview]).toEqual(['', ''])
  })

  it('sends a receipt with its JSON data, refusing a blank name', () => {
    const { sent, toasts, wash, ok } = environment()
    const v = toWashEntryView(Object.assign(new WashEntry(), { id: 57, name: 'KCA 123X', washer: 2, services: '1', washtime: '2026-03-02 09:15:00' }))
    wash.API_PRINT_RECEIPT(v, '  ')
    wash.API_PRINT_RECEIPT(null, 'Jane')
    expect(sent).toEqual([])
    wash.API_PRINT_RECEIPT(v, 'Jane')
    expect(sent[0].code).toBe(MessageCode.MESSAGE_ADMIN_CARWASH_USER_RECEIPT)
    expect(sent[0].json.wid).toBe(57)
    expect(JSON.parse(sent[0].json.data as string)).toMatchObject({ businessName: 'Sparkle Car Wash', receiptNumber: 'w-#57', name: 'Jane', washer: 'Wanjiru', services: [{ name: 'Normal Wash', price: 300 }] })
    expect(wash.submittingPrintReceipt).toBe(true)
    ok()
    expect(wash.submittingPrintReceipt).toBe(false)
    expect(toasts).toEqual([`error:Print Receipt:${NAME_FOR_RECEIPT}`, `error:Print Receipt:${NAME_FOR_RECEIPT}`, 'success:Print Receipt:Receipt printed successfully'])
  })

  it('asks for the opposite payment status and sends a corrected wash, calling back only on success', () => {
    const { sent, toasts, wash, ok, refuse } = environment()
    wash.API_UPDATE_PAYMENT(toWashEntryView(Object.assign(new WashEntry(), { id: 5, is_paid: true })))
    expect([sent[0].code, sent[0].json.wid, sent[0].json.isPaid, wash.submittingUpdatePayment]).toEqual([MessageCode.MESSAGE_ADMIN_CARWASH_PAYMENT_UPDATE, 5, false, true])
    ok()
    let saved = 0
    wash.API_UPDATE_WASH(Object.assign(new WashEntry(), { id: 5, name: 'KCB 1A' }), () => saved++)
    expect([sent[1].code, (sent[1].json.model as { name: string }).name, wash.submittingUpdateWash]).toEqual([MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL, 'KCB 1A', true])
    refuse('No such wash.')
    wash.API_UPDATE_WASH(Object.assign(new WashEntry(), { id: 5 }), () => saved++)
    ok()
    expect([saved, wash.submittingUpdateWash]).toEqual([1, false])
    expect(toasts).toEqual(['success:Payment Status:Payment status updated successfully', 'error:Update Entry:No such wash.', 'success:Update Entry:Wash entry updated successfully'])
  })

  it('edits services and washers through the record editor, its flags readable under both names', () => {
    const { sent, wash, ok } = environment()
    wash.OPEN_WASH_SERVICE_EDITOR_CREATE()
    expect([wash.washServiceEditor.isVisible, wash.washServiceEditor.editingItem?.enabled]).toEqual([true, true])
    Object.assign(wash.washServiceEditor.editingItem!, { name: 'Wax', price: 500 })
    wash.API_SAVE_WASH_SERVICE()
    expect(sent[0].json).toMatchObject({ key: 'washServices', item: { name: 'Wax', price: 500 } })
    expect([wash.isSavingWashService, wash.isSavingWASH_SERVICE]).toEqual([true, true])
    ok()
    expect([wash.isSavingWASH_SERVICE, wash.washServiceEditor.isVisible]).toEqual([false, false])
    wash.OPEN_WASH_WASHER_EDITOR_EDIT(2)
    expect(wash.washWasherEditor.editingItem?.name).toBe('Wanjiru')
    wash.CLOSE_WASH_WASHER_EDITOR()
    expect(wash.washWasherEditor.isVisible).toBe(false)
  })
})
