// The SMS gateway phones: adding and editing them, their connection details,
// the inbox read page by page, and replies. A phone's PIN is kept only as a
// hash and never sent back: every reply carries `pin` "".
import { SFSArray, SFSObject } from '../../../web/foundation/sfs/index'
import { SmsGatewayDevice, SmsMessage, SMS_SENT_BY_PHONE } from '../../../web/payments/records'
import { ReplyError } from '../../messageService'
import { hashSecret } from '../../secrets'
import type { DemoBusiness } from '../../company'
import type { AreaRequest } from '../area'
import { idOf, numberOf, textOf } from '../../requestFields'

export const PHONE_NAME = 'Enter a phone name.'
export const PHONE_PIN = 'PIN must be 4 to 6 digits.'
export const NO_SUCH_PHONE = 'No such phone.'
export const BAD_QUERY = 'Could not load messages'
export const BLANK_REPLY = 'Type a message to send.'

export const GATEWAY_PATH = '/4500/sms-device/ws'
/** The largest page a query gets, whatever it asks for. */
export const MAX_PAGE = 100

// Phone PIN hashes by business and phone id; they never leave this module.
const pinHashes = new WeakMap<DemoBusiness, Map<number, string>>()
function hashesOf(business: DemoBusiness): Map<number, string> {
  let m = pinHashes.get(business)
  if (!m) pinHashes.set(business, (m = new Map()))
  return m
}

/** A phone has a PIN stored (for tests: the value itself stays hidden). */
export const phonePinHash = (business: DemoBusiness, id: number): string | undefined => hashesOf(business).get(id)

function arrayOf(list: SFSObject[]): SFSArray {
  const a = new SFSArray()
  for (const o of list) a.addSFSObject(o)
  return a
}

function details(device: SmsGatewayDevice): SFSObject {
  const o = new SFSObject()
  o.putLong('deviceId', device.id)
  o.putUtfString('name', device.name)
  o.putUtfString('pin', '')
  o.putUtfString('gatewayPath', GATEWAY_PATH)
  return o
}

function phoneOf(ctx: AreaRequest, id: number): SmsGatewayDevice {
  const record = ctx.records('devices').get(String(id))
  if (!record) throw new ReplyError(NO_SUCH_PHONE)
  return new SmsGatewayDevice().decode(record)
}

function checked(req: SFSObject, pinRequired: boolean): { name: string; sim: number; pin: string } {
  const name = textOf(req, 'name').trim()
  const pin = textOf(req, 'pin').trim()
  const sim = idOf(req, 'sim') || 1
  if (name.length < 2 || name.length > 60) throw new ReplyError(PHONE_NAME)
  if ((pinRequired || pin !== '') && !/^[0-9]{4,6}$/.test(pin)) throw new ReplyError(PHONE_PIN)
  return { name, pin, sim: Math.min(4, Math.max(1, Number.isInteger(sim) ? sim : 1)) }
}

export async function createPhone(req: SFSObject, ctx: AreaRequest): Promise<SFSObject> {
  const { name, pin, sim } = checked(req, true)
  const held = ctx.records('devices')
  let id = 0
  for (const k of held.keys()) id = Math.max(id, Number(k) || 0)
  const device = Object.assign(new SmsGatewayDevice(), { id: id + 1, name, sim, simCount: sim })
  hashesOf(ctx.business).set(device.id, await hashSecret(pin))
  ctx.save('devices', [[device.id, device.encode()]])
  return details(device)
}

export async function updatePhone(req: SFSObject, ctx: AreaRequest): Promise<SFSObject> {
  const device = phoneOf(ctx, idOf(req, 'deviceId'))
  const { name, pin, sim } = checked(req, false)
  // An empty PIN keeps the current one.
  if (pin !== '') hashesOf(ctx.business).set(device.id, await hashSecret(pin))
  Object.assign(device, { name, sim })
  ctx.save('devices', [[device.id, device.encode()]])
  return details(device)
}

export function phoneConnection(req: SFSObject, ctx: AreaRequest): SFSObject {
  return details(phoneOf(ctx, idOf(req, 'deviceId')))
}

const messagesOf = (ctx: AreaRequest, deviceId: number): SmsMessage[] =>
  [...ctx.records('smsMessages').values()].map((r) => new SmsMessage().decode(r)).filter((m) => m.deviceId === deviceId)

/** Newest first, by time then id. */
const newestFirst = (a: SmsMessage, b: SmsMessage) => b.timestamp - a.timestamp || b.id - a.id

