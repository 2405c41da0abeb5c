// Test hooks: what a gateway phone would report, pushed as the service
// pushes it. A payment arrives completed on a method; an SMS arrives on a
// phone from an address.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { MpesaSubtype, PaymentStatus } from '../../../web/payments/enums'
import { PaymentTransaction, type SmsMessage } from '../../../web/payments/records'
import { syncChange } from '../../businessSync'
import { upsertUpdate } from '../../wire'
import type { AreaHost } from '../area'
import { logSms } from './phones'

const PAYMENTS = 1

function keep(peer: AreaHost, name: string, key: string, record: SFSObject): void {
  const col = peer.company.collectionsOf(PAYMENTS).get(name)
  if (col?.kind !== 'records') throw new Error(`the payments business has no ${name}`)
  const records = new Map([[key, record]])
  syncChange(peer.company, peer.sessions, PAYMENTS, [upsertUpdate(PAYMENTS, name, { kind: 'records', records })], () => col.records.set(key, record))
}

/** A completed payment on `provider`, processed at `at`; the new transaction. */
export function pushPayment(peer: AreaHost, provider: number, fields: Partial<PaymentTransaction> = {}, at: Date = new Date()): PaymentTransaction {
  const col = peer.company.collectionsOf(PAYMENTS).get('transactions')
  let id = 0
  for (const k of col?.kind === 'records' ? col.records.keys() : []) id = Math.max(id, Number(k) || 0)
  for (const k of peer.company.historyOf(PAYMENTS, 'transactions').keys()) id = Math.max(id, Number(k) || 0)
  const when = formatDateTime(at)
  const t = Object.assign(new PaymentTransaction(), {
    id: id + 1, provider, status: PaymentStatus.PAYMENT_COMPLETED, subtype: MpesaSubtype.MPESA_TILL, bid: 2,
    amount: 500, name: 'NEW CUSTOMER', phone: '0711000222', reference: 'SNEW000001', created: when, processed: when, completed: when,
  }, fields)
  keep(peer, 'transactions', String(t.id), t.encode())
  return t
}

/** An SMS received by phone `deviceId` from `sender`; the new message. */
export function pushSms(peer: AreaHost, deviceId: number, sender: string, body: string): SmsMessage {
  const col = peer.company.collectionsOf(PAYMENTS).get('smsMessages')
  if (col?.kind !== 'records') throw new Error('the payments business has no smsMessages')
  return logSms((_, entries) => {
    for (const [key, record] of entries) keep(peer, 'smsMessages', String(key), record)
  }, col.records, { deviceId, sender, body, subtype: 1 })
}
