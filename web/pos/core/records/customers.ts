// Customers, their deposits, and goods kept for them after a sale.
import { SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBool, readInt, readText, type WireRecord } from '../../../foundation/records/index'
import { readNumber, readWhole } from './fields'

/** Collection `customers`. Id 1 is the walk-in (cash) customer of every business. */
export class PosCustomer implements WireRecord {
  id = 0
  did = 0
  attributes = 0
  deleted = false
  name = ''
  address = ''
  email = ''
  phone = ''
  smsDisabled = false
  payments = ''
  balance = 0
  debt = 0
  credit = 0
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('did', this.did)
    o.putInt('attributes', this.attributes)
    o.putBool('deleted', this.deleted)
    putTextField(o, 'name', this.name)
    putTextField(o, 'address', this.address)
    putTextField(o, 'email', this.email)
    putTextField(o, 'phone', this.phone)
    o.putBool('smsDisabled', this.smsDisabled)
    putTextField(o, 'payments', this.payments)
    o.putDouble('balance', this.balance)
    o.putDouble('debt', this.debt)
    o.putDouble('credit', this.credit)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.did = readWhole(o, 'did')
    this.attributes = readInt(o, 'attributes')
    this.deleted = readBool(o, 'deleted')
    this.name = readText(o, 'name')
    this.address = readText(o, 'address')
    this.email = readText(o, 'email')
    this.phone = readText(o, 'phone')
    this.smsDisabled = readBool(o, 'smsDisabled')
    this.payments = readText(o, 'payments')
    this.balance = readNumber(o, 'balance')
    this.debt = readNumber(o, 'debt')
    this.credit = readNumber(o, 'credit')
    this.created = readText(o, 'created')
    return this
  }
}

/** Collection `customerDeposits`; deleted softly. */
export class CustomerDeposit implements WireRecord {
  id = 0
  uid = 0
  cid = 0
  /** Payment provider id. */
  method = 0
  amount = 0
  deleted = false
  notes = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('uid', this.uid)
    o.putLong('cid', this.cid)
    o.putLong('method', this.method)
    o.putDouble('amount', this.amount)
    o.putBool('deleted', this.deleted)
    putTextField(o, 'notes', this.notes)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.uid = readWhole(o, 'uid')
    this.cid = readWhole(o, 'cid')
    this.method = readWhole(o, 'method')
    this.amount = readNumber(o, 'amount')
    this.deleted = readBool(o, 'deleted')
    this.notes = readText(o, 'notes')
    this.created = readText(o, 'created')
    return this
  }
}

/** Collection `customerHolds`: goods paid for on a ticket and kept for the customer. */
export class CustomerHold implements WireRecord {
  id = 0
  cid = 0
  /** Ticket the goods were paid on. */
  ticket = 0
  session = 0
  product = 0
  /** Quantity kept. */
  quantity = 0
  /** Quantity not yet collected. */
  remaining = 0
  /** Unit price. */
  unit = 0
  /** Unit key. */
  unittype = ''
  /** 0 open, 1 collected, 2 voided. */
  status = 0
  note = ''
  /** Staff user who created it, and that user's name. */
  uid = 0
  username = ''
  created = ''
  updated = ''
  updatedBy = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('cid', this.cid)
    o.putLong('ticket', this.ticket)
    o.putLong('session', this.session)
    o.putLong('product', this.product)
    o.putDouble('quantity', this.quantity)
    o.putDouble('remaining', this.remaining)
    o.putDouble('unit', this.unit)
    o.putUtfString('unittype', this.unittype)
    o.putInt('status', this.status)
    o.putUtfString('note', this.note)
    o.putLong('uid', this.uid)
    o.putUtfString('username', this.username)
    o.putUtfString('created', this.created)
    o.putUtfString('updated', this.updated)
    o.putLong('updatedBy', this.updatedBy)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.cid = readWhole(o, 'cid')
    this.ticket = readWhole(o, 'ticket')
    this.session = readWhole(o, 'session')
    this.product = readWhole(o, 'product')
    this.quantity = readNumber(o, 'quantity')
    this.remaining = readNumber(o, 'remaining')
    this.unit = readNumber(o, 'unit')
    this.unittype = readText(o, 'unittype')
    this.status = readInt(o, 'status')
    this.note = readText(o, 'note')
    this.uid = readWhole(o, 'uid')
    this.username = readText(o, 'username')
    this.created = readText(o, 'created')
    this.updated = readText(o, 'updated')
    this.updatedBy = readWhole(o, 'updatedBy')
    return this
  }
}

/** Collection `customerHoldMovements`. */
export class HoldMovement implements WireRecord {
  id = 0
  hold = 0
  /** "open" kept for the customer, "release" collected, "void" voided. */
  action = ''
  /** Positive for goods kept. */
  quantity = 0
  session = 0
  ticket = 0
  uid = 0
  username = ''
  created = ''
  note = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('hold', this.hold)
    o.putUtfString('action', this.action)
    o.putDouble('quantity', this.quantity)
    o.putLong('session', this.session)
    o.putLong('ticket', this.ticket)
    o.putLong('uid', this.uid)
    o.putUtfString('username', this.username)
    o.putUtfString('created', this.created)
    o.putUtfString('note', this.note)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.hold = readWhole(o, 'hold')
    this.action = readText(o, 'action')
    this.quantity = readNumber(o, 'quantity')
    this.session = readWhole(o, 'session')
    this.ticket = readWhole(o, 'ticket')
    this.uid = readWhole(o, 'uid')
    this.username = readText(o, 'username')
    this.created = readText(o, 'created')
    this.note = readText(o, 'note')
    return this
  }
}
