// The car wash's records: each wash as the attendant recorded it, the price
// list and the washers.
import { SFSObject } from '../../foundation/sfs/index'
import { putTextField, readBool, readDouble, readLong, readText, type WireRecord } from '../../foundation/records/wire'

export class WashEntry implements WireRecord {
  id = 0
  /** Carried as received; 0 from this client. */
  category = 0
  /** The `Washer` id. */
  washer = 0
  customer = 1
  /** Sum of the chosen services' prices, KES. */
  payable_amount = 0
  paid_amount = 0
  is_paid = false
  /** The plate or tag of what was washed. */
  name = ''
  /** Chosen `WashService` ids joined with ",". */
  services = ''
  /** "/uploads/<business id>/<file name>". */
  photo = ''
  /** Set by the service. */
  washtime = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('category', this.category)
    o.putLong('washer', this.washer)
    o.putLong('customer', this.customer)
    o.putDouble('payable_amount', this.payable_amount)
    o.putDouble('paid_amount', this.paid_amount)
    o.putBool('is_paid', this.is_paid)
    putTextField(o, 'name', this.name)
    putTextField(o, 'services', this.services)
    putTextField(o, 'photo', this.photo)
    o.putUtfString('washtime', this.washtime)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.category = readLong(o, 'category')
    this.washer = readLong(o, 'washer')
    this.customer = o.getLong('customer') ?? 1
    this.payable_amount = readDouble(o, 'payable_amount')
    this.paid_amount = readDouble(o, 'paid_amount')
    this.is_paid = readBool(o, 'is_paid')
    this.name = readText(o, 'name')
    this.services = readText(o, 'services')
    this.photo = readText(o, 'photo')
    this.washtime = readText(o, 'washtime')
    this.created = readText(o, 'created')
    return this
  }
}

export class WashService implements WireRecord {
  id = 0
  /** KES. */
  price = 0
  name = ''
  enabled = true

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putDouble('price', this.price)
    putTextField(o, 'name', this.name)
    o.putBool('enabled', this.enabled)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.price = readDouble(o, 'price')
    this.name = readText(o, 'name')
    this.enabled = o.getBool('enabled') ?? true
    return this
  }
}

export class Washer implements WireRecord {
  id = 0
  name = ''
  enabled = true

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    o.putBool('enabled', this.enabled)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.name = readText(o, 'name')
    this.enabled = o.getBool('enabled') ?? true
    return this
  }
}
