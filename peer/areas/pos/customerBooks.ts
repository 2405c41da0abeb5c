// One shop customer's books as the shop's own pages keep them: the customer
// record (with the balance the service keeps), their tickets and their
// deposits, from this month's records and the older months alike, oldest
// first. Other parts of the stand-in (the customer portal) read a customer's
// figures here, so that they never tell a customer anything the staff pages
// do not.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { PaymentProvider } from '../../../web/foundation/records/index'
import { CustomerDeposit, PosCustomer, PosProduct, PosTicket, TicketDetails } from '../../../web/pos/core/records/index'
import type { DemoCompany } from '../../company'
import { fromCents, sumCents } from '../../../web/foundation/format/money'

export interface ShopTicketLine {
  name: string
  quantity: number
  unit: string
  price: number
  total: number
}

export interface ShopTicket {
  ticket: PosTicket
  lines: ShopTicketLine[]
  /** What was paid at the sale, whatever the method. */
  paid: number
}

export interface ShopCustomerBooks {
  customer: PosCustomer
  tickets: ShopTicket[]
  /** Deposits that count (deleted ones left out). */
  deposits: CustomerDeposit[]
  /** A payment method's name by its id, "" when the shop has no such method. */
  methodName(id: number): string
}

/** Live records and those of the older months, each key once (a live record wins). */
function everyRecord(company: DemoCompany, businessId: number, name: string): SFSObject[] {
  const col = company.collectionsOf(businessId).get(name)
  const live = col?.kind === 'records' ? col.records : new Map<string, SFSObject>()
  const older = company.history.get(businessId)?.get(name) ?? new Map<string, SFSObject>()
  return [...live.values(), ...[...older].filter(([key]) => !live.has(key)).map(([, o]) => o)]
}

const byTime = <T extends { created: string; id: number }>(a: T, b: T) => a.created.localeCompare(b.created) || a.id - b.id

/** The books of customer `customerId` of the shop `businessId`, or null when the shop holds no such customer. */
export function shopCustomerBooks(company: DemoCompany, businessId: number, customerId: number): ShopCustomerBooks | null {
  const col = company.collectionsOf(businessId).get('customers')
  const record = col?.kind === 'records' ? col.records.get(String(customerId)) : undefined
  const customer = record ? new PosCustomer().decode(record) : undefined
  if (!customer || customer.deleted) return null
  const products = new Map(everyRecord(company, businessId, 'products').map((o) => new PosProduct().decode(o)).map((p) => [p.id, p]))
  const methods = new Map(everyRecord(company, businessId, 'paymentProviders').map((o) => new PaymentProvider().decode(o)).map((p) => [p.id, p.name]))
  const tickets = everyRecord(company, businessId, 'tickets')
    .map((o) => new PosTicket().decode(o))
    .filter((t) => t.cid === customerId)
    .sort(byTime)
    .map((ticket): ShopTicket => {
      const details = TicketDetails.fromBytes(ticket.details)
      const lines = [...details.items.values()].map((item) => ({
        name: products.get(item.id)?.name ?? `Product #${item.id}`,
        quantity: item.quantity,
        unit: item.unittype,
        price: item.unit,
        total: item.total,
      }))
      const paid = fromCents(sumCents(details.payments.values()))
      return { ticket, lines, paid }
    })
  const deposits = everyRecord(company, businessId, 'customerDeposits')
    .map((o) => new CustomerDeposit().decode(o))
    .filter((d) => d.cid === customerId && !d.deleted)
    .sort(byTime)
  return { customer, tickets, deposits, methodName: (id) => methods.get(id) ?? '' }
}
