// The payments area's records: transactions and pending requests, the live
// configuration of each payment method, claims on a transaction, and the
// SMS gateway phones with their messages. The method records themselves
// (`PaymentProvider`, `PaymentCategory`) are the foundation's and are
// re-exported here, so other areas import payment records from one module.
import { SFSObject } from '../foundation/sfs/index'
import {
  putRecordMap,
  putTextField,
  readBool,
  readBytes,
  readDouble,
  readInt,
  readLong,
  readRecordMap,
  readText,
  type WireRecord,
} from '../foundation/records/wire'

export * from '../foundation/records/payments'

/**
 * A payment request entered from the client (an STK push, a manual agent or
 * client transaction) with its progress as the service reports it. Also the
 * shape of a recorded transaction, which adds `cumulativeBalance`.
 */
export class TempTransaction implements WireRecord {
  id = 0
  /** `PaymentStatus`. */
  status = 0
  /** `PaymentMode`: 0 money in, 1 money out. */
  mode = 0
  /** `MpesaSubtype` for M-Pesa methods, `BankSubtype` for bank methods. */
  subtype = 0
  /** `Bank`, for bank methods. */
  bank = 0
  /** The service's; carried as received. */
  flags = 0
  /** `PaymentProvider` id. */
  provider = 0
  /** Staff user who entered or owns it. */
  uid = 0
  bid = 0
  /** The service's; carried as received. */
  aid = 0
  /** KES. */
  amount = 0
  created = ''
  processed = ''
  completed = ''
  cancelled = ''
  /** Counterparty name as M-Pesa or the bank reports it. */
  name = ''
  reference = ''
  phone = ''
  /** Counterparty national ID number. */
  kid = ''
  paybill = ''
  till = ''
  account = ''
  /** The service's remark; the error of a failed request. */
  remarks = ''
  /** A `PaymentClaims` object in binary form; empty while nobody has claimed. */
  details: Uint8Array = new Uint8Array(0)

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putInt('status', this.status)
    o.putInt('mode', this.mode)
    o.putInt('subtype', this.subtype)
    o.putInt('bank', this.bank)
    o.putInt('flags', this.flags)
    o.putLong('provider', this.provider)
    o.putLong('uid', this.uid)
    o.putLong('bid', this.bid)
    o.putLong('aid', this.aid)
    o.putDouble('amount', this.amount)
    o.putUtfString('created', this.created)
    o.putUtfString('processed', this.processed)
    o.putUtfString('completed', this.completed)
    o.putUtfString('cancelled', this.cancelled)
    putTextField(o, 'name', this.name)
    putTextField(o, 'reference', this.reference)
    putTextField(o, 'phone', this.phone)
    putTextField(o, 'kid', this.kid)
    putTextField(o, 'paybill', this.paybill)
    putTextField(o, 'till', this.till)
    putTextField(o, 'account', this.account)
    putTextField(o, 'remarks', this.remarks)
    o.putByteArray('details', new Uint8Array(this.details))
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.status = readInt(o, 'status')
    this.mode = readInt(o, 'mode')
    this.subtype = readInt(o, 'subtype')
    this.bank = readInt(o, 'bank')
    this.flags = readInt(o, 'flags')
    this.provider = readLong(o, 'provider')
    this.uid = readLong(o, 'uid')
    this.bid = readLong(o, 'bid')
    this.aid = readLong(o, 'aid')
    this.amount = readDouble(o, 'amount')
    this.created = readText(o, 'created')
    this.processed = readText(o, 'processed')
    this.completed = readText(o, 'completed')
    this.cancelled = readText(o, 'cancelled')
    this.name = readText(o, 'name')
    this.reference = readText(o, 'reference')
    this.phone = readText(o, 'phone')
    this.kid = readText(o, 'kid')
    this.paybill = readText(o, 'paybill')
    this.till = readText(o, 'till')
    this.account = readText(o, 'account')
    this.remarks = readText(o, 'remarks')
    this.details = readBytes(o, 'details')
    return this
  }
}

/** A transaction the service recorded from a gateway phone's SMS or a manual entry. */
export class PaymentTransaction extends TempTransaction {
  /** The service's running balance; the transaction views show their own figure instead. */
  cumulativeBalance = 0

  override encode(): SFSObject {
    const o = super.encode()
    o.putDouble('cumulativeBalance', this.cumulativeBalance)
    return o
  }

  override decode(o: SFSObject): this {
    super.decode(o)
    this.cumulativeBalance = readDouble(o, 'cumulativeBalance')
    return this
  }
}

/**
 * The live configuration of a payment method, keyed by its provider id.
 * `pin` and `pin2` are carried for the service only: no page shows them and
 * nothing logs them.
 */
