// Keeping a change of tenants, units and payments: the tenants' balances
// are recomputed with the change and checked before anything is kept, then
// the changed records are saved and the tenants and the buildings they touch
// pushed, all before the reply.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import type { RentPayment, RentalTenant, RentalUnit } from '../../../web/rentals/records'
import type { Collection } from '../../company'
import type { AreaRequest } from '../area'
import { checkTenantBalances, ledgerOf, recomputeBuilding, recomputeTenant } from './ledger'

const LEDGER = ['tenants', 'units', 'buildings', 'payments', 'penalties', 'unitRents', 'repairs']

/**
 * Saves the changed payments, units and tenants, then recomputes and pushes
 * the tenants and buildings they touch; a tenant's balance the change would
 * take past the bound refuses it with nothing kept.
 */
export function commit(ctx: AreaRequest, tenants: RentalTenant[], units: RentalUnit[] = [], buildings: number[] = [], payments: RentPayment[] = []): void {
  const changed = new Map<string, [string, SFSObject][]>([
    ['units', units.map((u) => [String(u.id), u.encode()])],
    ['payments', payments.map((p) => [String(p.id), p.encode()])],
  ])
  const withChange = (name: string): Collection => {
    const records = new Map(ctx.records(name))
    for (const [k, v] of changed.get(name) ?? []) records.set(k, v)
    return { kind: 'records', records }
  }
  const without = ledgerOf(new Map(LEDGER.map((n) => [n, { kind: 'records' as const, records: ctx.records(n) }])))
  const ledger = ledgerOf(new Map(LEDGER.map((n) => [n, withChange(n)])))
  // The tenants being changed replace their held versions in the ledger.
  ledger.tenants = [...ledger.tenants.filter((t) => !tenants.some((c) => c.id === t.id)), ...tenants]
  const now = new Date()
  for (const t of tenants) recomputeTenant(t, ledger, now)
  checkTenantBalances(tenants, without, now)
  for (const [name, entries] of changed) if (entries.length > 0) ctx.save(name, entries)
  ctx.save('tenants', tenants.map((t) => [t.id, t.encode()]))
  const touched = new Set([...tenants.map((t) => t.bid), ...units.map((u) => u.bid), ...buildings])
  ctx.save('buildings', ledger.buildings.filter((b) => touched.has(b.id)).map((b) => [b.id, recomputeBuilding(b, ledger).encode()]))
}
