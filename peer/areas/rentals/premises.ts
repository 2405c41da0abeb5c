// The property side of the rental stand-in: buildings created and edited
// (104), units created and edited through the unit form or renamed through
// their settings (105), a unit's tenant vacated (102), one SMS to a tenant
// (201) into an outbox tests read, and the rules of generic edits of rent
// history and unit types. A unit's rent is never taken from a form: it is
// the rent history's entry in force, and every change of that history moves
// the unit's rent, its tenant's balance and its building's counters.
import { fixedCents, kesMoney } from '../../../web/foundation/format/money'
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { RentalBuilding, RentalTenant, RentalUnit, UnitRent, UnitSettings, UnitTenantRef, UnitType } from '../../../web/rentals/records'
import { readRecordTime } from './time'
import { rentInMonth } from './statement'
import type { Collection, DemoCompany } from '../../company'
import type { CollectionRule, FollowingRecord, RecordChange } from '../../collectionRules'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { commit } from './commit'
import { checkTenantBalances, ledgerOf, recomputeBuilding, recomputeTenant } from './ledger'
import { checkMoneyFields } from '../../limits'

export const UNIT_NOT_FOUND = 'That unit is not one of this business.'
export const TENANT_NOT_FOUND = 'That tenant is not one of this business.'
export const BUILDING_NOT_FOUND = 'That building is not one of this business.'
export const BUILDING_NAME_REQUIRED = 'Enter the building name.'
export const BUILDING_IDENTIFIER_REQUIRED = 'Enter the building identifier.'
export const BUILDING_IDENTIFIER_TAKEN = 'Another building of this business has that identifier.'
export const UNIT_IDENTIFIER_REQUIRED = 'Enter the unit identifier.'
export const UNIT_IDENTIFIER_TAKEN = 'Another unit of this building has that identifier.'
export const UNIT_TYPE_NOT_FOUND = 'That unit type does not exist.'
export const NO_TENANT_TO_VACATE = 'That unit has no tenant to vacate.'
export const STALE_TENANT = 'That tenant is no longer the tenant of this unit.'
export const UNKNOWN_TENANT_SMS = 'Unknown kind of tenant SMS.'
export const RENT_NOT_POSITIVE = 'The rent must be more than 0.'
export const RENT_START_REQUIRED = 'Choose when the rent takes effect.'
export const UNIT_TYPE_NAME_REQUIRED = 'Enter the unit type name.'
export const UNIT_TYPE_IN_USE = 'Units of this type exist; give them another type first.'

const NOT_SET = '1970-01-01 03:00:00'
const same = (a: string, b: string) => a.trim().toLowerCase() === b.trim().toLowerCase()
const nextId = (records: Map<string, SFSObject>) => Math.max(0, ...[...records.keys()].map(Number).filter(Number.isSafeInteger)) + 1
const held = <R extends { decode(o: SFSObject): R }>(records: ReadonlyMap<string, SFSObject>, make: () => R): R[] => [...records.values()].map((o) => make().decode(o))

function heldBuilding(ctx: AreaRequest, id: number): RentalBuilding {
  const o = ctx.records('buildings').get(String(id))
  if (!o || id <= 0) throw new ReplyError(BUILDING_NOT_FOUND)
  return new RentalBuilding().decode(o)
}

function heldUnit(ctx: AreaRequest, id: number): RentalUnit {
  const o = ctx.records('units').get(String(id))
  if (!o || id <= 0) throw new ReplyError(UNIT_NOT_FOUND)
  return new RentalUnit().decode(o)
}

/** Create (no "uid") or edit (by "uid") a building: a name and an identifier no other building of the business has. */
export function saveBuilding(req: SFSObject, ctx: AreaRequest) {
  const editing = req.containsKey('uid')
  const form = new RentalBuilding().decode(req)
  const b = editing ? heldBuilding(ctx, req.getLong('uid') ?? 0) : Object.assign(new RentalBuilding(), { id: nextId(ctx.records('buildings')) })
  if (form.name.trim() === '') throw new ReplyError(BUILDING_NAME_REQUIRED)
  if (form.identifier.trim() === '') throw new ReplyError(BUILDING_IDENTIFIER_REQUIRED)
  if (held(ctx.records('buildings'), () => new RentalBuilding()).some((o) => o.id !== b.id && same(o.identifier, form.identifier))) throw new ReplyError(BUILDING_IDENTIFIER_TAKEN)
  // Only what the form owns; the counters are the service's.
  Object.assign(b, { name: form.name.trim(), identifier: form.identifier.trim(), location: form.location.trim(), enabled: form.enabled })
  ctx.save('buildings', [[b.id, b.encode()]])
  commit(ctx, [], [], [b.id])
  return { id: b.id }
}

