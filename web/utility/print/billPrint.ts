// The print data of the water bill and the payment receipt, and how their
// dates read on paper.
import type { UtilityLetterhead } from '../letterhead'
import type { BillLine, PaymentReceipt, WaterBill } from '../printing'
import { formatDayMonYear, parseDateTime } from '../../foundation/format/date'

export interface WaterBillPrintData extends UtilityLetterhead, Omit<WaterBill, 'letterhead'> {
  subtotal: number
  tax: number
  total: number
  items: BillLine[]
}

export type PaymentReceiptPrintData = UtilityLetterhead & Omit<PaymentReceipt, 'letterhead'>

/** "5 Mar 2026" from a service date-time text; the text itself when it cannot be read. */
export function billDate(text: string): string {
  if (!text) return '-'
  const d = parseDateTime(text)
  return Number.isNaN(d.getTime()) ? text : formatDayMonYear(d)
}
