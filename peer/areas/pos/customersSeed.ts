// The demo shop's customers as the messaging centre and the customers pages
// need them, laid over what the sales seed made: two who asked for no texts
// (one in debt, one in credit), one who has neither bought nor paid, whose
// balance is zero, and one who brought a debt over from a previous system
// and whose deposits, less that debt, cover some of their open tickets.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { CustomerDeposit, PosCustomer, PosTicket, TicketDetails } from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'
import { fromCents, toCents } from '../../../web/foundation/format/money'

/** Customers who asked for no texts. */
export const SMS_OPTED_OUT_IDS: readonly number[] = [7, 16]
/** A customer with no sales and no deposits. */
export const ZERO_BALANCE_CUSTOMER = { id: 28, name: 'Ann Mutheu', phone: '0741222333', address: 'Ngong Road, Nairobi' }

/** The debt the customer with deposits and open tickets brought from a previous system (more if their deposits call for it). */
export const OPENING_DEBT = 1_000
const MANAGER_UID = 2

function recordsOf(company: DemoCompany, businessId: number, name: string): Map<string, SFSObject> {
  const col = company.collectionsOf(businessId).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}

/** Live records and those of the older months. */
function everyRecord(company: DemoCompany, businessId: number, name: string): [string, SFSObject][] {
  return [...recordsOf(company, businessId, name), ...(company.history.get(businessId)?.get(name) ?? [])]
}

/**
 * The first customer (by id) who takes texts and has at least two open
 * tickets with something due gets an opening debt, and, when needed, a
 * deposit three days ago, such that what their deposits hold beyond the debt
 * pays every open ticket but the newest, and half of that one. The trading
 * seed varies with the hour it runs at, so this is worked out from it.
 */
function seedOpeningDebt(business: DemoBusiness, company: DemoCompany, customers: Map<string, SFSObject>): void {
  const due = (t: PosTicket) => toCents(t.total) - [...TicketDetails.fromBytes(t.details).payments.values()].reduce((s, x) => s + toCents(x), 0)
  const tickets = [...recordsOf(company, business.id, 'tickets').values()].map((o) => new PosTicket().decode(o))
  const openDues = (cid: number) => tickets.filter((t) => t.cid === cid && t.status !== 1 && due(t) > 1).sort((a, b) => a.id - b.id).map(due)
  const customer = [...customers.values()]
    .map((o) => new PosCustomer().decode(o))
    .filter((c) => c.id > 1 && !c.smsDisabled && c.debt === 0 && openDues(c.id).length >= 2)
    .sort((a, b) => a.id - b.id)[0]
  if (!customer) return
  const dues = openDues(customer.id)
  const last = dues.at(-1)!
  const target = dues.slice(0, -1).reduce((s, x) => s + x, 0) + (last >= 200 ? Math.floor(last / 200) * 100 : Math.floor(last / 2))
  const deposits = everyRecord(company, business.id, 'customerDeposits')
  const standing = deposits.map(([, o]) => new CustomerDeposit().decode(o)).filter((d) => d.cid === customer.id && !d.deleted).reduce((s, d) => s + toCents(d.amount), 0)
  const missing = target + toCents(OPENING_DEBT) - standing
  if (missing > 0) {
    const id = deposits.reduce((max, [key]) => Math.max(max, Number(key) || 0), 0) + 1
    const now = company.createdAt
    const at = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 3, 9, 30)
    const deposit = Object.assign(new CustomerDeposit(), { id, uid: MANAGER_UID, cid: customer.id, method: 1, amount: fromCents(missing), notes: 'Paid towards the old account', created: formatDateTime(at) })
    recordsOf(company, business.id, 'customerDeposits').set(String(id), deposit.encode())
    customer.credit = fromCents(toCents(customer.credit) + missing)
  }
  const debt = missing > 0 ? toCents(OPENING_DEBT) : toCents(OPENING_DEBT) - missing
  // The balance owes the opening debt as well as the unpaid tickets.
  customer.balance = fromCents(toCents(customer.balance) + Math.max(0, missing) - debt)
  customer.debt = fromCents(debt)
  customers.set(String(customer.id), customer.encode())
}

export function seedCustomerExtras(business: DemoBusiness, company: DemoCompany): void {
  const col = company.collectionsOf(business.id).get('customers')
  if (col?.kind !== 'records') return
  for (const id of SMS_OPTED_OUT_IDS) {
    const record = col.records.get(String(id))
    if (!record) continue
    col.records.set(String(id), Object.assign(new PosCustomer().decode(record), { smsDisabled: true }).encode())
  }
  seedOpeningDebt(business, company, col.records)
  const z = ZERO_BALANCE_CUSTOMER
  col.records.set(String(z.id), Object.assign(new PosCustomer(), { ...z, did: z.id, created: SEED_TIME }).encode())
}
