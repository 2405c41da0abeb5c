// Bulk SMS to water customers (MESSAGE_UTILITY_BULK_SMS): a composed message
// with placeholders filled per customer, or the billing message the service
// writes itself. Messages go to an outbox that tests read.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatLocalDate } from '../../../web/foundation/format/date'
import { formatMoney } from '../../../web/foundation/format/number'
import { UtilityCustomer } from '../../../web/utility/records'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { kesMoney } from '../../../web/foundation/format/money'

export const NO_RECIPIENTS = 'Choose at least one customer.'
export const TOO_MANY_RECIPIENTS = 'At most 1,000 customers per request.'
export const UNKNOWN_CUSTOMER = 'A chosen customer does not belong to this business.'
export const MESSAGE_REQUIRED = 'Enter a message.'
export const MESSAGE_TOO_LONG = 'The message is longer than 720 characters.'
export const UNKNOWN_SMS_TYPE = 'Unknown SMS type.'

export const MAX_RECIPIENTS = 1000
export const MAX_MESSAGE = 720

export interface OutboxMessage {
  businessId: number
  customerId: number
  phone: string
  type: 'custom' | 'billing'
  text: string
}

const outboxes = new WeakMap<DemoCompany, OutboxMessage[]>()

/** The SMS the stand-in "sent" for a company, oldest first. */
export function utilityOutbox(company: DemoCompany): OutboxMessage[] {
  let box = outboxes.get(company)
  if (!box) {
    box = []
    outboxes.set(company, box)
  }
  return box
}

function fill(template: string, c: UtilityCustomer, today: string): string {
  const values: Record<string, string> = { name: c.name, account: c.account, phone: c.phone, balance: formatMoney(c.balance), date: today }
  return template.replace(/\{(name|account|phone|balance|date)\}/g, (_, k: string) => values[k])
}

function billingText(c: UtilityCustomer, businessName: string): string {
  const owed = c.balance < -0.001
  const figure = kesMoney(Math.abs(c.balance))
  return owed
    ? `Dear ${c.name}, your ${businessName} account ${c.account} has an outstanding balance of ${figure}. Kindly pay to avoid disconnection.`
    : `Dear ${c.name}, your ${businessName} account ${c.account} is up to date${c.balance > 0.001 ? ` with a credit of ${figure}` : ''}. Thank you.`
}

export function bulkSmsHandler(company: DemoCompany, now: () => Date) {
  return (req: SFSObject, ctx: AreaRequest): undefined => {
    const ids = [...new Set(req.getLongArray('customers') ?? [])]
    const type = req.getUtfString('type') ?? ''
    const message = req.getUtfString('message') ?? req.getText('message') ?? ''
    if (type !== 'custom' && type !== 'billing') throw new ReplyError(UNKNOWN_SMS_TYPE)
    if (ids.length === 0) throw new ReplyError(NO_RECIPIENTS)
    if (ids.length > MAX_RECIPIENTS) throw new ReplyError(TOO_MANY_RECIPIENTS)
    if (type === 'custom') {
      if (message.trim() === '') throw new ReplyError(MESSAGE_REQUIRED)
      if ([...message].length > MAX_MESSAGE) throw new ReplyError(MESSAGE_TOO_LONG)
    }
    const held = ctx.records('utilityCustomers')
    const customers = ids.map((id) => held.get(String(id)))
    if (customers.some((o) => !o)) throw new ReplyError(UNKNOWN_CUSTOMER)
    const today = formatLocalDate(now())
    const box = utilityOutbox(company)
    for (const o of customers) {
      const c = new UtilityCustomer().decode(o!)
      const text = type === 'custom' ? fill(message, c, today) : billingText(c, ctx.business.name)
      box.push({ businessId: ctx.business.id, customerId: c.id, phone: c.phone, type, text })
    }
    return undefined
  }
}