function checkUnitIdentity(ctx: AreaRequest, unit: RentalUnit, identifier: string): void {
  if (identifier.trim() === '') throw new ReplyError(UNIT_IDENTIFIER_REQUIRED)
  const clash = held(ctx.records('units'), () => new RentalUnit()).some((o) => o.id !== unit.id && o.bid === unit.bid && same(o.identifier, identifier))
  if (clash) throw new ReplyError(UNIT_IDENTIFIER_TAKEN)
}

function typeNameOf(ctx: AreaRequest, category: number): string {
  if (category === 0) return ''
  const o = ctx.records('unitTypes').get(String(category))
  if (!o) throw new ReplyError(UNIT_TYPE_NOT_FOUND)
  return new UnitType().decode(o).name
}

/**
 * The unit form (create without "uid", edit by "uid") or the unit settings
 * (by `id`, name and type only). Neither sets the rent.
 */
export function saveUnit(req: SFSObject, ctx: AreaRequest) {
  if (req.containsKey('uid')) {
    const unit = heldUnit(ctx, req.getLong('uid') ?? 0)
    const form = new RentalUnit().decode(req)
    checkUnitIdentity(ctx, unit, form.identifier)
    Object.assign(unit, { name: form.name.trim(), identifier: form.identifier.trim(), category: form.category, type: typeNameOf(ctx, form.category), enabled: form.enabled })
    commit(ctx, [], [unit])
    return { id: unit.id }
  }
  const id = req.getLong('id') ?? 0
  if (id > 0) {
    const unit = heldUnit(ctx, id)
    const settings = new UnitSettings().decode(req)
    Object.assign(unit, { name: settings.name.trim(), category: settings.category, type: typeNameOf(ctx, settings.category) })
    commit(ctx, [], [unit])
    return { id }
  }
  const form = new RentalUnit().decode(req)
  const building = heldBuilding(ctx, form.bid)
  const unit = Object.assign(new RentalUnit(), {
    id: nextId(ctx.records('units')), bid: building.id, tenant: 0, cost: 0, status: 'vacant', lastPayment: NOT_SET,
    created: formatDateTime(new Date()), entered: NOT_SET, exited: NOT_SET, enabled: form.enabled,
  })
  checkUnitIdentity(ctx, unit, form.identifier)
  Object.assign(unit, { name: form.name.trim(), identifier: form.identifier.trim(), category: form.category, type: typeNameOf(ctx, form.category) })
  commit(ctx, [], [unit])
  return { id: unit.id }
}

/** The unit's current tenant leaves now; a reference to anyone else (a stale page) is refused. */
export function vacateTenant(req: SFSObject, ctx: AreaRequest) {
  const ref = new UnitTenantRef().decode(req)
  const unit = heldUnit(ctx, ref.hid)
  if (unit.bid !== ref.bid) throw new ReplyError(UNIT_NOT_FOUND)
  if (unit.tenant === 0) throw new ReplyError(NO_TENANT_TO_VACATE)
  if (unit.tenant !== ref.uid) throw new ReplyError(STALE_TENANT)
  const o = ctx.records('tenants').get(String(ref.uid))
  if (!o) throw new ReplyError(TENANT_NOT_FOUND)
  const tenant = new RentalTenant().decode(o)
  const now = formatDateTime(new Date())
  tenant.exited = now
  Object.assign(unit, { tenant: 0, status: 'vacant', exited: now })
  commit(ctx, [tenant], [unit])
}

export interface TenantSms {
  businessId: number
  tenantId: number
  phone: string
  kind: number
  text: string
}

const outboxes = new WeakMap<DemoCompany, TenantSms[]>()

/** The tenant SMS the stand-in "sent" for a company, oldest first. */
export function tenantSmsOutbox(company: DemoCompany): TenantSms[] {
  let box = outboxes.get(company)
  if (!box) outboxes.set(company, (box = []))
  return box
}

