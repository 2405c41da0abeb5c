// The premises pages' rules: building figures with other buildings'
// repairs and debtors present, the units' rows, previous tenants of a unit,
// the rent history's order, and what the unit page sends.
import { describe, expect, it } from 'vitest'
import { createPinia, setActivePinia } from 'pinia'
import { MessageCode } from '../../foundation/messageCodes'
import { ModuleType, StoreOp } from '../../foundation/business/types'
import { recordRequests, type RecordedRequest } from '../../testing/recordRequests'
import { createRentalBusiness } from '../store'
import type { RentalEnv } from '../actions'
import { SFSObject } from '../../foundation/sfs/index'
import { newEditorState } from '../../foundation/editor/crudEditor'
import { RentalBuilding, RentalTenant, RentalUnit, RepairRequest, UnitRent, UnitType } from '../records'
import { buildingFigures, byStatus, canSaveRent, occupancyRate, previousTenants, showsDeeperChild, unitRentHistory, unitRows } from './premises'
import { followUnit, setUnitRentEnabled, unitSettingsOf, vacateRef } from './unitActions'

const ACTIVE = '1970-01-01 03:00:00'
const tenant = (id: number, over: Partial<RentalTenant>) => Object.assign(new RentalTenant(), { id, exited: ACTIVE, nissue: ACTIVE, lastPayment: ACTIVE }, over)
const repair = (id: number, uid: number, status: number) => Object.assign(new RepairRequest(), { id, uid, status })
const byId = <T extends { id: number }>(xs: T[]) => new Map(xs.map((x) => [x.id, x]))

describe('building figures', () => {
  it.each([
    [6, 8, '75.0%'],
    [1, 3, '33.3%'],
    [0, 5, '0.0%'],
    [0, 0, '0%'],
  ])('%i of %i units occupied: %s', (occupied, units, rate) => {
    expect(occupancyRate(occupied, units)).toBe(rate)
  })

  it('counts pending repairs of its own tenants and its active tenants owing more than 10 cents, not other buildings\'', () => {
    const tenants = byId([
      tenant(1, { bid: 1, balance: 0.11 }), // owes
      tenant(2, { bid: 1, balance: 0.1 }), // within 10 cents
      tenant(3, { bid: 1, balance: 5000, exited: '2024-03-01 00:00:00' }), // left: not counted as overdue
      tenant(4, { bid: 2, balance: 9000 }), // another building's debtor
      tenant(5, { bid: 1, balance: -300 }),
    ])
    const repairs = [repair(1, 2, 0), repair(2, 3, 0), repair(3, 4, 0), repair(4, 5, 1), repair(5, 99, 0), repair(6, 1, 2)]
    const b = Object.assign(new RentalBuilding(), { id: 1, units: 8, occupied: 6, monthyRevenue: 90_000, averageRent: 14_999.6 })
    expect(buildingFigures(b, tenants, repairs)).toEqual({
      monthlyRevenue: 'Ksh 90,000',
      occupancy: '75.0%',
      occupancyLine: '↗ 6/8 units',
      averageRent: 'Ksh 15,000',
      activeIssues: 3,
      repairs: 2,
      overdue: 1,
      issuesLine: '↗ 2 maintenance, 1 overdue',
    })
  })

  it('filters by status, by id ascending; a building with `enabled` not false is active', () => {
    const items = [{ id: 3, enabled: true }, { id: 1, enabled: false }, { id: 2, enabled: true }]
    expect(byStatus(items, 'all').map((x) => x.id)).toEqual([1, 2, 3])
    expect(byStatus(items, 'active').map((x) => x.id)).toEqual([2, 3])
    expect(byStatus(items, 'disabled').map((x) => x.id)).toEqual([1])
  })
})

