// The car wash's arithmetic: which services a wash lists, what it is payable
// and whether the paid amount covers it, the dashboard's rows and their
// filters, each washer's share, and the receipt sent for a wash. Amounts
// are added and compared in cents.
import { type DateRangeFilter, formatLocalDate, localTimeText, parseDateTime, resolveDateRange } from '../../foundation/format/date'
import type { WashEntry, WashService, Washer } from './records'
import { fromCents, toCents } from '../../foundation/format/money'

/** The service ids of a services text: parts trimmed, blanks and non-numbers dropped. */
export function serviceIdsOf(text: string): number[] {
  const out: number[] = []
  for (const part of text.split(',')) {
    const t = part.trim()
    if (!/^[+-]?\d+$/.test(t)) continue
    const n = Number.parseInt(t, 10)
    if (Number.isSafeInteger(n)) out.push(n)
  }
  return out
}

/** The services text with `id` added when absent, removed when present. */
export function toggleServiceId(text: string, id: number): string {
  const ids = serviceIdsOf(text)
  return (ids.includes(id) ? ids.filter((x) => x !== id) : [...ids, id]).join(',')
}

/** The sum of the listed services' prices, KES; an id without a service adds 0. */
export function payableFor(ids: readonly number[], services: ReadonlyMap<number, WashService>): number {
  let sum = 0
  for (const id of ids) sum += toCents(services.get(id)?.price ?? 0)
  return fromCents(sum)
}

/** Ticks or unticks a service on a wash and recomputes what it is payable. */
export function toggleWashService(entry: WashEntry, id: number, services: ReadonlyMap<number, WashService>): void {
  entry.services = toggleServiceId(entry.services, id)
  entry.payable_amount = payableFor(serviceIdsOf(entry.services), services)
}

/** Paid covers payable, and something was paid. */
export function paidSufficient(paid: number, payable: number): boolean {
  return toCents(paid) > 0 && toCents(paid) >= toCents(payable)
}

/** Everything a new wash needs before it can be sent. */
export function washReady(entry: WashEntry): boolean {
  return entry.name.trim() !== '' && serviceIdsOf(entry.services).length > 0 && paidSufficient(entry.paid_amount, entry.payable_amount) && entry.photo.trim() !== '' && entry.washer > 0
}

export interface WashEntryView {
  id: string
  itemName: string
  serviceIds: number[]
  payableAmount: number
  actualPaid: number
  washerId: number
  photo: string
  date: string
  /** Milliseconds; NaN when the date cannot be read. */
  timestamp: number
  isPaid: boolean
  phoneNumber?: string
}

export function toWashEntryView(e: WashEntry): WashEntryView {
  const date = e.washtime || e.created
  return {
    id: String(e.id),
    itemName: e.name,
    serviceIds: serviceIdsOf(e.services),
    payableAmount: e.payable_amount,
    actualPaid: e.paid_amount,
    washerId: e.washer,
    photo: e.photo,
    date,
    timestamp: parseDateTime(date, () => new Date(NaN)).getTime(),
    isPaid: e.is_paid,
  }
}

export interface WashFilters {
  range: DateRangeFilter
  /** "all" or a service id. */
  service: string
  /** "all" or a washer id. */
  washer: string
  payment: 'all' | 'paid' | 'unpaid'
  search: string
}

export function newWashFilters(range: DateRangeFilter): WashFilters {
  return { range, service: 'all', washer: 'all', payment: 'all', search: '' }
}

/** The rows the filters keep, newest first. */
export function filterWashes(entries: Iterable<WashEntry>, f: WashFilters, now: Date = new Date()): WashEntryView[] {
  const { start, end } = resolveDateRange(f.range, now)
  const search = f.search.trim().toLowerCase()
  const rows: WashEntryView[] = []
  for (const e of entries) {
    const v = toWashEntryView(e)
    if (Number.isNaN(v.timestamp)) continue
    const d = new Date(v.timestamp)
    const day = new Date(d.getFullYear(), d.getMonth(), d.getDate()).getTime()
    if (day < new Date(start.getFullYear(), start.getMonth(), start.getDate()).getTime() || day > end.getTime()) continue
    if (f.service !== 'all' && !v.serviceIds.includes(Number(f.service))) continue
    if (f.washer !== 'all' && v.washerId !== Number(f.washer)) continue
    if (f.payment !== 'all' && v.isPaid !== (f.payment === 'paid')) continue
    if (search !== '' && !v.itemName.toLowerCase().includes(search)) continue
    rows.push(v)
  }
  return rows.sort((a, b) => b.timestamp - a.timestamp)
}

