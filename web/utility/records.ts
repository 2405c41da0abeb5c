// The water utility's records: its metered customers with the balance the
// service keeps, the meter readings (each shown as an invoice) and the
// payments recorded against customers. SMS templates are the foundation's
// and are re-exported, so other areas import utility records from one module.
import { SFSObject } from '../foundation/sfs/index'
import { putTextField, readBool, readDouble, readLong, readText, type WireRecord } from '../foundation/records/wire'

export { SmsTemplate } from '../foundation/records/index'

/** A metered customer of the utility. */
export class UtilityCustomer implements WireRecord {
  id = 0
  name = ''
  /** Account number, or the meter number. */
  account = ''
  address = ''
  phone = ''
  /** Kept by the service: below −0.001 the customer owes, above 0.001 is credit. Never edited here. */
  balance = 0
  /** What the customer owed before joining, carried over from a previous system. */
  debt = 0
  /** The meter reading the first invoice starts from. */
  opening = 0
  /** Default price per unit for new invoices. */
  rate = 0
  /** Receiving service ("Active"). */
  enabled = false
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    putTextField(o, 'account', this.account)
    putTextField(o, 'address', this.address)
    putTextField(o, 'phone', this.phone)
    o.putDouble('balance', this.balance)
    o.putDouble('debt', this.debt)
    o.putDouble('opening', this.opening)
    o.putDouble('rate', this.rate)
    o.putBool('enabled', this.enabled)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.name = readText(o, 'name')
    this.account = readText(o, 'account')
    this.address = readText(o, 'address')
    this.phone = readText(o, 'phone')
    this.balance = readDouble(o, 'balance')
    this.debt = readDouble(o, 'debt')
    this.opening = readDouble(o, 'opening')
    this.rate = readDouble(o, 'rate')
    this.enabled = readBool(o, 'enabled')
    this.created = readText(o, 'created')
    return this
  }
}

/** A meter reading; each one is billed as invoice "INV-" + id. */
export class UtilityReading implements WireRecord {
  id = 0
  /** Customer id. */
  cid = 0
  prev = 0
  reading = 0
  units = 0
  rate = 0
  /** units × rate. */
  amount = 0
  /** Stored upload path of the meter photo. */
  photo = ''
  notes = ''
  /** Reading date, "YYYY-MM-DD 00:00:00". */
  rdate = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('cid', this.cid)
    o.putLong('prev', this.prev)
    o.putLong('reading', this.reading)
    o.putLong('units', this.units)
    o.putDouble('rate', this.rate)
    o.putDouble('amount', this.amount)
    putTextField(o, 'photo', this.photo)
    putTextField(o, 'notes', this.notes)
    o.putUtfString('rdate', this.rdate)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.cid = readLong(o, 'cid')
    this.prev = readLong(o, 'prev')
    this.reading = readLong(o, 'reading')
    this.units = readLong(o, 'units')
    this.rate = readDouble(o, 'rate')
    this.amount = readDouble(o, 'amount')
    this.photo = readText(o, 'photo')
    this.notes = readText(o, 'notes')
    this.rdate = readText(o, 'rdate')
    this.created = readText(o, 'created')
    return this
  }
}

/** A payment recorded against a customer; deleted ones stay listed and can be restored. */
export class UtilityCustomerPayment implements WireRecord {
  id = 0
  cid = 0
  amount = 0
  /** `PaymentProvider` id of the payments business. */
  method = 0
  notes = ''
  /** A transaction code, or a generated reference beginning "PAY-". */
  reference = ''
  deleted = false
  completed = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('cid', this.cid)
    o.putDouble('amount', this.amount)
    o.putLong('method', this.method)
    putTextField(o, 'notes', this.notes)
    putTextField(o, 'reference', this.reference)
    o.putBool('deleted', this.deleted)
    o.putUtfString('completed', this.completed)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.cid = readLong(o, 'cid')
    this.amount = readDouble(o, 'amount')
    this.method = readLong(o, 'method')
    this.notes = readText(o, 'notes')
    this.reference = readText(o, 'reference')
    this.deleted = readBool(o, 'deleted')
    this.completed = readText(o, 'completed')
    this.created = readText(o, 'created')
    return this
  }
}
