// The readings page and the reading form as plain functions: where the
// previous reading comes from, the units and amount that follow the
// readings and the rate, the water bill's figures, and the list, its
// summary and the range requests of the page.
import { formatDateShort, formatDateTime, parseDateTime } from '../foundation/format/date'
import { DataRequest } from '../foundation/business/dataRequest'
import type { UtilityCustomer, UtilityReading } from './records'
import type { WaterBill } from './printing'
import { localDate } from './customerDetail'
import { fromCents, roundToCents, toCents } from '../foundation/format/money'

/** Days from the reading date to the bill's due date. */
export const BILL_DUE_DAYS = 30

/** Readings and units are whole numbers: a fraction is taken down to its whole part. */
export function wholeReading(x: number): number {
  return Number.isFinite(x) ? Math.floor(x) : 0
}

export interface PreviousReading {
  prev: number
  /** Where it came from, for the field's label; "" when there is no customer. */
  note: string
}

/** The latest of a customer's readings by `created` (then by id). */
export function latestReading(readings: Iterable<UtilityReading>, customerId: number): UtilityReading | undefined {
  let latest: UtilityReading | undefined
  for (const r of readings) {
    if (r.cid !== customerId) continue
    if (!latest || r.created > latest.created || (r.created === latest.created && r.id > latest.id)) latest = r
  }
  return latest
}

/** A new reading's previous reading: the customer's latest reading, else its opening reading. */
export function previousReadingFor(customer: UtilityCustomer | undefined, readings: Iterable<UtilityReading>, excludeId = 0): PreviousReading {
  if (!customer) return { prev: 0, note: '' }
  const others = excludeId > 0 ? [...readings].filter((r) => r.id !== excludeId) : readings
  const latest = latestReading(others, customer.id)
  if (latest) return { prev: wholeReading(latest.reading), note: `from last reading (${localDate(latest.rdate || latest.created)})` }
  return { prev: wholeReading(customer.opening), note: 'from customer opening' }
}

/** Units = max(0, current − previous); amount = units × rate, in cents. */
export function readingCharges(prev: number, current: number, rate: number): { units: number; amount: number } {
  const units = Math.max(0, wholeReading(current) - wholeReading(prev))
  return { units, amount: roundToCents(units * (Number.isFinite(rate) ? rate : 0)) }
}

/** Sets the reading's units and amount from its readings and rate. */
export function recompute(r: Pick<UtilityReading, 'prev' | 'reading' | 'rate' | 'units' | 'amount'>): void {
  const { units, amount } = readingCharges(r.prev, r.reading, r.rate)
  r.units = units
  r.amount = amount
}

/**
 * What choosing (or clearing) the customer does to a new reading: the
 * previous reading from the customer's history unless entered by hand, the
 * customer's rate when it has one (a cleared customer clears the rate), and
 * the figures that follow. Returns the source note.
 */
export function applyCustomer(
  r: UtilityReading,
  customer: UtilityCustomer | undefined,
  readings: Iterable<UtilityReading>,
  opts: { creating: boolean; manual: boolean },
): string {
  if (!customer) {
    r.prev = 0
    if (opts.creating) r.rate = 0
    recompute(r)
    return ''
  }
  let note = ''
  if (opts.creating && !opts.manual) {
    const found = previousReadingFor(customer, readings, r.id)
    r.prev = found.prev
    note = found.note
  }
  if (opts.creating && customer.rate > 0) r.rate = customer.rate
  recompute(r)
  return note
}

/** The local date-time `days` calendar days after a date-time text, as a service text. */
export function addLocalDays(text: string, days: number): string {
  const d = parseDateTime(text)
  if (Number.isNaN(d.getTime())) return ''
  return formatDateTime(new Date(d.getFullYear(), d.getMonth(), d.getDate() + days, d.getHours(), d.getMinutes(), d.getSeconds()))
}

/**
 * The water bill of a reading. The service's balance already counts this
 * reading, and a negative balance is owed: the total due is what is owed
 * now, the opening balance what was owed before this bill.
 */
export function waterBillFor(r: UtilityReading, c: UtilityCustomer): WaterBill {
  const date = formatDateTime(parseDateTime(r.rdate || r.created))
  return {
    invoiceNumber: `INV-${r.id}`,
    date,
    dueDate: addLocalDays(date, BILL_DUE_DAYS),
    customerName: c.name,
    customerAddress: c.address,
    customerPhone: c.phone,
    accountNumber: c.account,
    previousReading: r.prev,
    currentReading: r.reading,
    unitsConsumed: r.units,
    rate: r.rate,
    amount: r.amount,
    openingBalance: roundToCents(-(c.balance + r.amount)),
    totalDue: roundToCents(-c.balance),
  }
}

/**
 * A date-time text in the service's form ("YYYY-MM-DD HH:MM:SS"), which
 * compares as text in time order; a date alone is its midnight.
 */
export function dateKey(text: string): string {
  if (text.length === 19 && text.charCodeAt(10) === 32) return text
  if (text.length === 10) return `${text} 00:00:00`
  return text.length >= 19 && text[10] === 'T' ? `${text.slice(0, 10)} ${text.slice(11, 19)}` : text.slice(0, 19)
}

export interface Bounds {
  start: string
  end: string
}

export const inBounds = (text: string, b: Bounds): boolean => {
  const k = dateKey(text)
  return k >= b.start && k <= b.end
}

/** A range request of one collection with the ids already held for that range. */
export function rangeRequest(name: string, existingKeys: number[], b: Bounds, filters: number[] = []): DataRequest {
  return Object.assign(new DataRequest(), { keys: [name], filters, existingKeys, startDate: b.start, endDate: b.end })
}

export interface ReadingFilter {
  search: string
  customerId: number | null
}

/** The readings of the page: dated in the range, of the customer, matching the search; newest reading date first. */
export function filterReadings(
  readings: Iterable<UtilityReading>,
  customers: ReadonlyMap<number, UtilityCustomer>,
  b: Bounds,
  f: ReadingFilter,
): UtilityReading[] {
  const needle = f.search.trim().toLowerCase()
  const keyed: { r: UtilityReading; key: string }[] = []
  for (const r of readings) {
    if (f.customerId !== null && r.cid !== f.customerId) continue
    const key = dateKey(r.rdate)
    if (key < b.start || key > b.end) continue
    if (needle !== '' && !r.notes.toLowerCase().includes(needle) && !(customers.get(r.cid)?.name.toLowerCase().includes(needle) ?? false)) continue
    keyed.push({ r, key })
  }
  keyed.sort((a, b2) => (a.key === b2.key ? b2.r.id - a.r.id : a.key < b2.key ? 1 : -1))
  return keyed.map((k) => k.r)
}

export interface ReadingSummary {
  count: number
  total: number
  units: number
  /** Rounded to a whole number; 0 for an empty list. */
  average: number
  withPhotos: number
}

export function summarizeReadings(list: readonly UtilityReading[]): ReadingSummary {
  let totalCents = 0
  let units = 0
  let withPhotos = 0
  for (const r of list) {
    totalCents += toCents(r.amount)
    units += r.units
    if (r.photo !== '') withPhotos++
  }
  const total = fromCents(totalCents)
  return { count: list.length, total, units, average: list.length ? Math.round(total / list.length) : 0, withPhotos }
}

/** "Mar 5, 2026" from a service date text; "-" when unreadable. */
export function shortDate(text: string): string {
  if (text === '') return '-'
  const d = parseDateTime(text)
  return formatDateShort(d) || '-'
}

/** "1 invoice", "2 invoices". */
export const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`