describe('unit rows', () => {
  const types = byId([Object.assign(new UnitType(), { id: 1, name: 'Bedsitter' })])
  const tenants = byId([tenant(4, { name: 'Peter Kamau', lastPayment: '2026-03-05 10:15:00' }), tenant(5, { name: 'Mary A', lastPayment: ACTIVE })])
  const unit = (id: number, over: Partial<RentalUnit>) => Object.assign(new RentalUnit(), { id, bid: 1, enabled: true }, over)

  it('names the type or "Unknown", the tenant or "-", and the last payment or "-"', () => {
    const units = [unit(3, { category: 7, tenant: 5, cost: 9000 }), unit(2, { category: 1, cost: 12_000 }), unit(1, { category: 1, tenant: 4, cost: 15_000.5 }), unit(9, { bid: 2, tenant: 4 }), unit(4, { tenant: 77 })]
    const rows = unitRows(units, 1, 'all', types, tenants, 'en-GB')
    expect(rows.map((r) => [r.unit.id, r.typeName, r.status, r.tenantName, r.rent, r.lastPayment])).toEqual([
      [1, 'Bedsitter', 'occupied', 'Peter Kamau', 'Ksh 15,001', '05/03/2026'],
      [2, 'Bedsitter', 'vacant', '-', 'Ksh 12,000', '-'],
      [3, 'Unknown', 'occupied', 'Mary A', 'Ksh 9,000', '-'],
      // A tenant not held yet shows as "-", still occupied.
      [4, 'Unknown', 'occupied', '-', 'Ksh 0', '-'],
    ])
  })
})

describe('previous tenants', () => {
  const history = [
    tenant(2, { hid: 11, total: 10_000, entered: '2024-01-08 00:00:00', exited: '2024-03-20 00:00:00' }),
    tenant(9, { hid: 11 }), // the current tenant, not the newest record
    tenant(12, { hid: 11, total: 12_000, entered: '2025-01-01 00:00:00', exited: '2025-06-30 00:00:00' }),
    tenant(14, { hid: 22 }),
  ]

  it('leaves out the unit\'s current tenant by id, highest id first', () => {
    expect(previousTenants(history, { id: 11, tenant: 9 }).map((p) => p.tenant.id)).toEqual([12, 2])
  })

  it('lists everyone of a vacant unit, with the period and last rent', () => {
    const list = previousTenants(history, { id: 11, tenant: 0 })
    expect(list.map((p) => p.tenant.id)).toEqual([12, 9, 2])
    expect(list.at(-1)).toMatchObject({ lastRent: 'Ksh 10,000' })
    expect(list.at(-1)!.period).toBe(`${new Date(2024, 0, 8).toLocaleDateString()} - ${new Date(2024, 2, 20).toLocaleDateString()}`)
    expect(previousTenants(history, { id: 33, tenant: 0 })).toEqual([])
  })
})

describe('rent history and the unit page\'s requests', () => {
  const rent = (id: number, hid: number, started: string, cost = 10_000, enabled = true) => Object.assign(new UnitRent(), { id, hid, started, cost, enabled })

  it('orders the unit\'s entries by start, latest first, unreadable starts last', () => {
    const rents = [rent(1, 5, '2024-01-01 00:00:00'), rent(2, 5, '2025-03-01 00:00:00'), rent(3, 6, '2026-01-01 00:00:00'), rent(4, 5, 'soon'), rent(5, 5, '2025-03-01 00:00:00')]
    expect(unitRentHistory(rents, 5).map((r) => r.id)).toEqual([5, 2, 1, 4])
  })

  it.each([
    [{ started: '', cost: 1000 }, false],
    [{ started: '2026-01-01 00:00:00', cost: 0 }, false],
    [{ started: '2026-01-01 00:00:00', cost: 15_000 }, true],
  ])('can save %o: %s', (r, ok) => {
    expect(canSaveRent(r)).toBe(ok)
  })

  it('switches a copy and leaves the held entry to the service\'s push', () => {
    const held = rent(7, 5, '2025-03-01 00:00:00')
    const sent: UnitRent[] = []
    const store = { unitRents: new Map([[7, held]]), message_updateUnitRent: (r: UnitRent) => void sent.push(r) }
    expect(setUnitRentEnabled(store, 7, false)).toBe(true)
    expect(sent[0]).toMatchObject({ id: 7, hid: 5, cost: 10_000, enabled: false })
    expect(sent[0]).not.toBe(held)
    expect(held.enabled).toBe(true)
    expect(setUnitRentEnabled(store, 8, false)).toBe(false)
  })

  it('vacates the unit\'s current tenant only', () => {
    const unit = Object.assign(new RentalUnit(), { id: 11, bid: 1, tenant: 9 })
    expect(vacateRef(1, unit)).toMatchObject({ bid: 1, hid: 11, uid: 9 })
    expect(vacateRef(1, Object.assign(new RentalUnit(), { id: 11, tenant: 0 }))).toBeNull()
    expect(vacateRef(0, unit)).toBeNull()
    expect(vacateRef(1, undefined)).toBeNull()
  })

  it('saves settings with the unit\'s own rent, whatever the form holds', () => {
    const unit = Object.assign(new RentalUnit(), { id: 11, bid: 1, cost: 12_000, name: 'A1', category: 1 })
    const o: SFSObject = unitSettingsOf(unit, { name: 'Corner A1', category: 2 }).encode()
    expect([o.getLong('id'), o.getLong('bid'), o.getUtfString('name'), o.getLong('category'), o.getDouble('cost')]).toEqual([11, 1, 'Corner A1', 2, 12_000])
  })

  it('moves an open editor\'s entry to the page\'s unit', () => {
    const editor = newEditorState<UnitRent>()
    followUnit(editor, 6)
    editor.isVisible = true
    editor.editingItem = rent(0, 5, '')
    followUnit(editor, 6)
    expect(editor.editingItem.hid).toBe(6)
  })
})

