// The phone and inbox requests of the payments business, as promises: a
// refusal becomes an Error with the service's text ("" when it gave none).
import { SFSArray, SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import type { InboxQuery, MessagesReply, ThreadsReply } from './inbox'
import { sendRequest } from '../../foundation/business/requestOutcome'

type Requester = Pick<BusinessStore, 'GLOBAL_REQUEST'>

export function request(store: Requester, code: number, body: SFSObject): Promise<SFSObject> {
  return new Promise((resolve, reject) => {
    sendRequest(store, code, body, resolve, (error) => reject(new Error(error)))
  })
}

export interface Connection {
  deviceId: number
  name: string
  pin: string
  gatewayPath: string
}

const connectionOf = (o: SFSObject): Connection => ({
  deviceId: o.getLong('deviceId') ?? 0,
  name: o.getUtfString('name') ?? '',
  pin: o.getUtfString('pin') ?? '',
  gatewayPath: o.getUtfString('gatewayPath') ?? '',
})

export async function savePhone(store: Requester, id: number, name: string, sim: number, pin: string): Promise<Connection> {
  const o = new SFSObject()
  o.putUtfString('name', name)
  o.putInt('sim', sim)
  o.putUtfString('pin', pin)
  if (id !== 0) o.putLong('deviceId', id)
  return connectionOf(await request(store, id === 0 ? MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_CREATE : MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_UPDATE, o))
}

export async function phoneConnection(store: Requester, id: number): Promise<Connection> {
  const o = new SFSObject()
  o.putLong('deviceId', id)
  return connectionOf(await request(store, MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_CONNECTION, o))
}

const objects = (a: SFSArray | null): SFSObject[] => {
  const out: SFSObject[] = []
  for (let i = 0; i < (a?.size() ?? 0); i++) {
    const o = a!.getSFSObject(i)
    if (o) out.push(o)
  }
  return out
}

export async function inboxQuery(store: Requester, deviceId: number, q: InboxQuery): Promise<ThreadsReply | MessagesReply> {
  const o = new SFSObject()
  o.putLong('deviceId', deviceId)
  o.putUtfString('mode', q.mode)
  o.putUtfString('address', q.address)
  o.putUtfString('query', q.query)
  o.putLong('beforeTs', q.beforeTs)
  o.putLong('beforeId', q.beforeId)
  o.putInt('offset', q.offset)
  o.putInt('limit', q.limit)
  const r = await request(store, MessageCode.MESSAGE_ADMIN_PAYMENTS_SMS_QUERY, o)
  const n = (x: SFSObject, k: string) => Number(x.getEntry(k)?.v ?? 0) || 0
  const s = (x: SFSObject, k: string) => String(x.getEntry(k)?.v ?? '')
  if (q.mode === 'threads') {
    return {
      threads: objects(r.getSFSArray('threads')).map((t) => ({
        address: s(t, 'address'), matchBody: s(t, 'matchBody'), lastBody: s(t, 'lastBody'), matchTimestamp: n(t, 'matchTimestamp'),
        lastTimestamp: n(t, 'lastTimestamp'), unreadCount: n(t, 'unreadCount'), messageCount: n(t, 'messageCount'),
      })),
      total: n(r, 'total'), hasMore: r.getBool('hasMore') ?? false, nextOffset: n(r, 'nextOffset'),
    }
  }
  return {
    messages: objects(r.getSFSArray('messages')).map((m) => ({ id: n(m, 'id'), body: s(m, 'body'), timestamp: n(m, 'timestamp'), subtype: n(m, 'subtype') })),
    total: n(r, 'total'), hasMore: r.getBool('hasMore') ?? false, nextBeforeTs: n(r, 'nextBeforeTs'), nextBeforeId: n(r, 'nextBeforeId'),
  }
}

export async function replySms(store: Requester, deviceId: number, phoneNumber: string, message: string): Promise<void> {
  const o = new SFSObject()
  o.putLong('deviceId', deviceId)
  o.putUtfString('phoneNumber', phoneNumber)
  o.putUtfString('message', message.trim())
  await request(store, MessageCode.MESSAGE_ADMIN_PAYMENT_SMS_REPLY, o)
}
