// Retrying and cancelling a recorded payment from a paybill's list. The same
// two requests act on payment requests of the pending panel; a request and a
// recorded payment never share an id here (requests are numbered apart), so
// the id says which one is meant.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { PaymentStatus } from '../../../web/payments/enums'
import { PaymentTransaction } from '../../../web/payments/records'
import { ReplyError } from '../../messageService'
import type { DemoCompany } from '../../company'
import type { AreaHandler, AreaRequest } from '../area'
import { idOf } from '../../requestFields'
import { FIRST_REQUEST_ID, NOT_NOW, cancelTransaction, retryTransaction } from './requests'

export const NO_SUCH_PAYMENT = 'No such payment.'


const isRequest = (req: SFSObject, ctx: AreaRequest) => ctx.records('tempTransactions').has(String(idOf(req, 'tId')))

/** A recorded payment of the request's method, of this month or older. */
function paymentOf(company: DemoCompany, req: SFSObject, ctx: AreaRequest): PaymentTransaction {
  const key = String(idOf(req, 'tId'))
  const record = ctx.records('transactions').get(key) ?? company.historyOf(ctx.business.id, 'transactions').get(key)
  const t = record ? new PaymentTransaction().decode(record) : undefined
  if (!t || t.provider !== idOf(req, 'provider')) throw new ReplyError(NO_SUCH_PAYMENT)
  return t
}

/** A failed or cancelled payment that never got a reference goes back to processing. */
export const retryPayment = (company: DemoCompany): AreaHandler => (req, ctx) => {
  if (isRequest(req, ctx)) return retryTransaction(req, ctx)
  const t = paymentOf(company, req, ctx)
  const stuck = t.status === PaymentStatus.PAYMENT_FAILED || t.status === PaymentStatus.PAYMENT_CANCELLED
  if (!stuck || t.reference !== '') throw new ReplyError(NOT_NOW)
  Object.assign(t, { status: PaymentStatus.PAYMENT_PROCESSING, remarks: '', cancelled: '', processed: formatDateTime(new Date()) })
  ctx.save('transactions', [[t.id, t.encode()]])
}

/** A payment still under way is cancelled; one that completed, failed or was cancelled is not. */
export const cancelPayment = (company: DemoCompany): AreaHandler => (req, ctx) => {
  if (isRequest(req, ctx)) return cancelTransaction(req, ctx)
  const t = paymentOf(company, req, ctx)
  const over: number[] = [PaymentStatus.PAYMENT_COMPLETED, PaymentStatus.PAYMENT_FAILED, PaymentStatus.PAYMENT_CANCELLED]
  if (over.includes(t.status)) throw new ReplyError(NOT_NOW)
  Object.assign(t, { status: PaymentStatus.PAYMENT_CANCELLED, cancelled: formatDateTime(new Date()) })
  ctx.save('transactions', [[t.id, t.encode()]])
}
