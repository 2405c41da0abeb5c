// Claims on completed payments: staff claim what they took, in whole or in
// part; managers and the super user may claim for anyone and remove any
// claim, everyone else only their own. Amounts are checked in cents.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { PaymentStatus } from '../../../web/payments/enums'
import { PaymentClaim, PaymentTransaction, paymentClaimsOf } from '../../../web/payments/records'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import type { DemoCompany } from '../../company'
import { idOf, numberOf, textOf } from '../../requestFields'
import { fromCents, toCentsOrNaN } from '../../../web/foundation/format/money'

export const NO_SUCH_PAYMENT = 'No such payment.'
export const NOT_COMPLETED = 'Only completed payments can be claimed.'
export const CLAIM_FOR_SELF = 'You can only claim payments for yourself.'
export const CLAIM_AMOUNT = 'The claim must be more than 0 and at most what is left of the payment.'
export const ALREADY_CLAIMED = 'This user has already claimed this payment.'
export const NO_SUCH_CLAIM = 'No such claim.'
export const REMOVE_OWN_CLAIM = 'You can only remove your own claims.'
export const UNKNOWN_USER = 'No such user.'

const isManager = (level: number) => level >= 1 && level <= 2

function paymentOf(req: SFSObject, ctx: AreaRequest): PaymentTransaction {
  const record = ctx.records('transactions').get(String(idOf(req, 'transactionId')))
  const t = record ? new PaymentTransaction().decode(record) : undefined
  if (!t || t.provider !== idOf(req, 'providerId')) throw new ReplyError(NO_SUCH_PAYMENT)
  return t
}

/** The claim handler; `company` tells which users exist. */
export const claimPayment = (company: DemoCompany) => (req: SFSObject, ctx: AreaRequest): void => {
  const t = paymentOf(req, ctx)
  if (t.status !== PaymentStatus.PAYMENT_COMPLETED) throw new ReplyError(NOT_COMPLETED)
  const userId = idOf(req, 'userId')
  if (userId !== ctx.user.id && !isManager(ctx.user.level)) throw new ReplyError(CLAIM_FOR_SELF)
  if (!company.users.has(userId)) throw new ReplyError(UNKNOWN_USER)
  const claims = paymentClaimsOf(t.details)
  if (claims.claims.has(userId)) throw new ReplyError(ALREADY_CLAIMED)
  const amount = toCentsOrNaN(numberOf(req, 'amount'))
  let left = toCentsOrNaN(t.amount)
  for (const c of claims.claims.values()) left -= toCentsOrNaN(c.total)
  if (!(amount > 0 && amount <= left)) throw new ReplyError(CLAIM_AMOUNT)
  claims.claims.set(userId, Object.assign(new PaymentClaim(), { uid: userId, timestamp: Date.now(), total: fromCents(amount) }))
  t.details = claims.toBytes()
  ctx.save('transactions', [[t.id, t.encode()]])
}

export function removeClaim(req: SFSObject, ctx: AreaRequest): void {
  const t = paymentOf(req, ctx)
  const userId = idOf(req, 'userId')
  if (userId !== ctx.user.id && !isManager(ctx.user.level)) throw new ReplyError(REMOVE_OWN_CLAIM)
  const claims = paymentClaimsOf(t.details)
  if (!claims.claims.delete(userId)) throw new ReplyError(NO_SUCH_CLAIM)
  t.details = claims.claims.size === 0 ? new Uint8Array(0) : claims.toBytes()
  ctx.save('transactions', [[t.id, t.encode()]])
}