const SMS_TEXTS: Record<number, (t: RentalTenant) => string> = {
  1: (t) => `Karibu ${t.firstname}! Welcome to ${t.building}, unit ${t.address}.`,
  2: (t) => `Dear ${t.firstname}, your rent balance is ${kesMoney(Math.max(0, t.balance), fixedCents)}.`,
  3: (t) => `Dear ${t.firstname}, your rent is due on the ${t.rdate}th.`,
  4: (t) => `Dear ${t.firstname}, your rent of ${kesMoney(Math.max(0, t.balance), fixedCents)} is overdue.`,
  5: (t) => `Dear ${t.firstname}, unit ${t.address} will be locked unless the balance is cleared.`,
  6: (t) => `Dear ${t.firstname}, this is notice of eviction from unit ${t.address}.`,
}

export function tenantSmsHandler(company: DemoCompany) {
  return (req: SFSObject, ctx: AreaRequest) => {
    const text = SMS_TEXTS[req.getInt('action') ?? 0]
    if (!text) throw new ReplyError(UNKNOWN_TENANT_SMS)
    const o = ctx.records('tenants').get(String(req.getLong('uid') ?? 0))
    if (!o) throw new ReplyError(TENANT_NOT_FOUND)
    const t = new RentalTenant().decode(o)
    tenantSmsOutbox(company).push({ businessId: ctx.business.id, tenantId: t.id, phone: t.username, kind: req.getInt('action')!, text: text(t) })
  }
}

/** The change's collection as it will be held after it. */
function after(change: RecordChange, name: string): Map<string, SFSObject> {
  const m = new Map(change.records(name))
  if (change.name === name) {
    if (change.item) m.set(change.key, change.item)
    else m.delete(change.key)
  }
  return m
}

function checkUnitRent(change: RecordChange): void {
  if (!change.item) return
  checkMoneyFields(change.item, ['cost'])
  const r = new UnitRent().decode(change.item)
  if (!change.records('units').has(String(r.hid)) || r.hid <= 0) throw new ReplyError(UNIT_NOT_FOUND)
  if (!(r.cost > 0)) throw new ReplyError(RENT_NOT_POSITIVE)
  if (!readRecordTime(r.started)) throw new ReplyError(RENT_START_REQUIRED)
}

/** The units whose rent history a change touches, with their rent in force now, their tenants' balances and their buildings' counters. */
function rentMoves(change: RecordChange): FollowingRecord[] {
  const hids = new Set<number>()
  for (const o of [change.before, change.item]) if (o) hids.add(o.getLong('hid') ?? 0)
  const names = ['tenants', 'units', 'buildings', 'payments', 'penalties', 'unitRents', 'repairs']
  const cols = new Map<string, Collection>(names.map((n) => [n, { kind: 'records', records: after(change, n) }]))
  const ledger = ledgerOf(cols)
  const without = ledgerOf(new Map<string, Collection>(names.map((n) => [n, { kind: 'records', records: new Map(change.records(n)) }])))
  const now = new Date()
  const out: FollowingRecord[] = []
  const buildings = new Set<number>()
  for (const unit of ledger.units.filter((u) => hids.has(u.id))) {
    unit.cost = rentInMonth(ledger.unitRents, unit.id, now)
    out.push({ name: 'units', key: String(unit.id), record: unit.encode() })
    buildings.add(unit.bid)
    const tenant = ledger.tenants.find((t) => t.id === unit.tenant)
    if (!tenant) continue
    recomputeTenant(tenant, ledger, now)
    // Worked out before the change is kept, so a balance past the bound refuses it.
    checkTenantBalances([tenant], without, now)
    out.push({ name: 'tenants', key: String(tenant.id), record: tenant.encode() })
  }
  for (const b of ledger.buildings.filter((x) => buildings.has(x.id))) out.push({ name: 'buildings', key: String(b.id), record: recomputeBuilding(b, ledger).encode() })
  return out
}

function checkUnitType(change: RecordChange): void {
  if (change.item) {
    if (new UnitType().decode(change.item).name.trim() === '') throw new ReplyError(UNIT_TYPE_NAME_REQUIRED)
    return
  }
  // A removed type would leave its units showing "Unknown".
  const id = Number(change.key)
  if (held(change.records('units'), () => new RentalUnit()).some((u) => u.category === id)) throw new ReplyError(UNIT_TYPE_IN_USE)
}

export const PREMISES_RULES: Record<string, CollectionRule> = {
  unitRents: { crud: true, filterField: 'hid', check: checkUnitRent, follows: rentMoves },
  unitTypes: { crud: true, check: checkUnitType },
}
