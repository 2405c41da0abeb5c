// One message to chosen tenants (202), with the placeholders filled per
// tenant into an outbox tests read; and the rule of generic edits of the
// business's SMS templates.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatLocalDate } from '../../../web/foundation/format/date'
import { formatMoney } from '../../../web/foundation/format/number'
import { SmsTemplate } from '../../../web/foundation/records/foundation'
import { RentalTenant } from '../../../web/rentals/records'
import type { DemoCompany } from '../../company'
import type { CollectionRule, RecordChange } from '../../collectionRules'
import { ReplyError } from '../../messageService'
import { SMS_TEMPLATE_MESSAGE_MAX, SMS_TEMPLATE_NAME_MAX } from '../../limits'
import type { AreaRequest } from '../area'

export const NO_RECIPIENTS = 'Choose at least one tenant.'
export const REPEATED_RECIPIENT = 'A tenant is chosen more than once.'
export const UNKNOWN_TENANT = 'A chosen tenant is not one of this business.'
export const MESSAGE_REQUIRED = 'Enter a message.'
export const MESSAGE_TOO_LONG = 'The message is longer than 720 characters.'
export const TEMPLATE_NAME_REQUIRED = 'Enter the template name.'
export const TEMPLATE_NAME_TOO_LONG = 'The template name is longer than 80 characters.'
export const TEMPLATE_MESSAGE_REQUIRED = 'Enter the template message.'
export const TEMPLATE_MESSAGE_TOO_LONG = 'The template message is longer than 720 characters.'

export const MAX_MESSAGE = 720

export interface BulkSms {
  businessId: number
  tenantId: number
  phone: string
  text: string
}

const outboxes = new WeakMap<DemoCompany, BulkSms[]>()

/** The messages to chosen tenants the stand-in "sent" for a company, oldest first. */
export function bulkSmsOutbox(company: DemoCompany): BulkSms[] {
  let box = outboxes.get(company)
  if (!box) outboxes.set(company, (box = []))
  return box
}

/** Counts characters as a person does (a surrogate pair is one). */
const length = (text: string) => [...text].length

export function fillPlaceholders(message: string, t: RentalTenant, today: string): string {
  const values: Record<string, string> = {
    name: t.name,
    phone: t.username,
    balance: formatMoney(t.balance),
    unit: t.address,
    building: t.building,
    date: today,
  }
  return message.replace(/\{(name|phone|balance|unit|building|date)\}/g, (_, k: string) => values[k])
}

export function bulkSmsHandler(company: DemoCompany, now: () => Date = () => new Date()) {
  return (req: SFSObject, ctx: AreaRequest): undefined => {
    const ids = req.getLongArray('users') ?? []
    const message = (req.getUtfString('message') ?? req.getText('message') ?? '').trim()
    if (ids.length === 0) throw new ReplyError(NO_RECIPIENTS)
    if (new Set(ids).size !== ids.length) throw new ReplyError(REPEATED_RECIPIENT)
    if (message === '') throw new ReplyError(MESSAGE_REQUIRED)
    if (length(message) > MAX_MESSAGE) throw new ReplyError(MESSAGE_TOO_LONG)
    const held = ctx.records('tenants')
    const tenants = ids.map((id) => held.get(String(id)))
    // All or nothing: one stranger in the list sends to nobody.
    if (tenants.some((o) => !o)) throw new ReplyError(UNKNOWN_TENANT)
    const today = formatLocalDate(now())
    const box = bulkSmsOutbox(company)
    for (const o of tenants) {
      const t = new RentalTenant().decode(o!)
      box.push({ businessId: ctx.business.id, tenantId: t.id, phone: t.username, text: fillPlaceholders(message, t, today) })
    }
    return undefined
  }
}

function checkTemplate(change: RecordChange): void {
  if (!change.item) return
  const t = new SmsTemplate().decode(change.item)
  if (t.name.trim() === '') throw new ReplyError(TEMPLATE_NAME_REQUIRED)
  if (length(t.name) > SMS_TEMPLATE_NAME_MAX) throw new ReplyError(TEMPLATE_NAME_TOO_LONG)
  if (t.message.trim() === '') throw new ReplyError(TEMPLATE_MESSAGE_REQUIRED)
  if (length(t.message) > SMS_TEMPLATE_MESSAGE_MAX) throw new ReplyError(TEMPLATE_MESSAGE_TOO_LONG)
}

export const SMS_RULES: Record<string, CollectionRule> = {
  smsTemplates: { crud: true, check: checkTemplate },
}
