// Tickets (sales, invoices and quotes) and what their "details" bytes hold:
// the items sold, with their post-sale adjustments, and the payments taken.
import { SFSArray, SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBytes, readInt, readText, type WireRecord } from '../../../foundation/records/index'
import {
  detailsFromBytes,
  detailsToBytes,
  hasValue,
  putAmountMap,
  putRecordMap,
  readAmountMap,
  readNumber,
  readRecordsById,
  readWhole,
} from './fields'

/** "+" goods added to a sold ticket, "-" goods returned or taken off. */
export type AdjustmentType = '+' | '-'

export const isAdjustmentType = (t: unknown): t is AdjustmentType => t === '+' || t === '-'

/** One change to a sold item's quantity. */
export interface TicketAdjustment {
  type: AdjustmentType
  /** In the product's base unit. */
  quantity: number
  /** ISO time of the change; unset on an entry that never had one. */
  at?: string
  /** Staff user id; unset when unknown. */
  by?: number
  /**
   * Made on this client and not yet saved. Only pending entries may be taken
   * back; the mark never travels, so everything read from the service is
   * frozen.
   */
  _pending?: boolean
}

function encodeAdjustment(a: TicketAdjustment): SFSObject {
  const o = new SFSObject()
  o.putUtfString('type', a.type)
  o.putDouble('quantity', a.quantity)
  if (a.at) o.putUtfString('at', a.at)
  if (a.by) o.putLong('by', a.by)
  return o
}

function decodeAdjustment(o: SFSObject): TicketAdjustment | null {
  const type = o.getUtfString('type')
  if (!isAdjustmentType(type)) return null
  const a: TicketAdjustment = { type, quantity: readNumber(o, 'quantity') }
  const at = readText(o, 'at')
  if (at !== '') a.at = at
  const by = readWhole(o, 'by')
  if (by !== 0) a.by = by
  return a
}

export class TicketItem implements WireRecord {
  /** Product id. */
  id = 0
  /** Current quantity, in the product's base unit. */
  quantity = 0
  /** Quantity before post-sale adjustments; unset on items that never had one. */
  baseQuantity: number | undefined = undefined
  adjustments: TicketAdjustment[] = []
  /** Unit price when the item was put on the ticket (0 when the cashier sold it). */
  orig = 0
  /** Unit price per base unit. */
  unit = 0
  /** Unit key the line is shown in. */
  unittype = 'pcs'
  /** Line total = quantity × unit. */
  total = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putDouble('quantity', this.quantity)
    if (typeof this.baseQuantity === 'number' && Number.isFinite(this.baseQuantity)) o.putDouble('baseQuantity', this.baseQuantity)
    if (this.adjustments.length > 0) {
      const a = new SFSArray()
      for (const adj of this.adjustments) a.addSFSObject(encodeAdjustment(adj))
      o.putSFSArray('adjustments', a)
    }
    o.putDouble('orig', this.orig)
    o.putDouble('unit', this.unit)
    putTextField(o, 'unittype', this.unittype)
    o.putDouble('total', this.total)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.quantity = readNumber(o, 'quantity')
    this.baseQuantity = hasValue(o, 'baseQuantity') ? readNumber(o, 'baseQuantity') : undefined
    this.adjustments = []
    const list = o.getSFSArray('adjustments')
    if (list) {
      for (let i = 0; i < list.size(); i++) {
        const e = list.getSFSObject(i)
        const a = e && decodeAdjustment(e)
        if (a) this.adjustments.push(a)
      }
    }
    this.orig = readNumber(o, 'orig')
    this.unit = readNumber(o, 'unit')
    this.unittype = readText(o, 'unittype')
    this.total = readNumber(o, 'total')
    return this
  }
}

/** The "details" of a ticket or quote: items by product id, amounts paid by payment provider id. */
export class TicketDetails implements WireRecord {
  items = new Map<number, TicketItem>()
  /** A quote's payments are empty. */
  payments = new Map<number, number>()

  /** Reads a ticket's details; bytes that cannot be read give no items and no payments. */
  static fromBytes(bytes: Uint8Array | null | undefined): TicketDetails {
    return detailsFromBytes(bytes, () => new TicketDetails())
  }

  toBytes(): Uint8Array {
    return detailsToBytes(this)
  }

  encode(): SFSObject {
    const o = new SFSObject()
    putRecordMap(o, 'items', this.items)
    putAmountMap(o, 'payments', this.payments)
    return o
  }

  decode(o: SFSObject): this {
    this.items = readRecordsById(o, 'items', () => new TicketItem())
    this.payments = readAmountMap(o, 'payments')
    return this
  }
}

/** A sale, invoice or quote (collections `tickets` and `invoices`). */
export class PosTicket implements WireRecord {
  /** Ticket number; 0 when created by the client. */
  id = 0
  /** `PosCustomer` id; 1 is the walk-in customer, so 1 or less means none registered. */
  cid = 0
  /** Staff user who sold. */
  uid = 0
  /** `PosSession` id. */
  session = 0
  /** 0 not fully paid, 1 paid. */
  status = 0
  attributes = 0
  /** A second table label of ticket lists; the client never sets it. */
  name = ''
  /** Table number or name typed at the till. */
  address = ''
  /** Amount due = items − discount + tax. */
  total = 0
  discount = 0
  tax = 0
  created = ''
  /** `TicketDetails` in binary form, kept byte for byte. */
  details: Uint8Array = new Uint8Array(0)

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('cid', this.cid)
    o.putLong('uid', this.uid)
    o.putLong('session', this.session)
    o.putInt('status', this.status)
    o.putInt('attributes', this.attributes)
    putTextField(o, 'name', this.name)
    putTextField(o, 'address', this.address)
    o.putDouble('total', this.total)
    o.putDouble('discount', this.discount)
    o.putDouble('tax', this.tax)
    o.putUtfString('created', this.created)
    o.putByteArray('details', this.details)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.cid = readWhole(o, 'cid')
    this.uid = readWhole(o, 'uid')
    this.session = readWhole(o, 'session')
    this.status = readInt(o, 'status')
    this.attributes = readInt(o, 'attributes')
    this.name = readText(o, 'name')
    this.address = readText(o, 'address')
    this.total = readNumber(o, 'total')
    this.discount = readNumber(o, 'discount')
    this.tax = readNumber(o, 'tax')
    this.created = readText(o, 'created')
    this.details = readBytes(o, 'details')
    return this
  }
}
