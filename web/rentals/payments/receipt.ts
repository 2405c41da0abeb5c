// The rent receipt's job data as the print template reads it, and its money text.
import type { RentalReceiptInput } from '../actions'

export interface RentalReceiptJob extends RentalReceiptInput {
  companyName: string
  companyAddress: string
  companyPhone: string
}

const enKe = new Intl.NumberFormat('en-KE', { minimumFractionDigits: 2, maximumFractionDigits: 2 })

/** "KES 12,000.00"; a missing amount reads as 0. */
export const receiptKes = (amount: number | undefined): string => `KES ${enKe.format(typeof amount === 'number' && Number.isFinite(amount) ? amount : 0)}`
