// The daily SMS report of the sales page: one row per customer with tickets
// in the list, what they bought, paid and still owe that day, and the text
// sent to them. Customers who opted out of texts are never offered, and
// neither is the walk-in customer nor a ticket without a customer.
import type { PosProduct } from '../core/records/index'
import {
  byId,
  coverage,
  
  isAccountCustomer,
  quantityText,
  type ById,
  type DecodeTicket,
  type SaleCustomer,
  type SaleTicket,
} from './salesModel'
import { productName } from './salesStatistics'
import { finiteOr0, fromCents, kesMoney, localeMoneyUpToCents, toCents } from '../../foundation/format/money'

export type SmsCustomer = SaleCustomer & { phone?: string }

export interface ReportItem {
  id: number
  name: string
  quantity: number
  /** Σ line totals. */
  total: number
}

export interface SmsRow {
  customerId: number
  name: string
  phone: string
  ticketTotal: number
  /** Merged by product, largest line total first. */
  items: ReportItem[]
  /** Σ covered(t): payments and deposit share. */
  paidToday: number
  /** Σ due(t). */
  owedToday: number
  /** The customer's balance: below 0 is debt. */
  balance: number
  /** The 5 largest items, for the row. */
  summary: string
}

/** How far from zero a balance must be to count as credit or debt. */
const FLAT = 0.01

export type BalanceClass = 'Owes' | 'Credit' | 'Flat'
export const balanceClass = (balance: number): BalanceClass => (balance < -FLAT ? 'Owes' : balance > FLAT ? 'Credit' : 'Flat')

/** The balance on wide screens: "KES 1,200 OWE" for debt, else "KES 300 CR". */
export const wideBalanceText = (balance: number): string =>
  `${kesMoney(Math.abs(finiteOr0(balance)), localeMoneyUpToCents)} ${finiteOr0(balance) < 0 ? 'OWE' : 'CR'}`

/** The `limit` largest items as "Sugar×2, Rice×1.5", then " (+k more)" when there are more. */
export function rowItemsSummary(items: readonly ReportItem[], limit = 5): string {
  const largest = [...items].sort((a, b) => b.total - a.total || a.id - b.id)
  const shown = largest.slice(0, limit).map((i) => `${i.name}×${quantityText(i.quantity)}`).join(', ')
  return items.length > limit ? `${shown} (+${items.length - limit} more)` : shown
}

export interface SmsRowsInput {
  /** The listed tickets (L). */
  tickets: Iterable<SaleTicket>
  customers: ById<SmsCustomer>
  allocation: ReadonlyMap<number, number>
  decode: DecodeTicket
  products: ById<Pick<PosProduct, 'id' | 'name'>>
}

/** One row per customer of the tickets who takes texts, by name. */
export function smsRows({ tickets, customers, allocation, decode, products }: SmsRowsInput): SmsRow[] {
  const byCustomer = byId(customers)
  const byProduct = byId(products)
  interface Sums { total: number; paid: number; owed: number; items: Map<number, { quantity: number; total: number }> }
  const sums = new Map<number, Sums>()
  for (const t of tickets) {
    const c = byCustomer.get(t.cid)
    if (!isAccountCustomer(t.cid) || !c || c.smsDisabled) continue
    let s = sums.get(t.cid)
    if (!s) sums.set(t.cid, (s = { total: 0, paid: 0, owed: 0, items: new Map() }))
    const cov = coverage(t, allocation, decode)
    s.total += toCents(t.total)
    s.paid += toCents(cov.covered)
    s.owed += toCents(cov.due)
    for (const item of decode(t).items.values()) {
      const m = s.items.get(item.id) ?? { quantity: 0, total: 0 }
      m.quantity += finiteOr0(item.quantity)
      m.total += toCents(item.total)
      s.items.set(item.id, m)
    }
  }
  const rows: SmsRow[] = []
  for (const [cid, s] of sums) {
    const c = byCustomer.get(cid)!
    const items = [...s.items]
      .map(([id, m]) => ({ id, name: productName(byProduct, id), quantity: Number(m.quantity.toPrecision(15)), total: fromCents(m.total) }))
      .sort((a, b) => b.total - a.total || a.id - b.id)
    rows.push({
      customerId: cid,
      name: c.name,
      phone: c.phone ?? '',
      ticketTotal: fromCents(s.total),
      items,
      paidToday: fromCents(s.paid),
      owedToday: fromCents(s.owed),
      balance: finiteOr0(c.balance),
      summary: rowItemsSummary(items, 5),
    })
  }
  return rows.sort((a, b) => a.name.localeCompare(b.name) || a.customerId - b.customerId)
}

export interface SmsCounters {
  customers: number
  withCredit: number
  withDebt: number
}

export function smsCounters(rows: readonly SmsRow[]): SmsCounters {
  let withCredit = 0
  let withDebt = 0
  for (const r of rows) {
    if (r.balance > FLAT) withCredit++
    else if (r.balance < -FLAT) withDebt++
  }
  return { customers: rows.length, withCredit, withDebt }
}

/** Customer ids of the rows in debt ("With Debt") or in credit ("With Credit"). */
export const debtRowIds = (rows: readonly SmsRow[]): number[] => rows.filter((r) => r.balance < -FLAT).map((r) => r.customerId)
export const creditRowIds = (rows: readonly SmsRow[]): number[] => rows.filter((r) => r.balance > FLAT).map((r) => r.customerId)

/** Items listed in a report text before the rest are counted. */
export const REPORT_ITEMS = 20

/** The text sent to a row's customer for `day`. */
export function dailyReportMessage(row: SmsRow, businessName: string, day: string): string {
  let text = `Hello ${row.name},\n\nYour business report from ${businessName} for ${day}:\n`
  text += `Items: ${rowItemsSummary(row.items, REPORT_ITEMS)}\n`
  text += `Total: ${kesMoney(row.ticketTotal, localeMoneyUpToCents)}\n`
  text += `Paid: ${kesMoney(row.paidToday, localeMoneyUpToCents)}\n`
  if (row.owedToday > 0) text += `Owed: ${kesMoney(row.owedToday, localeMoneyUpToCents)}\n`
  text += `Balance: ${kesMoney(Math.abs(row.balance), localeMoneyUpToCents)}`
  if (row.balance < 0) text += ' (Debt)'
  return text
}
