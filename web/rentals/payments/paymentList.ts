// The rent payments page's lists: the payments assigned to held tenants in
// the chosen range, their figures, the paybill money no tenant's payment has
// claimed yet, the saved payments still without a tenant, where " Assign "
// leads, the receipt's data and the range requests. Codes and references are
// gathered into sets once per pass, so tens of thousands of transactions stay
// a single walk.
import { DataRequest } from '../../foundation/business/dataRequest'
import { formatDateTime, resolveDateRange, type DateRangeFilter } from '../../foundation/format/date'
import { PaymentStatus, type PaymentTransaction } from '../../payments/index'
import type { RentPayment, RentalBuilding, RentalTenant, RentalUnit } from '../records'
import { parseRecordTime } from '../time'
import { fromCents, toCentsHalfAwayFromZero } from '../../foundation/format/money'
import type { RentalReceiptInput } from '../actions'

/** The first moment the payments page asks for. */
export const PAYMENTS_FROM = new Date(2000, 0, 1, 0, 0, 0)

const SERVICE_TIME = /^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/
/** A time's sort key: the service's own form sorts as text; anything else is read and rewritten in that form ("" when unreadable). */
function timeKey(text: string): string {
  if (SERVICE_TIME.test(text)) return text
  const d = parseRecordTime(text)
  return d ? formatDateTime(d) : ''
}
const latestFirst = (a: string, b: string): number => (a < b ? 1 : a > b ? -1 : 0)

export interface AssignedFilter {
  search: string
  /** "all" or a building name. */
  building: string
}

export interface AssignedRow {
  payment: RentPayment
  tenant: RentalTenant
}

/** Payments of held tenants received in the range and kept by the filters, latest received first. */
export function assignedPayments(
  payments: Iterable<RentPayment>,
  tenants: ReadonlyMap<number, RentalTenant>,
  range: DateRangeFilter,
  filter: AssignedFilter,
  now: Date,
): AssignedRow[] {
  const { start, end } = resolveDateRange(range, now)
  const from = start.getTime()
  const to = end.getTime()
  const needle = filter.search.toLowerCase()
  const keyed: { row: AssignedRow; at: number }[] = []
  for (const p of payments) {
    const tenant = tenants.get(p.uid)
    if (!tenant) continue
    const at = parseRecordTime(p.received)?.getTime()
    if (at === undefined || at < from || at > to) continue
    if (needle !== '' && !p.name.toLowerCase().includes(needle) && !p.code.toLowerCase().includes(needle) && !tenant.address.toLowerCase().includes(needle)) continue
    if (filter.building !== 'all' && tenant.building !== filter.building) continue
    keyed.push({ row: { payment: p, tenant }, at })
  }
  keyed.sort((a, b) => b.at - a.at || b.row.payment.id - a.row.payment.id)
  return keyed.map((k) => k.row)
}

export interface AssignedFigures {
  count: number
  /** Added in cents. */
  total: number
  thisMonth: number
}

export function assignedFigures(rows: readonly AssignedRow[], now: Date): AssignedFigures {
  let cents = 0
  let thisMonth = 0
  for (const { payment } of rows) {
    cents += toCentsHalfAwayFromZero(payment.amount)
    const d = parseRecordTime(payment.received)
    if (d && d.getFullYear() === now.getFullYear() && d.getMonth() === now.getMonth()) thisMonth++
  }
  return { count: rows.length, total: fromCents(cents), thisMonth }
}

/**
 * Completed transactions of the paybill providers whose reference is the
 * code of no payment assigned to a tenant, latest completed first.
 */
export function unmatchedTransactions<T extends PaymentTransaction>(
  transactions: Iterable<T>,
  paybillProviders: readonly number[],
  payments: Iterable<RentPayment>,
): T[] {
  if (paybillProviders.length === 0) return []
  const providers = new Set(paybillProviders)
  const claimed = new Set<string>()
  for (const p of payments) if (p.uid > 0) claimed.add(p.code)
  const keyed: { t: T; at: string }[] = []
  for (const t of transactions) {
    if (t.status !== PaymentStatus.PAYMENT_COMPLETED || !providers.has(t.provider) || claimed.has(t.reference)) continue
    keyed.push({ t, at: timeKey(t.completed) })
  }
  keyed.sort((a, b) => latestFirst(a.at, b.at) || b.t.id - a.t.id)
  return keyed.map((k) => k.t)
}

