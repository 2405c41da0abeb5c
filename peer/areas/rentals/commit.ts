// Keeping a change of tenants and units: the changed records are saved, then
// the tenants' balances and the buildings they touch are recomputed and
// pushed, all before the reply.
import type { RentalTenant, RentalUnit } from '../../../web/rentals/records'
import type { AreaRequest } from '../area'
import { ledgerOf, recomputeBuilding, recomputeTenant } from './ledger'

/** Saves the changed tenants and units, then recomputes and pushes the tenants and buildings they touch. */
export function commit(ctx: AreaRequest, tenants: RentalTenant[], units: RentalUnit[] = [], buildings: number[] = []): void {
  if (units.length > 0) ctx.save('units', units.map((u) => [u.id, u.encode()]))
  const cols = new Map([...['tenants', 'units', 'buildings', 'payments', 'penalties', 'unitRents', 'repairs']].map((n) => [n, { kind: 'records' as const, records: ctx.records(n) }]))
  const ledger = ledgerOf(cols)
  // The tenants being changed replace their held versions in the ledger.
  ledger.tenants = [...ledger.tenants.filter((t) => !tenants.some((c) => c.id === t.id)), ...tenants]
  const now = new Date()
  for (const t of tenants) recomputeTenant(t, ledger, now)
  ctx.save('tenants', tenants.map((t) => [t.id, t.encode()]))
  const touched = new Set([...tenants.map((t) => t.bid), ...units.map((u) => u.bid), ...buildings])
  ctx.save('buildings', ledger.buildings.filter((b) => touched.has(b.id)).map((b) => [b.id, recomputeBuilding(b, ledger).encode()]))
}
