// Payment requests entered from the client: STK pushes on a bank paybill,
// manual agent and client transactions, and what may be done to them
// afterwards (retry, cancel, remove), each only from the statuses where the
// pending panel offers it.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { PaymentStatus } from '../../../web/payments/enums'
import { PaymentMethodCategory, PaymentProvider, TempTransaction } from '../../../web/payments/records'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { idOf, numberOf, textOf } from '../../requestFields'
import { checkMoneyFields } from '../../limits'

export const NO_SUCH_METHOD = 'No such payment method.'
export const NOT_A_REQUEST_METHOD = 'This payment method takes no payment requests.'
export const BAD_AMOUNT = 'Please enter phone number and valid amount'
export const BAD_PHONE = 'Phone number must be 10 digits'
export const BAD_ID_NUMBER = 'ID number must be at least 7 characters'
export const PIN_NEEDED = 'Enter your PIN.'
export const NO_SUCH_REQUEST = 'No such payment request.'
export const NOT_NOW = 'This cannot be done to the request in its current status.'

/** Payment requests are numbered from here on, apart from recorded payments, so that an id names one of them. */
export const FIRST_REQUEST_ID = 100_001

/** Which statuses each row action is offered from. */
export const RETRY_FROM = [PaymentStatus.PAYMENT_FAILED]
export const CANCEL_FROM = [PaymentStatus.PAYMENT_CONFIRMED, PaymentStatus.PAYMENT_PROCESSING]
export const REMOVE_FROM = [PaymentStatus.PAYMENT_FAILED, PaymentStatus.PAYMENT_CANCELLED, PaymentStatus.PAYMENT_CONFIRMED]

function providerOf(ctx: AreaRequest, id: number): PaymentProvider {
  const record = ctx.records('providerModels').get(String(id))
  if (!record) throw new ReplyError(NO_SUCH_METHOD)
  return new PaymentProvider().decode(record)
}

function nextId(records: Map<string, SFSObject>): number {
  let max = 0
  for (const k of records.keys()) max = Math.max(max, Number(k) || 0)
  return max + 1
}

export function submitTransaction(req: SFSObject, ctx: AreaRequest): void {
  const model = req.getSFSObject('model')
  if (!model) throw new ReplyError(NO_SUCH_METHOD)
  checkMoneyFields(model, ['amount'])
  const form = new TempTransaction().decode(model)
  const provider = providerOf(ctx, form.provider)
  const amountOk = Number.isFinite(form.amount) && form.amount > 0
  switch (provider.category) {
    case PaymentMethodCategory.METHOD_BANK_PAYBILL:
      if (!amountOk || form.phone.trim() === '') throw new ReplyError(BAD_AMOUNT)
      break
    case PaymentMethodCategory.METHOD_MPESA_AGENT:
      if (!amountOk) throw new ReplyError(BAD_AMOUNT)
      if (form.phone !== '' && !/^\d{10}$/.test(form.phone)) throw new ReplyError(BAD_PHONE)
      if (form.kid !== '' && form.kid.length < 7) throw new ReplyError(BAD_ID_NUMBER)
      if (idOf(req, 'uPin') === 0) throw new ReplyError(PIN_NEEDED)
      break
    case PaymentMethodCategory.METHOD_MPESA_CLIENT:
      if (!amountOk) throw new ReplyError(BAD_AMOUNT)
      if (idOf(req, 'uPin') === 0) throw new ReplyError(PIN_NEEDED)
      break
    default:
      throw new ReplyError(NOT_A_REQUEST_METHOD)
  }
  const held = ctx.records('tempTransactions')
  const t = Object.assign(form, {
    id: Math.max(nextId(held), FIRST_REQUEST_ID),
    status: PaymentStatus.PAYMENT_PENDING,
    uid: ctx.user.id,
    bid: ctx.business.id,
    created: formatDateTime(new Date()),
    processed: '',
    completed: form.completed,
    remarks: '',
    details: new Uint8Array(0),
  })
  ctx.save('tempTransactions', [[t.id, t.encode()]])
}

function requestOf(req: SFSObject, ctx: AreaRequest, from: readonly number[]): TempTransaction {
  const record = ctx.records('tempTransactions').get(String(idOf(req, 'tId')))
  const t = record ? new TempTransaction().decode(record) : undefined
  if (!t || t.provider !== idOf(req, 'provider')) throw new ReplyError(NO_SUCH_REQUEST)
  if (!from.includes(t.status)) throw new ReplyError(NOT_NOW)
  return t
}

export function retryTransaction(req: SFSObject, ctx: AreaRequest): void {
  const t = requestOf(req, ctx, RETRY_FROM)
  Object.assign(t, { status: PaymentStatus.PAYMENT_PROCESSING, remarks: '', processed: formatDateTime(new Date()) })
  ctx.save('tempTransactions', [[t.id, t.encode()]])
}

export function cancelTransaction(req: SFSObject, ctx: AreaRequest): void {
  const t = requestOf(req, ctx, CANCEL_FROM)
  Object.assign(t, { status: PaymentStatus.PAYMENT_CANCELLED, cancelled: formatDateTime(new Date()) })
  ctx.save('tempTransactions', [[t.id, t.encode()]])
}

export function removeTransaction(req: SFSObject, ctx: AreaRequest): void {
  const t = requestOf(req, ctx, REMOVE_FROM)
  ctx.remove('tempTransactions', [t.id])
}
