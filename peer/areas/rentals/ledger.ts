// What the stand-in works out after every change, as the service does: each
// tenant's balance (the statement's closing balance less relief), status and
// last payment, and each building's counters.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { RentPayment, RentalBuilding, RentalTenant, RentalUnit, RepairRequest, TenantPenalty, UnitRent } from '../../../web/rentals/records'
import { noticeInForce, readRecordTime, stillTenant, timeIsSet } from './time'
import { penaltiesInForce, statementMonths, tenantPayments } from './statement'
import type { Collection } from '../../company'
import { fromCents, toCentsHalfAwayFromZero } from '../../../web/foundation/format/money'
import { checkBalanceCents } from '../../limits'

const NOT_SET = '1970-01-01 03:00:00'

function held<R extends { decode(o: SFSObject): R }>(cols: Map<string, Collection>, name: string, make: () => R): R[] {
  const col = cols.get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o)) : []
}

export interface Ledger {
  tenants: RentalTenant[]
  units: RentalUnit[]
  buildings: RentalBuilding[]
  payments: RentPayment[]
  penalties: TenantPenalty[]
  unitRents: UnitRent[]
  repairs: RepairRequest[]
}

export function ledgerOf(cols: Map<string, Collection>): Ledger {
  return {
    tenants: held(cols, 'tenants', () => new RentalTenant()),
    units: held(cols, 'units', () => new RentalUnit()),
    buildings: held(cols, 'buildings', () => new RentalBuilding()),
    payments: held(cols, 'payments', () => new RentPayment()),
    penalties: held(cols, 'penalties', () => new TenantPenalty()),
    unitRents: held(cols, 'unitRents', () => new UnitRent()),
    repairs: held(cols, 'repairs', () => new RepairRequest()),
  }
}

/** Sets the tenant's balance, status and last payment from the ledger. */
export function recomputeTenant(t: RentalTenant, ledger: Ledger, now: Date): RentalTenant {
  const rows = statementMonths(t, ledger, now)
  const paid = tenantPayments(t.id, ledger.payments)
  const owed = rows.length > 0
    ? toCentsHalfAwayFromZero(rows[0].balance)
    : toCentsHalfAwayFromZero(t.opening) + penaltiesInForce(t.id, ledger.penalties).reduce((s, p) => s + toCentsHalfAwayFromZero(p.amount), 0) - paid.reduce((s, p) => s + toCentsHalfAwayFromZero(p.amount), 0)
  t.balance = fromCents(owed - toCentsHalfAwayFromZero(t.relief))
  t.status = timeIsSet(t.exited) ? 'vacated' : 'active'
  const last = paid.map((p) => p.received).sort((a, b) => (readRecordTime(b)?.getTime() ?? 0) - (readRecordTime(a)?.getTime() ?? 0))[0]
  t.lastPayment = last ?? NOT_SET
  const rent = ledger.units.find((u) => u.id === t.hid)?.cost
  if (rent !== undefined && stillTenant(t)) t.rent = t.total = rent
  t.password = ''
  return t
}

/**
 * Refuses a change whose tenants, recomputed with it, would owe or hold in
 * credit more than the service keeps: each balance is held to the bound
 * against what the ledger without the change gives the same tenant now (0
 * for a new one), so rent fallen due since cannot block an unrelated edit.
 */
export function checkTenantBalances(changed: readonly RentalTenant[], without: Ledger, now: Date): void {
  for (const t of changed) {
    const held = without.tenants.find((o) => o.id === t.id)
    const before = held ? toCentsHalfAwayFromZero(recomputeTenant(held, without, now).balance) : 0
    checkBalanceCents(toCentsHalfAwayFromZero(t.balance), before)
  }
}

/** Sets each building's counters from its units and their tenants. */
export function recomputeBuilding(b: RentalBuilding, ledger: Ledger): RentalBuilding {
  const units = ledger.units.filter((u) => u.bid === b.id)
  const occupied = units.filter((u) => u.tenant !== 0)
  const tenants = ledger.tenants.filter((t) => t.bid === b.id && stillTenant(t))
  const ids = new Set(tenants.map((t) => t.id))
  b.units = units.length
  b.occupied = occupied.length
  b.paymentsDue = tenants.filter((t) => toCentsHalfAwayFromZero(t.balance) > 10).length
  b.vacationsDue = tenants.filter(noticeInForce).length
  b.pendingIssues = ledger.repairs.filter((r) => ids.has(r.uid) && r.status !== 2).length
  b.receivedIssues = ledger.repairs.filter((r) => ids.has(r.uid)).length
  b.averageRent = units.length === 0 ? 0 : Math.round(units.reduce((s, u) => s + u.cost, 0) / units.length)
  b.monthyRevenue = occupied.reduce((s, u) => s + u.cost, 0)
  return b
}

/** Recomputes every tenant and building in place (the seed's last step). */
export function recomputeAll(cols: Map<string, Collection>, now: Date): void {
  const ledger = ledgerOf(cols)
  for (const t of ledger.tenants) recomputeTenant(t, ledger, now)
  for (const b of ledger.buildings) recomputeBuilding(b, ledger)
  cols.set('tenants', { kind: 'records', records: new Map(ledger.tenants.map((t) => [String(t.id), t.encode()])) })
  cols.set('buildings', { kind: 'records', records: new Map(ledger.buildings.map((b) => [String(b.id), b.encode()])) })
}