export function smsQuery(req: SFSObject, ctx: AreaRequest): SFSObject {
  const deviceId = idOf(req, 'deviceId')
  phoneOf(ctx, deviceId)
  const mode = textOf(req, 'mode')
  const query = textOf(req, 'query').trim().toLowerCase()
  const limit = Math.min(MAX_PAGE, Math.max(1, idOf(req, 'limit') || 20))
  const all = messagesOf(ctx, deviceId).sort(newestFirst)
  const o = new SFSObject()
  if (mode === 'threads') {
    const offset = Math.max(0, idOf(req, 'offset'))
    const threads = new Map<string, SFSObject>()
    for (const m of all) {
      let t = threads.get(m.sender)
      if (!t) {
        t = new SFSObject()
        t.putUtfString('address', m.sender)
        t.putUtfString('matchBody', '')
        t.putUtfString('lastBody', m.body)
        t.putLong('matchTimestamp', 0)
        t.putLong('lastTimestamp', m.timestamp)
        t.putInt('unreadCount', 0)
        t.putInt('messageCount', 0)
        threads.set(m.sender, t)
      }
      t.putInt('messageCount', (t.getInt('messageCount') ?? 0) + 1)
      if (m.isRead === 0 && m.subtype !== SMS_SENT_BY_PHONE) t.putInt('unreadCount', (t.getInt('unreadCount') ?? 0) + 1)
      if (query && (t.getLong('matchTimestamp') ?? 0) === 0 && m.body.toLowerCase().includes(query)) {
        t.putUtfString('matchBody', m.body)
        t.putLong('matchTimestamp', m.timestamp)
      }
    }
    const list = [...threads.values()].filter(
      (t) => !query || (t.getLong('matchTimestamp') ?? 0) !== 0 || (t.getUtfString('address') ?? '').toLowerCase().includes(query),
    )
    const page = list.slice(offset, offset + limit)
    o.putSFSArray('threads', arrayOf(page))
    o.putLong('total', list.length)
    o.putBool('hasMore', offset + page.length < list.length)
    o.putLong('nextOffset', offset + page.length)
    return o
  }
  if (mode !== 'messages') throw new ReplyError(BAD_QUERY)
  const address = textOf(req, 'address')
  const beforeTs = idOf(req, 'beforeTs')
  const beforeId = idOf(req, 'beforeId')
  const thread = all.filter((m) => m.sender === address && (!query || m.body.toLowerCase().includes(query)))
  const older = beforeTs > 0 ? thread.filter((m) => m.timestamp < beforeTs || (m.timestamp === beforeTs && m.id < beforeId)) : thread
  const page = older.slice(0, limit)
  const last = page[page.length - 1]
  o.putSFSArray(
    'messages',
    arrayOf(page.map((m) => {
      const x = new SFSObject()
      x.putLong('id', m.id)
      x.putUtfString('body', m.body)
      x.putLong('timestamp', m.timestamp)
      x.putInt('subtype', m.subtype)
      return x
    })),
  )
  o.putLong('total', thread.length)
  o.putBool('hasMore', older.length > page.length)
  o.putLong('nextBeforeTs', last?.timestamp ?? 0)
  o.putLong('nextBeforeId', last?.id ?? 0)
  return o
}

/** Logs an SMS on a phone and pushes it; the next id of the phone's messages. */
export function logSms(save: AreaRequest['save'], held: Map<string, SFSObject>, fields: Partial<SmsMessage> & { deviceId: number }): SmsMessage {
  let id = 0
  for (const r of held.values()) id = Math.max(id, new SmsMessage().decode(r).id)
  const m = Object.assign(new SmsMessage(), { timestamp: Date.now(), subId: 1, isRead: 0 }, fields, { id: id + 1 })
  save('smsMessages', [[`${m.deviceId}-${m.id}`, m.encode()]])
  return m
}

export function smsReply(req: SFSObject, ctx: AreaRequest): void {
  const deviceId = idOf(req, 'deviceId')
  phoneOf(ctx, deviceId)
  const message = textOf(req, 'message').trim()
  const to = textOf(req, 'phoneNumber').trim()
  if (message === '' || to === '') throw new ReplyError(BLANK_REPLY)
  logSms(ctx.save, ctx.records('smsMessages'), { deviceId, sender: to, body: message, subtype: SMS_SENT_BY_PHONE, isRead: 1 })
}
