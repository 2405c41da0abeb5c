// One tenant's books as the rental's own pages keep them: the tenant record
// (with the balance the stand-in keeps), the unit, the monthly statement
// rows, the rent payments, the penalties in force and the repair requests.
// Other parts of the stand-in (the customer portal) read a tenant's figures
// here, so that they never tell a tenant anything the staff pages do not.
import { RentPayment, RentalTenant, RentalUnit, RepairRequest, TenantPenalty } from '../../../web/rentals/records'
import { penaltiesInForce, statementMonths, tenantPayments, type StatementMonth } from './statement'
import type { DemoCompany } from '../../company'
import { ledgerOf } from './ledger'

/** A repair request's status as the maintenance page names it. */
const REPAIR_STATUS_LABELS = ['Pending', 'Received', 'Completed']
export const repairStatusLabel = (r: RepairRequest): string => REPAIR_STATUS_LABELS[r.status] ?? REPAIR_STATUS_LABELS[0]

export interface TenantBooks {
  tenant: RentalTenant
  unit: RentalUnit | undefined
  /** Newest first, the deposit row last (as the tenant statement shows them). */
  statement: StatementMonth[]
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
    statement: statementMonths(tenant, ledger, now),
    payments: tenantPayments(tenantId, ledger.payments),
    penalties: penaltiesInForce(tenantId, ledger.penalties),
    repairs: ledger.repairs.filter((r) => r.uid === tenantId),
  }
}
