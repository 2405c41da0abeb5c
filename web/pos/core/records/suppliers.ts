// Suppliers, their price lists, the deliveries they make and what the
// business pays them.
import { SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBool, readBytes, readText, type WireRecord } from '../../../foundation/records/index'
import { detailsFromBytes, detailsToBytes, putRecordMap, readNumber, readRecordMap, readRecordsById, readWhole } from './fields'

/** Collection `suppliers`. */
export class PosSupplier implements WireRecord {
  id = 0
  name = ''
  /** `SupplierPriceList` in binary form. */
  details: Uint8Array = new Uint8Array(0)

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    o.putByteArray('details', this.details)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.name = readText(o, 'name')
    this.details = readBytes(o, 'details')
    return this
  }
}

/** A supplier's buying price of one product. */
export class SupplierPrice implements WireRecord {
  /** Product id. */
  id = 0
  buy = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putDouble('buy', this.buy)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.buy = readNumber(o, 'buy')
    return this
  }
}

/** The "details" of a supplier. */
export class SupplierPriceList implements WireRecord {
  /** By the price's own product id. */
  items = new Map<number, SupplierPrice>()

  static fromBytes(bytes: Uint8Array | null | undefined): SupplierPriceList {
    return detailsFromBytes(bytes, () => new SupplierPriceList())
  }

  toBytes(): Uint8Array {
    return detailsToBytes(this)
  }

  encode(): SFSObject {
    const o = new SFSObject()
    putRecordMap(o, 'items', this.items)
    return o
  }

  decode(o: SFSObject): this {
    this.items = readRecordsById(o, 'items', () => new SupplierPrice())
    return this
  }
}

/** Collection `deliveries`. */
export class Delivery implements WireRecord {
  /** 0 for a new delivery. */
  id = 0
  supplier = 0
  session = 0
  created = ''
  /** `DeliveryDetails` in binary form. */
  details: Uint8Array = new Uint8Array(0)

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('supplier', this.supplier)
    o.putLong('session', this.session)
    o.putUtfString('created', this.created)
    o.putByteArray('details', this.details)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.supplier = readWhole(o, 'supplier')
    this.session = readWhole(o, 'session')
    this.created = readText(o, 'created')
    this.details = readBytes(o, 'details')
    return this
  }
}

/** One product received in a delivery. */
export class DeliveryItem implements WireRecord {
  /** Product id. */
  id = 0
  buy = 0
  quantity = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putDouble('buy', this.buy)
    o.putDouble('quantity', this.quantity)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.buy = readNumber(o, 'buy')
    this.quantity = readNumber(o, 'quantity')
    return this
  }
}

/** The "details" of a delivery. */
export class DeliveryDetails implements WireRecord {
  /** By product id. */
  items = new Map<number, DeliveryItem>()

  static fromBytes(bytes: Uint8Array | null | undefined): DeliveryDetails {
    return detailsFromBytes(bytes, () => new DeliveryDetails())
  }

  toBytes(): Uint8Array {
    return detailsToBytes(this)
  }

  encode(): SFSObject {
    const o = new SFSObject()
    putRecordMap(o, 'items', this.items)
    return o
  }

  decode(o: SFSObject): this {
    this.items = readRecordMap(o, 'items', () => new DeliveryItem())
    return this
  }
}

/** Collection `supplierPayments`; deleted softly and can be restored. */
export class SupplierPayment implements WireRecord {
  id = 0
  uid = 0
  supplier = 0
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
    o.putLong('supplier', this.supplier)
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
    this.supplier = readWhole(o, 'supplier')
    this.method = readWhole(o, 'method')
    this.amount = readNumber(o, 'amount')
    this.deleted = readBool(o, 'deleted')
    this.notes = readText(o, 'notes')
    this.created = readText(o, 'created')
    return this
  }
}
