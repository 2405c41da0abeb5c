// What the premises pages show, worked out from the rental store's records:
// the status filter of buildings and units, a building's figure cards, the
// rows of its units, a unit's previous tenants and its rent history. Pages
// only lay these out.
import type { RentalBuilding, RentalTenant, RentalUnit, RepairRequest, UnitRent, UnitType } from '../records'
import { formatRecordDate, isActiveTenant, isTimeSet, parseRecordTime } from '../time'
import { kshTitleWholeMoney, toCentsHalfAwayFromZero } from '../../foundation/format/money'

export const STATUS_FILTERS = [
  { value: 'all', label: 'All' },
  { value: 'active', label: 'Active' },
  { value: 'disabled', label: 'Disabled' },
] as const
export type StatusFilter = (typeof STATUS_FILTERS)[number]['value']

/** Buildings or units kept by the filter, by id ascending. "Active" is anything not disabled. */
export function byStatus<T extends { id: number; enabled: boolean }>(items: Iterable<T>, filter: StatusFilter): T[] {
  const kept = [...items].filter((x) => (filter === 'all' ? true : filter === 'active' ? x.enabled !== false : x.enabled === false))
  return kept.sort((a, b) => a.id - b.id)
}

/** "75.0%"; "0%" for a building without units. */
export function occupancyRate(occupied: number, units: number): string {
  return units > 0 ? `${((occupied / units) * 100).toFixed(1)}%` : '0%'
}

/** Owing more than 10 cents. */
export const isOverdue = (t: Pick<RentalTenant, 'balance'>): boolean => toCentsHalfAwayFromZero(t.balance) > 10

export interface BuildingFigures {
  monthlyRevenue: string
  occupancy: string
  occupancyLine: string
  averageRent: string
  activeIssues: number
  /** Pending repairs of the building's tenants. */
  repairs: number
  /** Active tenants of the building owing more than 10 cents. */
  overdue: number
  issuesLine: string
}

/** The four figure cards of a building. */
export function buildingFigures(building: RentalBuilding, tenants: ReadonlyMap<number, RentalTenant>, repairs: Iterable<RepairRequest>): BuildingFigures {
  let pending = 0
  for (const r of repairs) if (r.status === 0 && tenants.get(r.uid)?.bid === building.id) pending++
  let overdue = 0
  for (const t of tenants.values()) if (t.bid === building.id && isActiveTenant(t) && isOverdue(t)) overdue++
  return {
    monthlyRevenue: kshTitleWholeMoney(building.monthyRevenue),
    occupancy: occupancyRate(building.occupied, building.units),
    occupancyLine: `↗ ${building.occupied}/${building.units} units`,
    averageRent: kshTitleWholeMoney(Math.round(building.averageRent)),
    activeIssues: pending + overdue,
    repairs: pending,
    overdue,
    issuesLine: `↗ ${pending} maintenance, ${overdue} overdue`,
  }
}

/** A unit type's name by id; "Unknown" when it is not held. */
export const typeName = (types: ReadonlyMap<number, UnitType>, category: number): string => types.get(category)?.name ?? 'Unknown'

/** A service time as a locale date, "-" when it is not set. */
export function localeDateOrDash(text: string | undefined, locale?: string): string {
  if (!text || !isTimeSet(text)) return '-'
  return parseRecordTime(text)!.toLocaleDateString(locale)
}

export interface UnitRow {
  unit: RentalUnit
  typeName: string
  status: 'occupied' | 'vacant'
  tenantName: string
  rent: string
  lastPayment: string
}

/** The units of a building kept by the filter, by id ascending, with what their cards and table show. */
export function unitRows(
  units: Iterable<RentalUnit>,
  buildingId: number,
  filter: StatusFilter,
  types: ReadonlyMap<number, UnitType>,
  tenants: ReadonlyMap<number, RentalTenant>,
  locale?: string,
): UnitRow[] {
  const own = [...units].filter((u) => u.bid === buildingId)
  return byStatus(own, filter).map((unit) => {
    const tenant = unit.tenant > 0 ? tenants.get(unit.tenant) : undefined
    return {
      unit,
      typeName: typeName(types, unit.category),
      status: unit.tenant > 0 ? 'occupied' : 'vacant',
      tenantName: tenant?.name || '-',
      rent: kshTitleWholeMoney(unit.cost),
      lastPayment: tenant ? localeDateOrDash(tenant.lastPayment, locale) : '-',
    }
  })
}

export interface PreviousTenant {
  tenant: RentalTenant
  period: string
  lastRent: string
}

/**
 * The unit's former tenants, highest id first. The current tenant is left
 * out by id: a newer record of this unit (one created and moved elsewhere)
 * must not hide who lives there now, nor hide a former tenant.
 */
export function previousTenants(tenants: Iterable<RentalTenant>, unit: Pick<RentalUnit, 'id' | 'tenant'>): PreviousTenant[] {
  return [...tenants]
    .filter((t) => t.hid === unit.id && t.id !== unit.tenant)
    .sort((a, b) => b.id - a.id)
    .map((tenant) => ({ tenant, period: `${formatRecordDate(tenant.entered)} - ${formatRecordDate(tenant.exited)}`, lastRent: kshTitleWholeMoney(tenant.total) }))
}

const startOf = (r: UnitRent) => parseRecordTime(r.started)?.getTime() ?? Number.NEGATIVE_INFINITY

/** The unit's rent history, latest start first (the latest entry first among equal starts). */
export function unitRentHistory(rents: Iterable<UnitRent>, unitId: number): UnitRent[] {
  return [...rents].filter((r) => r.hid === unitId).sort((a, b) => startOf(b) - startOf(a) || b.id - a.id)
}

/** A rent entry can be saved once it has a start and an amount. */
export const canSaveRent = (r: Pick<UnitRent, 'started' | 'cost'> | null | undefined): boolean =>
  !!r && r.started.trim() !== '' && Number.isFinite(Number(r.cost)) && Number(r.cost) > 0

/** The building of a unit as the unit page titles it. */
export const unitTitle = (building: RentalBuilding | undefined, unit: RentalUnit): string => `${building?.name ?? ''} - Unit ${unit.identifier}`

/** The route goes past this page (a building, unit or tenant below it): the page shows only that child. */
export function showsDeeperChild(route: { matched: readonly { meta: Record<string | number | symbol, unknown> }[] }, page: string): boolean {
  const deepest = route.matched.at(-1)?.meta.page
  return deepest !== undefined && deepest !== page
}