describe('pages with a deeper child', () => {
  const matched = (...pages: string[]) => ({ matched: pages.map((page) => ({ meta: { page } })) })
  it.each([
    ['the list itself', matched('RentalListingPremisesPage'), 'RentalListingPremisesPage', false],
    ['the list under a building', matched('RentalListingPremisesPage', 'RentalBuildingPage'), 'RentalListingPremisesPage', true],
    ['a unit under a new tenant', matched('RentalListingPremisesPage', 'RentalBuildingPage', 'RentalUnitPage', 'RentalTenantCreateProfilePage'), 'RentalUnitPage', true],
    ['the unit itself', matched('RentalListingPremisesPage', 'RentalBuildingPage', 'RentalUnitPage'), 'RentalUnitPage', false],
  ])('%s: shows only the child: %s', (_name, route, page, deeper) => {
    expect(showsDeeperChild(route, page)).toBe(deeper)
  })
})

describe('switching a rent entry through the rental store', () => {
  it('sends the changed copy as a generic update; the held entry waits for the push, and stays after a refusal', async () => {
    setActivePinia(createPinia())
    const sent: RecordedRequest<{ command: number; key: string; item: Record<string, unknown> }>[] = []
    const toasts: string[] = []
    const env: RentalEnv = {
      postNotificationSuccess: (t, m) => void toasts.push(`success:${t}:${m}`),
      postNotificationError: (t, m) => void toasts.push(`error:${t}:${m}`),
      printDocument: () => {},
      saveDocument: async () => 'no-shell' as const,
      downloadFile: () => {},
    }
    const store = createRentalBusiness({ now: () => 0, sendMessageRequest: recordRequests(sent) }, () => env)
    Object.assign(store.model, { id: 3, type: ModuleType.SUITE_USER_TENANT })
    store.unitRents.set(7, Object.assign(new UnitRent(), { id: 7, hid: 5, cost: 12_000, started: '2025-03-01 00:00:00', enabled: true }))
    setUnitRentEnabled(store, 7, false)
    expect(sent[0].code).toBe(MessageCode.MESSAGE_STORE_CRUD_REQUEST)
    expect(sent[0].json).toMatchObject({ command: StoreOp.STORE_UPSERT, key: 'unitRents', item: { id: 7, hid: 5, cost: 12_000, enabled: false } })
    expect(store.unitRents.get(7)!.enabled).toBe(true)
    sent[0].onFailed!('Not allowed')
    expect(store.unitRents.get(7)!.enabled).toBe(true)
    expect(toasts).toEqual(['error:Update Failed:Not allowed'])
  })
})
