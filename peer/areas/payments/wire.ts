// The payments business's records that the client does not have classes for
// yet, written field by field in the client's wire order and types. The
// configuration's `pin` and `pin2` belong to the service: they always go out
// empty, whatever the stand-in holds.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { putTextField } from '../../../web/foundation/records/wire'

export const PaymentStatus = {
  PAYMENT_PENDING: 0,
  PAYMENT_PROCESSING: 2,
  PAYMENT_CONFIRMING: 3,
  PAYMENT_CONFIRMED: 4,
  PAYMENT_FAILED: 98,
  PAYMENT_CANCELLED: 99,
  PAYMENT_COMPLETED: 100,
} as const

export const PaymentMode = { PAYMENT_MODE_CREDIT: 0, PAYMENT_MODE_DEBIT: 1 } as const

export const MpesaSubtype = { MPESA_SEND_MONEY: 0, MPESA_PAYBILL: 1, MPESA_TILL: 2, MPESA_POCHI: 3 } as const

export interface ProviderConfig {
  id: number
  pending: number
  status: number
  sim: number
  hasBalance: boolean
  hasWorkingBalance: boolean
  disableCredit: boolean
  disableDebit: boolean
  balance: number
  workingBalance: number
  lastSeen: string
  lastBalanceUpdate: string
  lastWorkingBalanceUpdate: string
}

export function providerConfigSfs(c: ProviderConfig): SFSObject {
  const o = new SFSObject()
  o.putLong('id', c.id)
  o.putLong('pending', c.pending)
  o.putInt('status', c.status)
  o.putInt('sim', c.sim)
  o.putBool('hasBalance', c.hasBalance)
  o.putBool('hasWorkingBalance', c.hasWorkingBalance)
  o.putBool('disableCredit', c.disableCredit)
  o.putBool('disableDebit', c.disableDebit)
  o.putDouble('balance', c.balance)
  o.putDouble('workingBalance', c.workingBalance)
  o.putUtfString('pin', '')
  o.putUtfString('pin2', '')
  o.putUtfString('lastSeen', c.lastSeen)
  o.putUtfString('lastBalanceUpdate', c.lastBalanceUpdate)
  o.putUtfString('lastWorkingBalanceUpdate', c.lastWorkingBalanceUpdate)
  return o
}

export interface PaymentTransaction {
  id: number
  status: number
  mode: number
  subtype: number
  bank: number
  flags: number
  provider: number
  uid: number
  bid: number
  aid: number
  amount: number
  created: string
  processed: string
  completed: string
  cancelled: string
  name: string
  reference: string
  phone: string
  kid: string
  paybill: string
  till: string
  account: string
  remarks: string
  cumulativeBalance: number
}

export function paymentTransactionSfs(t: PaymentTransaction): SFSObject {
  const o = new SFSObject()
  o.putLong('id', t.id)
  o.putInt('status', t.status)
  o.putInt('mode', t.mode)
  o.putInt('subtype', t.subtype)
  o.putInt('bank', t.bank)
  o.putInt('flags', t.flags)
  o.putLong('provider', t.provider)
  o.putLong('uid', t.uid)
  o.putLong('bid', t.bid)
  o.putLong('aid', t.aid)
  o.putDouble('amount', t.amount)
  o.putUtfString('created', t.created)
  o.putUtfString('processed', t.processed)
  o.putUtfString('completed', t.completed)
  o.putUtfString('cancelled', t.cancelled)
  for (const key of ['name', 'reference', 'phone', 'kid', 'paybill', 'till', 'account', 'remarks'] as const) putTextField(o, key, t[key])
  // Nobody has claimed a seeded payment: no claims object.
  o.putByteArray('details', new Uint8Array(0))
  o.putDouble('cumulativeBalance', t.cumulativeBalance)
  return o
}

/** The date a transaction is listed under: its completion once completed, else its creation. */
export function effectiveDate(record: SFSObject): string {
  const completed = record.getInt('status') === PaymentStatus.PAYMENT_COMPLETED
  return (completed ? record.getUtfString('completed') : record.getUtfString('created')) ?? ''
}
