// One tenant's books as the rental's own pages keep them: the tenant record
// (with the balance the stand-in keeps), the unit, the monthly statement
// rows, the rent payments, the penalties in force and the repair requests.
// Other parts of the stand-in (the customer portal) read a tenant's figures
// here, so that they never tell a tenant anything the staff pages do not.
import { RentPayment, RentalTenant, RentalUnit, RepairRequest, TenantPenalty } from '../../../web/rentals/records'
import { activePenaltiesOf, paymentsOf, tenantStatementRows, type StatementRow } from '../../../web/rentals/tenants/statement'
import type { DemoCompany } from '../../company'
import { STATUS_LABELS } from '../../../web/rentals/maintenance/maintenance'
import { ledgerOf } from './ledger'

/** A repair request's status as the maintenance page names it. */
export const repairStatusLabel = (r: RepairRequest): string => STATUS_LABELS[r.status] ?? STATUS_LABELS[0]

export interface TenantBooks {
  tenant: RentalTenant
  unit: RentalUnit | undefined
  /** Newest first, the deposit row last (as the tenant statement shows them). */
  statement: StatementRow[]
  payments: RentPayment[]
  penalties: TenantPenalty[]
  repairs: RepairRequest[]
}

/** The books of tenant `tenantId` of the rental `businessId`, or null when there is no such tenant. */
export function tenantBooks(company: DemoCompany, businessId: number, tenantId: number, now: Date = new Date()): TenantBooks | null {
  const ledger = ledgerOf(company.collectionsOf(businessId))
  const tenant = ledger.tenants.find((t) => t.id === tenantId)
  if (!tenant) return null
  return {
    tenant,
    unit: ledger.units.find((u) => u.id === tenant.hid),
    statement: tenantStatementRows(tenant, ledger, now),
    payments: paymentsOf(tenantId, ledger.payments),
    penalties: activePenaltiesOf(tenantId, ledger.penalties),
    repairs: ledger.repairs.filter((r) => r.uid === tenantId),
  }
}
