// One water customer's books as the utility's own pages keep them: the
// customer record (with the balance the service keeps), the meter readings
// and the payments not deleted, oldest first. Other parts of the stand-in
// (the customer portal) read a customer's figures here, so that they never
// tell a customer anything the staff pages do not.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from '../../../web/utility/records'
import type { DemoCompany } from '../../company'

export interface UtilityCustomerBooks {
  customer: UtilityCustomer
  readings: UtilityReading[]
  payments: UtilityCustomerPayment[]
}

function held(company: DemoCompany, businessId: number, name: string): Iterable<SFSObject> {
  const col = company.collectionsOf(businessId).get(name)
  return col?.kind === 'records' ? col.records.values() : []
}

/** The books of customer `customerId` of the utility `businessId`, or null when there is no such customer. */
export function utilityCustomerBooks(company: DemoCompany, businessId: number, customerId: number): UtilityCustomerBooks | null {
  const col = company.collectionsOf(businessId).get('utilityCustomers')
  const record = col?.kind === 'records' ? col.records.get(String(customerId)) : undefined
  if (!record) return null
  const byTime = <T extends { created: string; id: number }>(a: T, b: T) => a.created.localeCompare(b.created) || a.id - b.id
  const readings = [...held(company, businessId, 'utilityReadings')].map((o) => new UtilityReading().decode(o)).filter((r) => r.cid === customerId)
  const payments = [...held(company, businessId, 'utilityCustomerPayments')].map((o) => new UtilityCustomerPayment().decode(o)).filter((p) => p.cid === customerId && !p.deleted)
  return { customer: new UtilityCustomer().decode(record), readings: readings.sort(byTime), payments: payments.sort(byTime) }
}
