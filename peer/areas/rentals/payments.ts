// Rent payments, penalties and repairs in the stand-in: a payment is created
// (106) or corrected (107) only for the current tenant of a unit of the
// building, under a code no other payment of the business has; a repair's
// status change and its form share one code (109); penalties go through the
// generic record request with their own check. Every change recomputes the
// tenants it touches (balance, last payment) and their buildings' counters,
// pushed before the reply.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { RentPayment, RentalTenant, RentalUnit, RepairRequest, RepairStatusChange, TenantPenalty } from '../../../web/rentals/records'
import { readRecordTime, timeIsSet } from './time'
import type { Collection } from '../../company'
import type { CollectionRule, FollowingRecord, RecordChange } from '../../collectionRules'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { commit } from './commit'
import { checkTenantBalances, ledgerOf, recomputeBuilding, recomputeTenant } from './ledger'
import { TENANT_NOT_FOUND, UNIT_NOT_FOUND } from './premises'
import { NOT_SET } from './seed'
import { checkMoneyFields } from '../../limits'
import { toCentsHalfAwayFromZero } from '../../../web/foundation/format/money'

export const BAD_CODE = 'Transaction code must be at least 6 upper-case letters or digits.'
export const CODE_TAKEN = 'Another payment already has that transaction code.'
export const AMOUNT_TOO_SMALL = 'Amount must be greater than 0'
export const NOT_CURRENT_TENANT = 'That tenant is not the current tenant of that unit.'
export const PAYMENT_NOT_FOUND = 'That payment is not one of this business.'
export const BAD_RECEIVED = 'Date and time is required'
export const REPAIR_NOT_FOUND = 'That repair is not one of this business.'
export const REPAIR_TITLE_REQUIRED = 'Enter the repair title.'
export const BAD_REPAIR_CODES = 'Choose a status, priority and category from the lists.'
export const BAD_PENALTY = 'Choose a penalty category and status from the lists.'

const CODE = /^[A-Z0-9]{6,}$/

const tenantOf = (records: ReadonlyMap<string, SFSObject>, id: number): RentalTenant | undefined => {
  const o = id > 0 ? records.get(String(id)) : undefined
  return o ? new RentalTenant().decode(o) : undefined
}

function savePayment(editing: boolean) {
  return (req: SFSObject, ctx: AreaRequest) => {
    const p = new RentPayment().decode(req)
    const before = editing ? ctx.records('payments').get(String(p.id)) : undefined
    if (editing && (!before || p.id <= 0)) throw new ReplyError(PAYMENT_NOT_FOUND)
    p.code = p.code.trim()
    if (!CODE.test(p.code)) throw new ReplyError(BAD_CODE)
    for (const [key, o] of ctx.records('payments')) if (key !== String(p.id) && o.getUtfString('code') === p.code) throw new ReplyError(CODE_TAKEN)
    if (toCentsHalfAwayFromZero(p.amount) < 1) throw new ReplyError(AMOUNT_TOO_SMALL)
    checkMoneyFields(req, ['amount'])
    const unitRecord = ctx.records('units').get(String(p.hid))
    const unit = unitRecord ? new RentalUnit().decode(unitRecord) : undefined
    if (!unit || unit.bid !== p.bid) throw new ReplyError(UNIT_NOT_FOUND)
    if (unit.tenant <= 0 || unit.tenant !== p.uid) throw new ReplyError(NOT_CURRENT_TENANT)
    const received = readRecordTime(p.received)
    if (!received) throw new ReplyError(BAD_RECEIVED)
    p.received = formatDateTime(received)
    const old = before ? new RentPayment().decode(before) : undefined
    if (old) Object.assign(p, { created: old.created, pid: old.pid })
    else Object.assign(p, { id: Math.max(0, ...[...ctx.records('payments').keys()].map(Number)) + 1, created: formatDateTime(new Date()) })
    const touched = [...new Set([p.uid, old?.uid ?? 0])].map((id) => tenantOf(ctx.records('tenants'), id)).filter((t) => t !== undefined)
    commit(ctx, touched, [], [], [p])
    return { id: p.id }
  }
}
export const createPayment = savePayment(false)
export const updatePayment = savePayment(true)

const inRange = (n: number, last: number) => Number.isInteger(n) && n >= 0 && n <= last

function heldRepair(ctx: AreaRequest, id: number): RepairRequest {
  const o = id > 0 ? ctx.records('repairs').get(String(id)) : undefined
  if (!o) throw new ReplyError(REPAIR_NOT_FOUND)
  return new RepairRequest().decode(o)
}

