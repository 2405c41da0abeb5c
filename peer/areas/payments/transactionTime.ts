// When the service dates a payment transaction: a completed one when it
// completed, any other when it was made. Range requests and the month that
// initialisation sends go by this date.
import { PaymentStatus } from '../../../web/payments/enums'
import type { TempTransaction } from '../../../web/payments/records'

export const transactionTime = (t: Pick<TempTransaction, 'status' | 'completed' | 'created'>): string =>
  t.status === PaymentStatus.PAYMENT_COMPLETED ? t.completed : t.created
