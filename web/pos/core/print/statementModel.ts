// Customer and supplier statements: their print data and the readings both
// statement templates share (dates, balances, badges, the closing box).
import type { InvoicePaymentMethod } from '../state/invoices'
import { formatMoney } from '../../../foundation/format/number'
import { kesWholeMoney } from '../../../foundation/format/money'
import { formatDateLong, formatDateShort } from '../../../foundation/format/date'

export interface StatementItem {
  name: string
  quantity: number
  unit: string
  unitPrice: number
  total: number
}

export interface StatementEntry {
  key: string
  /** "sale", "deposit" or "delivery". */
  type: string
  date: string
  reference: string
  description: string
  debit: number
  credit: number
  runningBalance: number
  items?: StatementItem[]
  /** Method name → amount. */
  payments?: Record<string, number>
  outstanding?: number
  paymentMethod?: string
}

export interface StatementPrintData {
  companyName: string
  companyTagline: string
  companyAddress: string
  companyPhone: string
  companyEmail: string
  customer: { id: number; name: string; phone?: string; address?: string }
  statementDate: string
  periodStart: string
  periodEnd: string
  /** 0 or more in credit, below 0 owing. */
  openingBalance: number
  entries: StatementEntry[]
  totals: { totalDebit: number; totalCredit: number; closingBalance: number }
  paymentMethods: Record<string, InvoicePaymentMethod>
  notes?: string
}

/** The brought-forward balance's entry. */
export const OPENING_DEBT_KEY = 'opening-debt'

const asDate = (iso: string | Date): Date | null => {
  if (iso instanceof Date) return Number.isNaN(iso.getTime()) ? null : iso
  if (typeof iso !== 'string' || iso === '') return null
  const d = new Date(iso.includes('T') || !iso.includes(' ') ? iso : iso.replace(' ', 'T'))
  return Number.isNaN(d.getTime()) ? null : d
}

/** "January 15, 2026"; an unreadable text as it is. */
export function longDate(iso: string | Date): string {
  const d = asDate(iso)
  return d ? formatDateLong(d) : String(iso ?? '')
}

/** "Jan 15, 2026"; an unreadable text as it is. */
export function shortDate(iso: string): string {
  const d = asDate(iso)
  return d ? formatDateShort(d) : String(iso ?? '')
}

export interface BalanceText {
  amount: string
  /** "CR" in credit (0 included), "DR" owing. */
  side: 'CR' | 'DR'
}

export function balanceText(value: number): BalanceText {
  const v = Number.isFinite(value) ? value : 0
  return { amount: formatMoney(Math.abs(v)), side: v >= 0 ? 'CR' : 'DR' }
}

export type StatementKind = 'detailed' | 'customer'

/** The entry's badge: the brought-forward balance, a sale, a payment or a delivery. */
export function entryBadge(entry: Pick<StatementEntry, 'key' | 'type'>, kind: StatementKind): string {
  const detailed = kind === 'detailed'
  if (entry.key === OPENING_DEBT_KEY) return 'B/F'
  if (entry.type === 'sale') return detailed ? 'SALE' : 'Sale'
  if (entry.type === 'deposit') return detailed ? 'PAYMENT' : 'Payment'
  return detailed ? 'DELIVERY' : 'Delivery'
}

/** " Paid: " items: method name, ": ", amount, joined by ", ". */
export function paidText(payments: Record<string, number> | undefined): string {
  return Object.entries(payments ?? {})
    .map(([name, amount]) => `${name}: ${formatMoney(amount)}`)
    .join(', ')
}

export const saleCount = (entries: readonly StatementEntry[]): number => entries.filter((e) => e.type === 'sale').length

export interface ClosingBox {
  label: 'CREDIT BALANCE' | 'AMOUNT DUE'
  amount: string
  line: string
  owing: boolean
}

/** The box under the summary: what the customer owes, or holds in credit. */
export function closingBox(closing: number): ClosingBox {
  const v = Number.isFinite(closing) ? closing : 0
  const owing = v < 0
  return {
    label: owing ? 'AMOUNT DUE' : 'CREDIT BALANCE',
    amount: ` ${kesWholeMoney(Math.abs(v))}`,
    line: owing ? 'Please settle your account at your earliest convenience' : 'Account in credit - Thank you!',
    owing,
  }
}
