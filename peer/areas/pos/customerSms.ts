// One text to chosen customers of the shop (2021). The stand-in delivers
// nothing: it keeps each accepted request, as sent, in an outbox tests read.
// A request is taken whole or refused whole, so that a customer who opted
// out can never be texted by naming them beside others.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { PosCustomer } from '../../../web/pos/core/records/index'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaHandler, AreaRequest } from '../area'

export const SMS_NO_RECIPIENTS = 'Choose at least one customer.'
export const SMS_TOO_MANY_RECIPIENTS = 'A message can go to at most 500 customers at a time.'
export const SMS_REPEATED_RECIPIENT = 'A customer is chosen more than once.'
export const SMS_UNKNOWN_CUSTOMER = 'A chosen customer is not one of this business.'
export const SMS_OPTED_OUT = 'A chosen customer does not take SMS.'
export const SMS_MESSAGE_REQUIRED = 'Enter a message.'
export const SMS_MESSAGE_TOO_LONG = 'The message is longer than 720 characters.'

export const MAX_SMS_RECIPIENTS = 500
export const MAX_SMS_MESSAGE = 720

/** A request the stand-in accepted: the ids in the order sent and the message as typed. */
export interface PosBulkSms {
  businessId: number
  uid: number
  customers: number[]
  message: string
}

const outboxes = new WeakMap<DemoCompany, PosBulkSms[]>()

/** The point-of-sale texts the stand-in took for a company, oldest first. */
export function posSmsOutbox(company: DemoCompany): PosBulkSms[] {
  let box = outboxes.get(company)
  if (!box) outboxes.set(company, (box = []))
  return box
}

/** Counts characters as a person does (a surrogate pair is one). */
const length = (text: string) => [...text].length

function checkRecipients(ids: readonly number[], ctx: AreaRequest): void {
  if (ids.length === 0) throw new ReplyError(SMS_NO_RECIPIENTS)
  if (ids.length > MAX_SMS_RECIPIENTS) throw new ReplyError(SMS_TOO_MANY_RECIPIENTS)
  if (new Set(ids).size !== ids.length) throw new ReplyError(SMS_REPEATED_RECIPIENT)
  const held = ctx.records('customers')
  for (const id of ids) {
    const record = held.get(String(id))
    if (!record) throw new ReplyError(SMS_UNKNOWN_CUSTOMER)
    const customer = new PosCustomer().decode(record)
    if (customer.deleted) throw new ReplyError(SMS_UNKNOWN_CUSTOMER)
    if (customer.smsDisabled) throw new ReplyError(SMS_OPTED_OUT)
  }
}

/** 2021: {customers: longs, message}; nothing in the reply. */
export function posBulkSms(company: DemoCompany): AreaHandler {
  return (req: SFSObject, ctx: AreaRequest): undefined => {
    const message = req.getUtfString('message') ?? req.getText('message') ?? ''
    if (message.trim() === '') throw new ReplyError(SMS_MESSAGE_REQUIRED)
    if (length(message) > MAX_SMS_MESSAGE) throw new ReplyError(SMS_MESSAGE_TOO_LONG)
    const ids = req.getLongArray('customers') ?? []
    checkRecipients(ids, ctx)
    posSmsOutbox(company).push({ businessId: ctx.business.id, uid: ctx.user.id, customers: [...ids], message })
    return undefined
  }
}
