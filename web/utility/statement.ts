// A customer's running statement: the opening debt brought over from a
// previous system, the readings (debits) and the payments that are not
// deleted (credits) in date order, each with the running balance (positive:
// the customer owes). Shared by the statement tab and its printout.
import type { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import type { PaymentProvider } from '../payments/index'
import { BALANCE_EPSILON } from './customerFilters'
import { fromCents, toCents } from '../foundation/format/money'

export type StatementEntryType = 'opening-debt' | 'reading' | 'payment'

export interface StatementEntry {
  key: string
  type: StatementEntryType
  date: string
  description: string
  prev?: number
  reading?: number
  units?: number
  rate?: number
  debit: number
  credit: number
  /** Running balance after this entry; positive is owed. */
  balance: number
}

export interface Statement {
  entries: StatementEntry[]
  totalDebit: number
  totalCredit: number
  readingCount: number
  paymentCount: number
  /** The balance the service keeps (below −0.001: owed). */
  closingBalance: number
}

/** The opening entry's date: the epoch, so that it sorts first. It is never shown. */
export const OPENING_DATE = '1970-01-01T00:00:00.000Z'

/** A date text as a time to sort by: local "YYYY-MM-DD[ HH:MM:SS]", or any ISO text; none sorts first. */
function sortTime(text: string): number {
  if (text === '') return -Infinity
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2}))?)?$/.exec(text)
  if (m) return new Date(+m[1], +m[2] - 1, +m[3], +(m[4] ?? 0), +(m[5] ?? 0), +(m[6] ?? 0)).getTime()
  const t = Date.parse(text)
  return Number.isNaN(t) ? -Infinity : t
}

type Customer = Pick<UtilityCustomer, 'debt' | 'balance'>

/**
 * The statement of one customer from its readings and payments (other
 * customers' records are the caller's to leave out). Entries of equal dates
 * keep the order opening, readings, payments.
 */
export function buildStatement(
  customer: Customer,
  readings: Iterable<UtilityReading>,
  payments: Iterable<UtilityCustomerPayment>,
  providers: ReadonlyMap<number, Pick<PaymentProvider, 'name'>>,
): Statement {
  const debt = customer.debt
  const entries: StatementEntry[] = []
  if (debt > 0) {
    entries.push({ key: 'opening-debt', type: 'opening-debt', date: OPENING_DATE, description: 'Opening Balance (Previous System)', debit: debt, credit: 0, balance: 0 })
  }
  const byTime = <T>(list: T[], date: (x: T) => string) => list.map((x) => ({ x, t: sortTime(date(x)) })).sort((a, b) => a.t - b.t).map((e) => e.x)

  let readingCount = 0
  for (const r of byTime([...readings], (r) => r.rdate)) {
    readingCount++
    entries.push({
      key: `reading-${r.id}`,
      type: 'reading',
      date: r.rdate,
      description: r.notes || 'Monthly Reading',
      prev: r.prev,
      reading: r.reading,
      units: r.units,
      rate: r.rate,
      debit: r.amount,
      credit: 0,
      balance: 0,
    })
  }
  let paymentCount = 0
  for (const p of byTime([...payments].filter((p) => !p.deleted), (p) => p.created)) {
    paymentCount++
    const provider = providers.get(p.method)
    entries.push({
      key: `payment-${p.id}`,
      type: 'payment',
      date: p.created,
      description: p.notes || `Payment (${provider ? provider.name : 'Unknown'})`,
      debit: 0,
      credit: p.amount,
      balance: 0,
    })
  }

  const sorted = entries.map((e, i) => ({ e, t: sortTime(e.date), i })).sort((a, b) => a.t - b.t || a.i - b.i).map((x) => x.e)
  // The opening debt is where the running balance starts; its entry shows
  // it but does not add it a second time. Sums run in whole cents, so that a
  // settled balance is 0 and not a binary remainder that reads as owed.
  let running = toCents(debt)
  let totalDebit = 0
  let totalCredit = 0
  for (const e of sorted) {
    totalDebit += toCents(e.debit)
    totalCredit += toCents(e.credit)
    if (e.type !== 'opening-debt') running += toCents(e.debit) - toCents(e.credit)
    e.balance = fromCents(running)
  }
  return { entries: sorted, totalDebit: fromCents(totalDebit), totalCredit: fromCents(totalCredit), readingCount, paymentCount, closingBalance: customer.balance }
}

/** The date column of an entry: the opening entry's stand-in date shows as "-". */
export const entryDateText = (e: Pick<StatementEntry, 'type' | 'date'>): string => (e.type === 'opening-debt' || e.date === '' ? '-' : e.date)

/** "DR" for a running balance the customer owes (above 0), else "CR". */
export const runningMark = (balance: number): 'DR' | 'CR' => (balance > 0 ? 'DR' : 'CR')

/** The closing balance's mark, on the service's convention: below −0.001 the customer owes. */
export const closingMark = (balance: number): 'DR' | 'CR' => (balance < -BALANCE_EPSILON ? 'DR' : 'CR')

const pad2 = (n: number) => String(n).padStart(2, '0')

/** "Statement_<name, letters and digits only, 30 at most>_<today in UTC>.pdf". */
export function statementFileName(name: string, now: Date): string {
  const safe = Array.from(name.replace(/[^\p{L}\p{N}]/gu, '_')).slice(0, 30).join('')
  const day = `${now.getUTCFullYear()}-${pad2(now.getUTCMonth() + 1)}-${pad2(now.getUTCDate())}`
  return `Statement_${safe}_${day}.pdf`
}

/** "RECEIPT_<number>.pdf", the number kept to letters, digits, "-" and "_". */
export function receiptFileName(receiptNumber: string): string {
  return `RECEIPT_${receiptNumber.replace(/[^\p{L}\p{N}_-]/gu, '_')}.pdf`
}
