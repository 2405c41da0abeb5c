// One receipt copy as the service writes it (a JSON text per copy in a
// sale's reply), and the readings that the printer commands, the receipt
// page and the receipt template share.
import { withoutFloatNoise } from '../numbers'
import { fromCents, kesMoney, sumCents } from '../../../foundation/format/money'
import { formatDayMonthYear, formatTimeShort } from '../../../foundation/format/date'

export interface ReceiptLine {
  name?: string
  quantity?: number
  unitPrice?: number
  /** The line's amount; when 0 or missing, unitPrice × quantity. */
  totalPrice?: number
}

export interface ReceiptAdjustmentLine extends ReceiptLine {
  /** "+" goods added, "-" goods returned. */
  type?: string
}

/** M-Pesa payment instruction printed under the total. */
export const ReceiptPaymentMode = { SEND_MONEY: 0, PAYBILL: 1, TILL: 2, POCHI: 3 } as const

export interface ReceiptData {
  businessName?: string
  businessAddress?: string
  businessPhone?: string
  receiptNumber?: string
  /** Today in the en-GB form when missing. */
  date?: string
  /** Now, en-US hour and minute, when missing. */
  time?: string
  /** Customer name. */
  name?: string
  /** Table number or name. */
  address?: string
  products?: ReceiptLine[]
  adjustmentLines?: ReceiptAdjustmentLine[]
  /** Discount taken off the lines' sum; printed above the total when not 0. */
  discount?: number
  /** Tax added to the lines' sum; printed above the total when not 0. */
  tax?: number
  total?: number
  /** Only false hides prices (a kitchen or sales copy). */
  showPrices?: boolean
  /** Only true marks a reprint. */
  isReprint?: boolean
  paymentMode?: number
  /** Phone, till, Pochi or account number of the instruction. */
  mpesaAccount?: string
  /** Paybill number (mode 1). */
  mpesaPaybill?: string
  cashier?: string
  /** Set to 58 when printed on a phone's printer. */
  paperWidth?: number
  /** "Label:Value" texts of the receipt template's payment section. */
  paymentDetails?: string[]
}

export const showsPrices = (d: ReceiptData): boolean => d.showPrices !== false
export const isReprintCopy = (d: ReceiptData): boolean => d.isReprint === true

/** A text field as printed: a missing or non-text value prints as empty. */
export function textOf(v: unknown): string {
  if (typeof v === 'string') return v
  if (typeof v === 'number' && Number.isFinite(v)) return String(v)
  return ''
}

export const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0)

/**
 * A quantity or price as plain decimal text: 2.5 → "2.5", 100 → "100"; no
 * grouping, no fixed decimals, and no binary tail (3 × 19.99 prints 59.97).
 */
export function numberText(v: unknown): string {
  return String(withoutFloatNoise(num(v)))
}

/** The line's amount: its total price when not zero, else unit price × quantity. */
export function lineAmount(line: ReceiptLine): number {
  const total = num(line.totalPrice)
  return total !== 0 ? total : withoutFloatNoise(num(line.unitPrice) * num(line.quantity))
}

/**
 * The discount and tax rows a copy with prices prints between its lines and
 * its total, so that the printed lines add up to the printed total: a
 * discount as "KES -20", a tax as "KES 16"; a zero or missing amount prints
 * no row.
 */
export function chargeRows(d: ReceiptData): { label: string; amount: string }[] {
  const rows: { label: string; amount: string }[] = []
  const discount = num(d.discount)
  const tax = num(d.tax)
  if (discount !== 0) rows.push({ label: 'Discount:', amount: kesMoney(-discount, numberText) })
  if (tax !== 0) rows.push({ label: 'Tax:', amount: kesMoney(tax, numberText) })
  return rows
}

/** The sum of the line amounts, added in cents so that no binary tail creeps in. */
export function sumOfLines(lines: readonly ReceiptLine[]): number {
  return fromCents(sumCents(lines.map(lineAmount)))
}

export const linesOf = <L extends ReceiptLine>(v: unknown): L[] =>
  Array.isArray(v) ? (v.filter((x) => x !== null && typeof x === 'object') as L[]) : []

/** Today as day/month/year with slashes. */
export function defaultReceiptDate(now: Date): string {
  return formatDayMonthYear(now)
}

/** Now as the 12-hour en-US time with two-digit hour and minute ("09:05 AM"). */
export function defaultReceiptTime(now: Date): string {
  return formatTimeShort(now)
}

/** A receipt copy from its JSON text; null when the text is not a JSON object. */
export function parseReceipt(text: unknown): ReceiptData | null {
  if (typeof text !== 'string') return null
  try {
    const v: unknown = JSON.parse(text)
    return v !== null && typeof v === 'object' && !Array.isArray(v) ? (v as ReceiptData) : null
  } catch {
    return null
  }
}

/**
 * A "Label:Value" text of the receipt template's payment section as its
 * label (the text before the first ":", followed by " :") and its value (the
 * text between the first and second ":").
 */
export function paymentDetailParts(text: unknown): { label: string; value: string } {
  const parts = textOf(text).split(':')
  return { label: `${parts[0]} :`, value: parts[1] ?? '' }
}
