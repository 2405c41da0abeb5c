// The rent receipt's job data as the print template reads it, and its money text.
import type { RentalReceiptInput } from '../actions'
import { kesMoney } from '../../foundation/format/money'

export interface RentalReceiptJob extends RentalReceiptInput {
  companyName: string
  companyAddress: string
  companyPhone: string
}

/** "KES 12,000.00"; a missing amount reads as 0. */
export const receiptKes = (amount: number | undefined): string => kesMoney(amount)
