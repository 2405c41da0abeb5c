// Selling sessions (shifts): the session record, the totals its "details"
// bytes hold by cashier and by claimed payment, and the open session marker.
import { SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBytes, readInt, readLongArray, readText, type WireRecord } from '../../../foundation/records/index'
import {
  detailsFromBytes,
  detailsToBytes,
  putAmountMap,
  putRecordMap,
  readAmountMap,
  readNumber,
  readRecordMap,
  readWhole,
} from './fields'

/** Collection `sessions`. */
export class PosSession implements WireRecord {
  id = 0
  /** Its `StockSheet`. */
  stocksheet = 0
  /** 0 open; any other value closed. */
  status = 0
  started = ''
  stopped = ''
  /** `SessionDetails` in binary form. */
  details: Uint8Array = new Uint8Array(0)

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('stocksheet', this.stocksheet)
    o.putInt('status', this.status)
    o.putUtfString('started', this.started)
    o.putUtfString('stopped', this.stopped)
    o.putByteArray('details', this.details)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.stocksheet = readWhole(o, 'stocksheet')
    this.status = readInt(o, 'status')
    this.started = readText(o, 'started')
    this.stopped = readText(o, 'stopped')
    this.details = readBytes(o, 'details')
    return this
  }
}

/** One cashier's takings in a session. */
export class CashierTotals implements WireRecord {
  id = 0
  total = 0
  paid = 0
  pending = 0
  confirmed = 0
  /** Amount by payment provider id. */
  payments = new Map<number, number>()

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putDouble('total', this.total)
    o.putDouble('paid', this.paid)
    o.putDouble('pending', this.pending)
    o.putDouble('confirmed', this.confirmed)
    putAmountMap(o, 'payments', this.payments)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.total = readNumber(o, 'total')
    this.paid = readNumber(o, 'paid')
    this.pending = readNumber(o, 'pending')
    this.confirmed = readNumber(o, 'confirmed')
    this.payments = readAmountMap(o, 'payments')
    return this
  }
}

/** One staff user's share of a claimed payment. */
export class ClaimUser implements WireRecord {
  uid = 0
  timestamp = 0
  total = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('uid', this.uid)
    o.putLong('timestamp', this.timestamp)
    o.putDouble('total', this.total)
    return o
  }

  decode(o: SFSObject): this {
    this.uid = readWhole(o, 'uid')
    this.timestamp = readWhole(o, 'timestamp')
    this.total = readNumber(o, 'total')
    return this
  }
}

/** A provider's payment claimed against tickets of the session. */
export class SessionClaim implements WireRecord {
  provider = 0
  transaction = 0
  total = 0
  claimed = 0
  /** By staff user id. */
  users = new Map<number, ClaimUser>()

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('provider', this.provider)
    o.putLong('transaction', this.transaction)
    o.putDouble('total', this.total)
    o.putDouble('claimed', this.claimed)
    putRecordMap(o, 'users', this.users)
    return o
  }

  decode(o: SFSObject): this {
    this.provider = readWhole(o, 'provider')
    this.transaction = readWhole(o, 'transaction')
    this.total = readNumber(o, 'total')
    this.claimed = readNumber(o, 'claimed')
    this.users = readRecordMap(o, 'users', () => new ClaimUser())
    return this
  }
}

/** The "details" of a session. */
export class SessionDetails implements WireRecord {
  stocksheet = 0
  total = 0
  paid = 0
  pending = 0
  /** Delivery ids received in the session. */
  deliveries: number[] = []
  /** By staff user id. */
  cashiers = new Map<number, CashierTotals>()
  /** By claim id. */
  claims = new Map<number, SessionClaim>()

  /** Reads a session's details; bytes that cannot be read give empty totals. */
  static fromBytes(bytes: Uint8Array | null | undefined): SessionDetails {
    return detailsFromBytes(bytes, () => new SessionDetails())
  }

  toBytes(): Uint8Array {
    return detailsToBytes(this)
  }

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('stocksheet', this.stocksheet)
    o.putDouble('total', this.total)
    o.putDouble('paid', this.paid)
    o.putDouble('pending', this.pending)
    o.putLongArray('deliveries', this.deliveries)
    putRecordMap(o, 'cashiers', this.cashiers)
    putRecordMap(o, 'claims', this.claims)
    return o
  }

  decode(o: SFSObject): this {
    this.stocksheet = readWhole(o, 'stocksheet')
    this.total = readNumber(o, 'total')
    this.paid = readNumber(o, 'paid')
    this.pending = readNumber(o, 'pending')
    // No page reads the deliveries; they are kept so that a copy loses nothing.
    this.deliveries = readLongArray(o, 'deliveries').map((n) => (Number.isFinite(n) ? Math.trunc(n) || 0 : 0))
    this.cashiers = readRecordMap(o, 'cashiers', () => new CashierTotals())
    this.claims = readRecordMap(o, 'claims', () => new SessionClaim())
    return this
  }
}

/** The single object `activeSession`: the session that is open now. */
export class ActiveSession implements WireRecord {
  session = 0
  stocksheet = 0
  deliveries = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('session', this.session)
    o.putLong('stocksheet', this.stocksheet)
    putTextField(o, 'deliveries', this.deliveries)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.session = readWhole(o, 'session')
    this.stocksheet = readWhole(o, 'stocksheet')
    this.deliveries = readText(o, 'deliveries')
    this.created = readText(o, 'created')
    return this
  }
}
