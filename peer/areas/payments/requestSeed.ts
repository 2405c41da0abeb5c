// What the payment-request pages show in the demo: the supermarket's bank
// paybill that sends STK pushes, an M-Pesa agent and an M-Pesa client, the
// requests entered on them in every status, a third gateway phone that is
// offline, a long conversation and enough correspondents for the inbox to
// page, and the rights to enter requests for the manager and the super user.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { Permission, PermissionGrant, PermissionGrants } from '../../../web/foundation/records/foundation'
import { MpesaSubtype, PaymentMode, PaymentStatus } from '../../../web/payments/enums'
import { PaymentMethodCategory, PaymentProvider, SmsGatewayDevice, SmsMessage, SMS_SENT_BY_PHONE, TempTransaction } from '../../../web/payments/records'
import type { DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'
import { timestampWithoutPin } from './transactions'
import { TILL_PHONE } from './gatewayPhones'

export const BANK_PAYBILL = 4
export const AGENT = 5
export const CLIENT = 6
export const SPARE_PHONE = 3
/** The customer whose conversation with the till phone runs long. */
export const LONG_THREAD = '0722555010'

export const REQUEST_PROVIDERS: Partial<PaymentProvider>[] = [
  { id: BANK_PAYBILL, category: PaymentMethodCategory.METHOD_BANK_PAYBILL, name: 'Equity Paybill', description: 'STK pushes to customers', credit: true, account1: 'DUKA KUU', account2: '247247' },
  { id: AGENT, category: PaymentMethodCategory.METHOD_MPESA_AGENT, name: 'Duka Kuu Agent', description: 'M-Pesa agent float', credit: true, debit: true, device: TILL_PHONE, sim: 2 },
  { id: CLIENT, category: PaymentMethodCategory.METHOD_MPESA_CLIENT, name: 'Office M-Pesa', description: 'Pays suppliers', credit: true, debit: true, device: TILL_PHONE, sim: 2 },
]

export function demoRequests(madeAt: Date, firstId: number): TempTransaction[] {
  const ago = (minutes: number) => formatDateTime(new Date(madeAt.getTime() - minutes * 60_000))
  const r = (t: Partial<TempTransaction>) => Object.assign(new TempTransaction(), { bid: 2, uid: 2, created: ago(30) }, t)
  const list = [
    r({ provider: BANK_PAYBILL, status: PaymentStatus.PAYMENT_PENDING, amount: 1_250, phone: '0722418806' }),
    r({ provider: BANK_PAYBILL, status: PaymentStatus.PAYMENT_PROCESSING, amount: 3_400, phone: '0711605539', processed: ago(28) }),
    r({ provider: BANK_PAYBILL, status: PaymentStatus.PAYMENT_CONFIRMING, amount: 860, phone: '0798331204', processed: ago(27) }),
    r({ provider: BANK_PAYBILL, status: PaymentStatus.PAYMENT_CONFIRMED, amount: 5_100, phone: '0733902118', name: 'ESTHER WANJIKU', processed: ago(25) }),
    r({ provider: BANK_PAYBILL, status: PaymentStatus.PAYMENT_COMPLETED, amount: 720, phone: '0700118843', name: 'BRIAN OMONDI', reference: 'SBK8Q1XW2P', completed: ago(20) }),
    r({ provider: BANK_PAYBILL, status: PaymentStatus.PAYMENT_FAILED, amount: 2_000, phone: '0745093317', name: 'LUCY ATIENO', remarks: 'The customer has insufficient funds.' }),
    r({ provider: BANK_PAYBILL, status: PaymentStatus.PAYMENT_CANCELLED, amount: 430, phone: '0729886105', cancelled: ago(12) }),
    r({ provider: AGENT, status: PaymentStatus.PAYMENT_PROCESSING, mode: PaymentMode.PAYMENT_MODE_CREDIT, amount: 6_000, phone: '0712093381', kid: '30218845' }),
    r({ provider: AGENT, status: PaymentStatus.PAYMENT_FAILED, mode: PaymentMode.PAYMENT_MODE_DEBIT, amount: 3_500, name: 'KEVIN MUTUA', kid: '27715093', reference: 'SBL2K7TR0M', remarks: 'Float too low.' }),
    r({ provider: CLIENT, status: PaymentStatus.PAYMENT_CONFIRMED, mode: PaymentMode.PAYMENT_MODE_DEBIT, subtype: MpesaSubtype.MPESA_PAYBILL, amount: 14_800, paybill: '888880', account: 'INV-2231' }),
    r({ provider: CLIENT, status: PaymentStatus.PAYMENT_PENDING, mode: PaymentMode.PAYMENT_MODE_DEBIT, subtype: MpesaSubtype.MPESA_TILL, amount: 2_300, till: '5544332' }),
  ]
  list.forEach((t, i) => (t.id = firstId + i))
  return list
}

export function spareGatewayPhone(madeAt: Date): SmsGatewayDevice {
  const seen = formatDateTime(new Date(madeAt.getTime() - 3 * 86_400_000))
  return Object.assign(new SmsGatewayDevice(), { id: SPARE_PHONE, sim: 1, uptime: 0, status: 0, simCount: 1, batteryLevel: 12, name: 'Spare phone (store room)', lastSeen: seen })
}

const CHAT = [
  'Habari, mko wazi leo jioni?',
  'Tuko wazi hadi saa nne usiku.',
  'Sawa. Mna unga wa ngano 2kg?',
  'Ndio, tunayo. Karibu.',
  'Nimetuma pesa kwa till. Tafadhali weka oda yangu.',
  'Tumepokea, asante! Oda iko tayari.',
]

/** Threads from many customers to the till phone, and one long conversation with one of them. */
export function inboxMessages(madeAt: Date): SmsMessage[] {
  const out: SmsMessage[] = []
  const start = madeAt.getTime() - 2 * 86_400_000
  // 76 messages, every 30 minutes: several pages of the conversation.
  for (let i = 0; i < 76; i++) {
    const sent = i % 2 === 1
    out.push(Object.assign(new SmsMessage(), {
      deviceId: TILL_PHONE, timestamp: timestampWithoutPin(start + i * 1_800_000), isRead: 1, subtype: sent ? SMS_SENT_BY_PHONE : 1, subId: 1,
      sender: LONG_THREAD, body: `${CHAT[i % CHAT.length]} (${i + 1})`,
    }))
  }
  // 26 customers who wrote once: two pages of threads.
  for (let i = 0; i < 26; i++) {
    out.push(Object.assign(new SmsMessage(), {
      deviceId: TILL_PHONE, timestamp: timestampWithoutPin(start - (i + 1) * 3_600_000), isRead: i < 3 ? 0 : 1, subtype: 1, subId: 1,
      sender: `07113${String(10_000 + i * 37).padStart(5, '0')}`, body: `Customer ${i + 1}: is my order ready?`,
    }))
  }
  return out
}

/** Rights to enter requests on each request method, held by the manager and the super user. */
export function grantRequestRights(company: DemoCompany, paymentsBusiness: number): void {
  const system = company.collectionsOf(0)
  const all = system.get('allPermissions')
  const grants = system.get('allUsersPermissions')
  if (all?.kind !== 'records' || grants?.kind !== 'records') return
  let id = 0
  for (const k of all.records.keys()) id = Math.max(id, Number(k) || 0)
  const added: number[] = []
  for (const p of REQUEST_PROVIDERS) {
    for (const [kind, text] of [['transact', 'Enter transactions on'], ['stk_push', 'Send STK pushes from']]) {
      id++
      const perm = Object.assign(new Permission(), { id, business: paymentsBusiness, name: `payments.${kind}-${p.id}`, description: `${text} ${p.name}`, created: SEED_TIME })
      all.records.set(String(id), perm.encode())
      added.push(id)
    }
  }
  for (const uid of [1, 2]) {
    const record = grants.records.get(String(uid))
    const held = record ? new PermissionGrants().decode(record) : new PermissionGrants()
    for (const pid of added) held.permissions.set(pid, Object.assign(new PermissionGrant(), { uid, pid, granted_by: 1, created: SEED_TIME }))
    grants.records.set(String(uid), held.encode() as SFSObject)
  }
}