export interface WashFigures {
  count: number
  revenue: number
  average: number
  paid: number
  unpaid: number
}

export function washFigures(rows: readonly WashEntryView[]): WashFigures {
  let revenue = 0
  let paid = 0
  for (const r of rows) {
    revenue += toCents(r.actualPaid)
    if (r.isPaid) paid++
  }
  const count = rows.length
  return { count, revenue: fromCents(revenue), average: count === 0 ? 0 : Math.round(fromCents(revenue) / count), paid, unpaid: count - paid }
}

export interface WasherShare {
  washerId: number
  name: string
  count: number
  total: number
  washerShare: number
  businessShare: number
  /** Of the total revenue, one decimal as text. */
  percent: string
  /** Bar width, 0 to 100. */
  width: number
}

export interface WasherPerformance {
  washers: WasherShare[]
  count: number
  revenue: number
  washersShare: number
  businessShare: number
}

/** Each washer's washes, takings and 40/60 shares over the rows, largest total first. */
export function washerPerformance(rows: readonly WashEntryView[], washers: ReadonlyMap<number, Washer>): WasherPerformance {
  const by = new Map<number, { count: number; total: number; washer: number; business: number }>()
  for (const r of rows) {
    const s = by.get(r.washerId) ?? { count: 0, total: 0, washer: 0, business: 0 }
    s.count++
    s.total += toCents(r.actualPaid)
    s.washer += Math.round(toCents(r.actualPaid) * 0.4)
    s.business += toCents(r.actualPaid) - Math.round(toCents(r.actualPaid) * 0.4)
    by.set(r.washerId, s)
  }
  let revenue = 0
  let washersShare = 0
  let businessShare = 0
  for (const s of by.values()) {
    revenue += s.total
    washersShare += s.washer
    businessShare += s.business
  }
  const list: WasherShare[] = [...by].map(([washerId, s]) => {
    const pct = revenue === 0 ? 0 : (s.total / revenue) * 100
    return {
      washerId,
      name: washers.get(washerId)?.name ?? 'Unknown',
      count: s.count,
      total: fromCents(s.total),
      washerShare: fromCents(s.washer),
      businessShare: fromCents(s.business),
      percent: `${pct.toFixed(1)}%`,
      width: pct,
    }
  })
  list.sort((a, b) => b.total - a.total)
  return { washers: list, count: rows.length, revenue: fromCents(revenue), washersShare: fromCents(washersShare), businessShare: fromCents(businessShare) }
}

export interface WashLetterhead {
  businessName: string
  businessAddress: string
  businessPhone: string
}

/** The receipt the service is sent for a wash, as its JSON object. */
export function washReceiptData(
  entry: WashEntryView,
  customerName: string,
  head: WashLetterhead,
  services: ReadonlyMap<number, WashService>,
  washers: ReadonlyMap<number, Washer>,
) {
  const when = new Date(entry.timestamp)
  const valid = !Number.isNaN(when.getTime())
  return {
    businessName: head.businessName,
    businessAddress: head.businessAddress,
    businessPhone: head.businessPhone,
    receiptNumber: `w-#${entry.id}`,
    name: customerName.trim(),
    vehiclePlate: entry.itemName,
    date: valid ? formatLocalDate(when) : '',
    time: valid ? localTimeText(when) : '',
    washer: washers.get(entry.washerId)?.name ?? '',
    services: entry.serviceIds.map((id) => ({ name: services.get(id)?.name ?? '', price: services.get(id)?.price ?? 0 })),
  }
}
