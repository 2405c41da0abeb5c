// The rent receipt's job data as the print template reads it, and its money text.
import type { RentalReceiptInput } from '../actions'

export interface RentalReceiptJob extends RentalReceiptInput {
  companyName: string
  companyAddress: string
  companyPhone: string
}

