// The rental business store: its collections as sync pushes fill them, the
// records' round trips, and each action's request, flag and toast on both
// outcomes; the KRA workbook saved by the shell or downloaded.
import { describe, expect, it } from 'vitest'
import { SFSObject, parseJsonToSfs, sfsToJsonText } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { createBusinessRegistry } from '../foundation/business/registry'
import { loadModuleStores, moduleStoreFor } from '../foundation/business/moduleStores'
import { ModuleType, StoreOp, type OnFailed, type OnSuccess } from '../foundation/business/types'
import { registerAreas } from '../areas'
import { createRentalBusiness, type RentalBusiness } from './store'
import { XLSX_MIME, type RentalEnv } from './actions'
import type { SaveOutcome } from '../foundation/desktop/downloadToast'
import {
  RentPayment, RentalBuilding, RentalTenant, RentalUnit, RepairRequest, RepairStatusChange, TenantForm, TenantPenalty, TenantSmsKind, UnitRent, UnitSettings, UnitTenantRef, UnitType,
} from './records'
import type { RentalFlag } from './state'
import { formatRecordDate, isActiveTenant } from './time'
import { recordRequests } from '../testing/recordRequests'
import { NOT_CONNECTED } from '../foundation/business/requestOutcome'

function environment(opts: { connected?: boolean; save?: (name: string) => Promise<SaveOutcome> } = {}) {
  const sent: { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
  const toasts: string[] = []
  const printed: unknown[][] = []
  const downloads: [number, string, string][] = []
  const saved: [string, number, string | null | undefined][] = []
  const env: RentalEnv = {
    postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
    postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
    printDocument: (...args) => void printed.push(args),
    saveDocument: async (r) => {
      saved.push([r.fileName, (r.data as Uint8Array).length, r.mimeType])
      return opts.save ? opts.save(r.fileName) : 'no-shell'
    },
    downloadFile: (bytes, name, mime) => void downloads.push([bytes.length, name, mime]),
  }
  const ctx = {
    now: () => 1_767_225_600_000,
    sendMessageRequest: recordRequests(sent, () => opts.connected !== false),
  }
  const registry = createBusinessRegistry(ctx)
  const created = createRentalBusiness(ctx, () => env)
  Object.assign(created.model, { id: 3, type: ModuleType.SUITE_USER_TENANT })
  registry.register(3, created)
  const store = registry.getBusiness(3) as RentalBusiness
  const push = (k: string, p: unknown) =>
    registry.processMessage(MessageCode.MESSAGE_STORE_SYNC, 3, parseJsonToSfs(JSON.stringify({ b: 3, updates: [{ b: 3, o: StoreOp.STORE_UPSERT, k, p }] })))
  return { store, sent, toasts, printed, downloads, saved, push }
}

const settle = () => new Promise((r) => setTimeout(r, 0))

describe('rental records', () => {
  it.each([
    ['RentalTenant', () => Object.assign(new RentalTenant(), { id: 2 ** 40, kid: 12345678, opening: -2500.5, name: 'x'.repeat(40_000), ncancel: true, exited: '2024-06-30 00:00:00' })],
    ['RentPayment', () => Object.assign(new RentPayment(), { id: 7, uid: 4, amount: 1200.25, code: 'SKA1B2C3', received: '2024-01-05 09:00:00' })],
    ['TenantPenalty', () => Object.assign(new TenantPenalty(), { id: 1, uid: 4, status: 1, category: 3, amount: 0.1 })],
    ['RepairRequest', () => Object.assign(new RepairRequest(), { id: 1, priority: 3, title: 'Leak', cost: 450 })],
    ['RentalBuilding', () => Object.assign(new RentalBuilding(), { id: 1, name: 'Block A', monthyRevenue: 90_000, enabled: true })],
    ['RentalUnit', () => Object.assign(new RentalUnit(), { id: 1, bid: 1, tenant: 4, category: 2, cost: 18_000, enabled: true })],
    ['UnitRent', () => Object.assign(new UnitRent(), { id: 1, hid: 1, cost: 12_000, started: '2024-03-05 00:00:00', enabled: true })],
    ['UnitType', () => Object.assign(new UnitType(), { id: 1, name: 'Bedsitter' })],
    ['TenantForm', () => Object.assign(new TenantForm(), { bid: 1, hid: 2, kid: 12345678, cost: 18_000, rstart: '2024-01-01 00:00:00', password: '' })],
  ])('%s comes back as it went, through JSON', (_name, make) => {
    const record = make()
    const back = new (record.constructor as new () => typeof record)().decode(parseJsonToSfs(sfsToJsonText(record.encode())))
    expect(back).toEqual(record)
  })

  it('writes long texts as Text, unit settings\' category as LONG with name "0" by default', () => {
    const tenant = Object.assign(new RentalTenant(), { name: 'x'.repeat(40_000), created: 'now' }).encode()
    expect([tenant.getType('name'), tenant.getType('created'), tenant.getType('rdeposit')]).toEqual([tenant.getType('name'), 8, 4])
    expect(tenant.getType('name')).not.toBe(8)
    const settings = new UnitSettings().encode()
    expect([settings.getType('category'), settings.getUtfString('name')]).toEqual([5, '0'])
    expect(Object.assign(new RentalUnit(), { category: 2 }).encode().getType('category')).toBe(4)
  })

  it.each([
    ['1970-01-01 03:00:00', true],
    ['1980-12-31 23:00:00', true],
    ['2024-06-30', false],
    ['', false],
    ['someday', false],
  ])('a tenant who left at "%s" is active: %s', (exited, active) => {
    expect(isActiveTenant({ exited })).toBe(active)
  })

  it('shows unset and unreadable times as "—"', () => {
    expect(['1970-01-01 00:00:00', '', 'later'].map((t) => formatRecordDate(t))).toEqual(['—', '—', '—'])
    expect(formatRecordDate('2024-03-20 10:00:00', 'en-GB')).toBe('20/03/2024')
  })
})

describe('rental business store', () => {
  it('is the store of rental businesses, with its nine collections, sidebar and editors', async () => {
    registerAreas()
    await loadModuleStores([ModuleType.SUITE_USER_TENANT])
    const ctx = { now: () => 0, sendMessageRequest: () => 0 }
    const store = moduleStoreFor(ModuleType.SUITE_USER_TENANT, ctx) as RentalBusiness
    expect(Object.keys(store.storeMap)).toEqual(['buildings', 'units', 'tenants', 'payments', 'penalties', 'repairs', 'unitTypes', 'smsTemplates', 'unitRents'])
    store.makeAdminRoutes()
    expect(store.adminRoutes.filter((r) => r.active).map((r) => r.label)).toEqual(['Dashboard', 'Premises', 'Payments', 'Paybills', 'Tenants', 'Maintenance', 'AI Chat', 'SMS Center', 'KRA Returns', 'Settings'])
    expect(store.adminRoutes.at(-1)?.children?.map((c) => c.id)).toEqual(['unit-types', 'sms-templates'])
    expect([store.tenantSelectedStatus, store.tenantSelectedBuilding, store.paymentsTab, store.customDateRange.timeFilter]).toEqual(['active', 'all', 'assigned', 'today'])
    expect(typeof store.API_SAVE_PENALTY).toBe('function')
    expect(typeof store.OPEN_UNIT_RENT_EDITOR_CREATE).toBe('function')
  })

  it('fills tenants from pushes', () => {
    const { store, push } = environment()
    push('tenants', { '4': { id: 4, name: 'Peter Kamau', balance: 2400, exited: '1970-01-01 03:00:00' } })
    expect(store.tenants.get(4)).toBeInstanceOf(RentalTenant)
    expect(store.isActiveTenant(store.tenants.get(4)!)).toBe(true)
  })

  type Case = [string, (s: RentalBusiness) => number, number, Record<string, unknown>, RentalFlag, string, string]
  const cases: Case[] = [
    ['create tenant', (s) => ((s.formCreateTenant.hid = 14), s.API_CREATE_TENANT()), 101, { hid: 14 }, 'submittingCreateTenant', 'Create Tenant', 'Tenant created succesfully!'],
    ['update tenant', (s) => ((s.formUpdateTenant.firstname = 'Peter'), s.API_UPDATE_TENANT(4)), 98, { uid: 4, firstname: 'Peter', password: '' }, 'submittingUpdateTenant', 'Update Tenant', 'Tenant updated succesfully!'],
    ['vacate', (s) => s.API_VACATE_TENANT(Object.assign(new UnitTenantRef(), { bid: 1, hid: 2, uid: 4 })), 102, { bid: 1, hid: 2, uid: 4 }, 'submittingVacateTenant', 'Tenant Vacate', 'Tenant vacated succesfully!'],
    ['issue notice', (s) => s.API_VACATE_TENANT_NOTICE(4, 'Moving', '2024-04-30'), 99, { uid: 4, expiry: '2024-04-30', reason: 'Moving' }, 'submittingNotice', 'Vacate Notice Issue', 'Tenant notice issued succesfully!'],
    ['cancel notice', (s) => s.API_VACATE_CANCEL_TENANT_NOTICE(4), 100, { uid: 4 }, 'cancellingNotice', 'Vacate Notice Cancel', 'Tenant notice cancelled succesfully!'],
    ['create payment', (s) => s.API_CREATE_PAYMENT(), 106, { amount: 0 }, 'submittingCreatePayment', 'Create Payment', 'Payment created succesfully!'],
    ['update payment', (s) => s.API_UPDATE_PAYMENT(), 107, { id: 0 }, 'submittingUpdatePayment', 'Update Payment', 'Payment updated succesfully!'],
    ['unit settings', (s) => s.API_UPDATE_UNIT(Object.assign(new UnitSettings(), { id: 2, category: 3 })), 105, { id: 2, category: 3, name: '0' }, 'submittingUpdateUnit', 'Update Unit', 'Unit upated succesfully!'],
    ['create building', (s) => s.API_CREATE_UPDATE_BUSINESS(), 104, { id: 0 }, 'submittingUpdateBusiness', 'Create Business', 'Business created succesfully!'],
    ['edit building 7', (s) => ((s.editingBusinessId = 7), (s.formUpdateBusiness.id = 7), s.API_CREATE_UPDATE_BUSINESS()), 104, { id: 7, uid: 7 }, 'submittingUpdateBusiness', 'Update Business', 'Business updated succesfully!'],
    ['create unit', (s) => s.API_CREATE_UPDATE_UNIT(), 105, { id: 0 }, 'submittingUpdateUnit', 'Create Unit', 'Unit created succesfully!'],
    ['edit unit 9', (s) => ((s.editingUnitId = 9), s.API_CREATE_UPDATE_UNIT()), 105, { uid: 9 }, 'submittingUpdateUnit', 'Update Unit', 'Unit updated succesfully!'],
    ['create repair for a tenant', (s) => ((s.formCreateMaintenance.uid = 4), s.API_CREATE_UPDATE_MAINTENANCE()), 109, { uid: 4 }, 'submittingUpdateRepair', 'Create Repair', 'Repair created succesfully!'],
    ['edit repair 12 of tenant 4', (s) => ((s.editingMaintenanceId = 12), (s.formUpdateMaintenance.uid = 4), s.API_CREATE_UPDATE_MAINTENANCE()), 109, { uid: 12 }, 'submittingUpdateRepair', 'Update Repair', 'Repair updated succesfully!'],
    ['repair status', (s) => s.API_REPAIR_UPDATE(Object.assign(new RepairStatusChange(), { rid: 12, uid: 4, repairStatus: 2 })), 109, { rid: 12, uid: 4, repairStatus: 2 }, 'submittingUpdateRepair', 'Maintenance Update', 'Maintenance updated succesfully!'],
    ['tenant SMS', (s) => s.API_TENANT_SMS(TenantSmsKind.SMS_BALANCE, 4), 201, { action: 2, uid: 4 }, 'submittingTenantSms', 'Tenant Sms', 'Tenant SMS queued successfully!'],
    ['bulk SMS', (s) => s.API_BULK_SMS('Water off', [4, 7]), 202, { users: [4, 7], message: 'Water off' }, 'submittingBulkTenantSms', 'Tenant Bulk Sms', 'SMS queued successfully!'],
    ['rent reminder', (s) => s.API_SMS_REMINDER(), 199, { b: 3 }, 'submittingSmsReminder', 'Rent Reminder', 'Reminders sent succesfully!'],
    ['overdue reminder', (s) => s.API_SMS_OVERDUE(), 200, { b: 3 }, 'submittingSmsOverdue', 'Overdue Reminder', 'Reminders sent succesfully!'],
  ]

  it.each(cases)('%s: sends its code and payload with only its flag set, and reports either outcome', async (_name, act, code, payload, flag, title, text) => {
    for (const outcome of ['success', 'failure'] as const) {
      const { store, sent, toasts } = environment()
      act(store)
      expect(sent[0].code).toBe(code)
      expect(sent[0].json).toMatchObject({ ...payload, b: 3 })
      expect(store[flag]).toBe(true)
      expect(['submittingNotice', 'submittingVacateTenant', 'cancellingNotice'].filter((f) => f !== flag && store[f as RentalFlag])).toEqual([])
      if (outcome === 'success') sent[0].onSuccess!(new SFSObject())
      else sent[0].onFailed!('Unit is occupied.')
      await settle()
      expect(store[flag]).toBe(false)
      expect(toasts).toEqual([outcome === 'success' ? `success:${title}:${text}` : `error:${title}:Unit is occupied.`])
    }
  })

  it('an edit of a building, unit or repair carries "uid"; a create none', () => {
    const { store, sent } = environment()
    store.API_CREATE_UPDATE_BUSINESS()
    store.API_CREATE_UPDATE_UNIT()
    expect(sent.map((s) => 'uid' in s.json)).toEqual([false, false])
  })

  it('renews forms on success only, keeping what a failure leaves', async () => {
    const { store, sent } = environment()
    store.formCreateTenant.firstname = 'Anne'
    store.API_CREATE_TENANT()
    sent[0].onFailed!('Phone taken')
    expect(store.formCreateTenant.firstname).toBe('Anne')
    store.API_CREATE_TENANT()
    sent[1].onSuccess!(new SFSObject())
    await settle()
    expect(store.formCreateTenant.firstname).toBe('')
    store.formNoticeReason = 'Moving'
    store.formNoticeDate = '2024-04-30'
    store.API_VACATE_TENANT_NOTICE(4, 'Moving', '2024-04-30')
    sent[2].onSuccess!(new SFSObject())
    await settle()
    expect([store.formNoticeReason, store.formNoticeDate]).toEqual(['', ''])
    store.editingBusinessId = 2
    store.SHOW_UNITS_CREATE()
    store.editingUnitId = 5
    store.unitsView = 'edit'
    store.API_CREATE_UPDATE_UNIT()
    sent[3].onSuccess!(new SFSObject())
    await settle()
    expect([store.unitsView, store.formCreateUnit.bid, store.formCreateUnit.enabled]).toEqual(['list', 2, true])
  })

  it('clears the flag of a request that never left', () => {
    const { store, toasts } = environment({ connected: false })
    expect(store.API_VACATE_TENANT_NOTICE(4, 'x', '2024-04-30')).toBe(0)
    expect(store.submittingNotice).toBe(false)
    expect(toasts).toEqual([`error:Vacate Notice Issue:${NOT_CONNECTED}`])
  })

  const GENERATED = 'success:KRA Report:Report generated successfully!reports/KRA_Block_A_2024_03.xlsx'
  it.each([
    ['the shell saves it', async (): Promise<SaveOutcome> => 'saved', 0, [GENERATED]],
    ['outside the shell it is downloaded', async (): Promise<SaveOutcome> => 'no-shell', 1, [GENERATED]],
    // the download toast shows the shell's failure; the page claims no success
    ['a save the shell failed falls back to a download and claims no success', async (): Promise<SaveOutcome> => 'failed', 1, []],
    ['a save that throws is a failed save', async (): Promise<SaveOutcome> => Promise.reject(new Error('disk full')), 1, []],
  ])('KRA workbook: %s', async (_name, save, downloadsExpected, toastsExpected) => {
    const { store, sent, toasts, saved, downloads } = environment({ save })
    store.API_KRA_EXCEL_REPORT({ month: 3, year: 2024, bid: 1 })
    expect(sent[0].json).toMatchObject({ month: 3, year: 2024, bid: 1 })
    const reply = new SFSObject()
    reply.putUtfString('filename', 'reports/KRA_Block_A_2024_03.xlsx')
    reply.putByteArray('report', new Uint8Array([80, 75, 3, 4]))
    sent[0].onSuccess!(reply)
    await settle()
    expect(saved).toEqual([['reports/KRA_Block_A_2024_03.xlsx', 4, XLSX_MIME]])
    expect(downloads).toEqual(downloadsExpected ? [[4, 'KRA_Block_A_2024_03.xlsx', XLSX_MIME]] : [])
    expect(toasts).toEqual(toastsExpected)
    expect(store.submittingTenantKraExcelReport).toBe(false)
  })

  it('queues the payment receipt on A4 with its file name', () => {
    const { store, printed, toasts } = environment()
    store.PRINT_PAYMENT_RECEIPT({ receiptNumber: 'R-9', date: '2024-03-01', time: '10:00', customerName: 'Peter', customerAddress: '', customerPhone: '', customerAccount: 'A4', amount: 100, balanceAfter: 0, paymentMethod: 'M-Pesa', buildingName: 'Block A', unitName: 'A4' })
    expect(printed[0].slice(0, 4)).toEqual(['rentalPaymentReceipt', 'RENTAL_RECEIPT_R-9.pdf', 7, 0])
    expect(printed[0][4]).toMatchObject({ companyName: 'Rental Payment Receipt', companyAddress: '', companyPhone: '', unitName: 'A4' })
    expect(toasts).toEqual(['success:Print Queued:Payment receipt sent to printer'])
  })

  it('opens the edit views on copies of held records', () => {
    const { store, push } = environment()
    push('buildings', { '7': { id: 7, name: 'Block A', enabled: true } })
    push('repairs', { '12': { id: 12, uid: 4, title: 'Leak' } })
    store.SHOW_PREMISES_EDIT(7)
    store.SHOW_MAINTENANCE_EDIT(12)
    store.formUpdateBusiness.name = 'changed'
    expect([store.premisesView, store.editingBusinessId, store.buildings.get(7)?.name, store.formUpdateMaintenance.title]).toEqual(['edit', 7, 'Block A', 'Leak'])
    store.SHOW_PREMISES_CREATE()
    expect(store.formCreateBusiness.enabled).toBe(true)
  })
})