function keepRepair(ctx: AreaRequest, r: RepairRequest, tenant: RentalTenant): { id: number } {
  if (r.status !== 2) r.resolved = NOT_SET
  else if (!timeIsSet(r.resolved)) r.resolved = formatDateTime(new Date())
  ctx.save('repairs', [[r.id, r.encode()]])
  commit(ctx, [tenant])
  return { id: r.id }
}

/** A status change (with "rid") or the repair form: a create names the tenant in "uid", an edit names the repair there and keeps its tenant. */
export function saveRepair(req: SFSObject, ctx: AreaRequest) {
  const tenants = ctx.records('tenants')
  if (req.containsKey('rid')) {
    const change = new RepairStatusChange().decode(req)
    const r = heldRepair(ctx, change.rid)
    const tenant = tenantOf(tenants, r.uid)
    if (!tenant || change.uid !== r.uid) throw new ReplyError(TENANT_NOT_FOUND)
    if (!inRange(change.repairStatus, 2)) throw new ReplyError(BAD_REPAIR_CODES)
    r.status = change.repairStatus
    return keepRepair(ctx, r, tenant)
  }
  checkMoneyFields(req, ['cost'])
  const form = new RepairRequest().decode(req)
  const uid = req.getLong('uid') ?? 0
  const base = form.id > 0 ? heldRepair(ctx, uid) : undefined
  const tenant = tenantOf(tenants, base ? base.uid : uid)
  if (!tenant) throw new ReplyError(TENANT_NOT_FOUND)
  if (form.title.trim() === '') throw new ReplyError(REPAIR_TITLE_REQUIRED)
  if (!inRange(form.status, 2) || !inRange(form.priority, 3) || !inRange(form.category, 4)) throw new ReplyError(BAD_REPAIR_CODES)
  const r = base ?? Object.assign(new RepairRequest(), { id: Math.max(0, ...[...ctx.records('repairs').keys()].map(Number)) + 1, uid: tenant.id, created: formatDateTime(new Date()), resolved: NOT_SET })
  Object.assign(r, { title: form.title.trim(), description: form.description, status: form.status, priority: form.priority, category: form.category, cost: form.cost, remarks: form.remarks })
  return keepRepair(ctx, r, tenant)
}

function checkPenalty(change: RecordChange): void {
  if (!change.item) return
  checkMoneyFields(change.item, ['amount'])
  const p = new TenantPenalty().decode(change.item)
  if (!tenantOf(change.records('tenants'), p.uid)) throw new ReplyError(TENANT_NOT_FOUND)
  if (toCentsHalfAwayFromZero(p.amount) < 1) throw new ReplyError(AMOUNT_TOO_SMALL)
  if (!inRange(p.category, 3) || !inRange(p.status, 1)) throw new ReplyError(BAD_PENALTY)
  if (!timeIsSet(p.created)) change.item.putUtfString('created', change.before?.getUtfString('created') || formatDateTime(new Date()))
}

/** The tenants a penalty change touches, recomputed, and their buildings. */
function penaltyMoves(change: RecordChange): FollowingRecord[] {
  const names = ['tenants', 'units', 'buildings', 'payments', 'penalties', 'unitRents', 'repairs']
  const cols = new Map<string, Collection>(
    names.map((n) => {
      const m = new Map(change.records(n))
      if (n === 'penalties') {
        if (change.item) m.set(change.key, change.item)
        else m.delete(change.key)
      }
      return [n, { kind: 'records', records: m }]
    }),
  )
  const ledger = ledgerOf(cols)
  const uids = new Set([change.before, change.item].filter((o) => o !== undefined && o !== null).map((o) => o.getLong('uid') ?? 0))
  const now = new Date()
  const out: FollowingRecord[] = []
  const buildings = new Set<number>()
  const moved = ledger.tenants.filter((x) => uids.has(x.id)).map((t) => recomputeTenant(t, ledger, now))
  // Worked out before the change is kept, so a balance past the bound refuses it.
  checkTenantBalances(moved, ledgerOf(new Map<string, Collection>(names.map((n) => [n, { kind: 'records', records: new Map(change.records(n)) }]))), now)
  for (const t of moved) {
    out.push({ name: 'tenants', key: String(t.id), record: t.encode() })
    buildings.add(t.bid)
  }
  for (const b of ledger.buildings.filter((x) => buildings.has(x.id))) out.push({ name: 'buildings', key: String(b.id), record: recomputeBuilding(b, ledger).encode() })
  return out
}

export const PAYMENT_RULES: Record<string, CollectionRule> = {
  payments: { dateField: 'received', filterField: 'uid' },
  penalties: { crud: true, filterField: 'uid', check: checkPenalty, follows: penaltyMoves },
  repairs: { dateField: 'created', filterField: 'uid' },
}