export class ProviderConfig implements WireRecord {
  id = 0
  pending = 0
  status = 0
  /** SIM slot. */
  sim = 0
  /** The method reports a balance. */
  hasBalance = false
  /** An agent float with a separate working balance. */
  hasWorkingBalance = false
  /** Money in is switched off. */
  disableCredit = false
  /** Money out is switched off. */
  disableDebit = false
  balance = 0
  workingBalance = 0
  pin = ''
  pin2 = ''
  lastSeen = ''
  lastBalanceUpdate = ''
  lastWorkingBalanceUpdate = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('pending', this.pending)
    o.putInt('status', this.status)
    o.putInt('sim', this.sim)
    o.putBool('hasBalance', this.hasBalance)
    o.putBool('hasWorkingBalance', this.hasWorkingBalance)
    o.putBool('disableCredit', this.disableCredit)
    o.putBool('disableDebit', this.disableDebit)
    o.putDouble('balance', this.balance)
    o.putDouble('workingBalance', this.workingBalance)
    putTextField(o, 'pin', this.pin)
    putTextField(o, 'pin2', this.pin2)
    o.putUtfString('lastSeen', this.lastSeen)
    o.putUtfString('lastBalanceUpdate', this.lastBalanceUpdate)
    o.putUtfString('lastWorkingBalanceUpdate', this.lastWorkingBalanceUpdate)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.pending = readLong(o, 'pending')
    this.status = readInt(o, 'status')
    this.sim = readInt(o, 'sim')
    this.hasBalance = readBool(o, 'hasBalance')
    this.hasWorkingBalance = readBool(o, 'hasWorkingBalance')
    this.disableCredit = readBool(o, 'disableCredit')
    this.disableDebit = readBool(o, 'disableDebit')
    this.balance = readDouble(o, 'balance')
    this.workingBalance = readDouble(o, 'workingBalance')
    this.pin = readText(o, 'pin')
    this.pin2 = readText(o, 'pin2')
    this.lastSeen = readText(o, 'lastSeen')
    this.lastBalanceUpdate = readText(o, 'lastBalanceUpdate')
    this.lastWorkingBalanceUpdate = readText(o, 'lastWorkingBalanceUpdate')
    return this
  }
}

/** One user's claim on a transaction. */
export class PaymentClaim implements WireRecord {
  uid = 0
  /** Epoch milliseconds of the claim. */
  timestamp = 0
  /** KES claimed by that user. */
  total = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('uid', this.uid)
    o.putLong('timestamp', this.timestamp)
    o.putDouble('total', this.total)
    return o
  }

  decode(o: SFSObject): this {
    this.uid = readLong(o, 'uid')
    this.timestamp = readLong(o, 'timestamp')
    this.total = readDouble(o, 'total')
    return this
  }
}

/** The claims on a transaction by user id; travels in binary form in the transaction's `details`. */
export class PaymentClaims implements WireRecord {
  claims = new Map<number, PaymentClaim>()

  encode(): SFSObject {
    const o = new SFSObject()
    putRecordMap(o, 'claims', this.claims)
    return o
  }

  /** Keys are user ids in decimal; an entry whose key is not a whole number, or that is not an object, is skipped. */
  decode(o: SFSObject): this {
    this.claims = readRecordMap(o, 'claims', () => new PaymentClaim())
    return this
  }

  toBytes(): Uint8Array {
    return this.encode().toBinary()
  }
}

/** The claims held in a transaction's `details`; none when the bytes are empty or cannot be read. */
export function paymentClaimsOf(details: Uint8Array): PaymentClaims {
  const claims = new PaymentClaims()
  if (details.length === 0) return claims
  try {
    return claims.decode(SFSObject.newFromBinaryData(details))
  } catch {
    return new PaymentClaims()
  }
}

/** An SMS gateway phone that reports payment messages. */
export class SmsGatewayDevice implements WireRecord {
  id = 0
  sim = 0
  /** Seconds. */
  uptime = 0
  /** 1 online. */
  status = 0
  simCount = 0
  /** Percent. */
  batteryLevel = 0
  name = ''
  lastSeen = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putInt('sim', this.sim)
    o.putLong('uptime', this.uptime)
    o.putInt('status', this.status)
    o.putInt('simCount', this.simCount)
    o.putInt('batteryLevel', this.batteryLevel)
    putTextField(o, 'name', this.name)
    o.putUtfString('lastSeen', this.lastSeen)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.sim = readInt(o, 'sim')
    this.uptime = readLong(o, 'uptime')
    this.status = readInt(o, 'status')
    this.simCount = readInt(o, 'simCount')
    this.batteryLevel = readInt(o, 'batteryLevel')
    this.name = readText(o, 'name')
    this.lastSeen = readText(o, 'lastSeen')
    return this
  }
}

/** `SmsMessage.subtype` of a message the phone sent; anything else was received. */
export const SMS_SENT_BY_PHONE = 2

/** An SMS a gateway phone received or sent. */
export class SmsMessage implements WireRecord {
  id = 0
  deviceId = 0
  /** Epoch milliseconds. */
  timestamp = 0
  isRead = 0
  status = 0
  subtype = 0
  subId = 0
  /** The other party's address. */
  sender = ''
  body = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('deviceId', this.deviceId)
    o.putLong('timestamp', this.timestamp)
    o.putInt('isRead', this.isRead)
    o.putInt('status', this.status)
    o.putInt('subtype', this.subtype)
    o.putInt('subId', this.subId)
    putTextField(o, 'sender', this.sender)
    putTextField(o, 'body', this.body)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.deviceId = readLong(o, 'deviceId')
    this.timestamp = readLong(o, 'timestamp')
    this.isRead = readInt(o, 'isRead')
    this.status = readInt(o, 'status')
    this.subtype = readInt(o, 'subtype')
    this.subId = readInt(o, 'subId')
    this.sender = readText(o, 'sender')
    this.body = readText(o, 'body')
    return this
  }
}