/** Payments with no tenant whose code is the reference of no held transaction, latest received first. */
export function savedWithoutTenant(payments: Iterable<RentPayment>, transactions: Iterable<PaymentTransaction>): RentPayment[] {
  const references = new Set<string>()
  for (const t of transactions) references.add(t.reference)
  const keyed: { p: RentPayment; at: string }[] = []
  for (const p of payments) if (p.uid === 0 && !references.has(p.code)) keyed.push({ p, at: timeKey(p.received) })
  keyed.sort((a, b) => latestFirst(a.at, b.at) || b.p.id - a.p.id)
  return keyed.map((k) => k.p)
}

export type AssignTarget = { kind: 'edit'; paymentId: number } | { kind: 'create'; form: Pick<RentPayment, 'code' | 'amount' | 'name' | 'received' | 'bid' | 'hid' | 'uid'> }

/** " Assign ": the saved tenantless payment of that code when there is one, else a new payment from the transaction. */
export function assignTarget(t: PaymentTransaction, payments: Iterable<RentPayment>): AssignTarget {
  for (const p of payments) if (p.uid === 0 && p.code === t.reference) return { kind: 'edit', paymentId: p.id }
  return { kind: 'create', form: { code: t.reference, amount: t.amount, name: t.name, received: t.completed, bid: 0, hid: 0, uid: 0 } }
}

/** Where a unit is: "<building> - <unit>" (or "Unit <hid>" for a missing unit) when the building is held, else "Unit <hid>". */
export function receiptFor(
  p: RentPayment,
  tenant: RentalTenant | undefined,
  buildings: ReadonlyMap<number, RentalBuilding>,
  units: ReadonlyMap<number, RentalUnit>,
  locale?: string,
): RentalReceiptInput {
  const when = parseRecordTime(p.received)
  const building = tenant ? buildings.get(tenant.bid) : undefined
  const unitName = units.get(p.hid)?.name ?? `Unit ${p.hid}`
  return {
    receiptNumber: `RPT-${p.id}`,
    date: when ? when.toLocaleDateString(locale) : '',
    time: when ? when.toLocaleTimeString(locale) : '',
    customerName: p.name,
    customerAddress: building ? `${building.name} - ${unitName}` : `Unit ${p.hid}`,
    customerPhone: '',
    customerAccount: `Unit ${p.hid}`,
    amount: p.amount,
    paymentMethod: 'M-Pesa',
    buildingName: building?.name ?? '',
    unitName,
  }
}

/** The rental payments' range request: from 1 January 2000 to the range's end, every held payment as an existing key. */
export function paymentsRangeRequest(payments: Iterable<RentPayment>, range: DateRangeFilter, now: Date): DataRequest {
  const r = new DataRequest()
  r.keys = ['payments']
  r.existingKeys = [...payments].map((p) => p.id)
  r.startDate = formatDateTime(PAYMENTS_FROM)
  r.endDate = formatDateTime(resolveDateRange(range, now).end)
  return r
}

/** One transactions request per paybill provider to the payments business, with that provider's held ids. */
export function paybillRangeRequests(transactions: Iterable<PaymentTransaction>, paybillProviders: readonly number[], range: DateRangeFilter, now: Date): DataRequest[] {
  const held = new Map<number, number[]>(paybillProviders.map((id) => [id, []]))
  for (const t of transactions) held.get(t.provider)?.push(t.id)
  return paybillProviders.map((id) => {
    const r = new DataRequest()
    r.keys = ['transactions']
    r.filters = [id]
    r.existingKeys = held.get(id) ?? []
    r.startDate = formatDateTime(PAYMENTS_FROM)
    r.endDate = formatDateTime(resolveDateRange(range, now).end)
    return r
  })
}
