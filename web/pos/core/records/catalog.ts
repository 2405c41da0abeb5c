// What a point-of-sale business sells: its categories and products.
import { SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBool, readInt, readText, type WireRecord } from '../../../foundation/records/index'
import { readNumber, readWhole } from './fields'

export class PosCategory implements WireRecord {
  id = 0
  /** Display number, the sort key of lists. */
  did = 0
  /** Flag bits of the service. */
  attributes = 0
  /** Offered at the till. */
  enabled = true
  name = ''
  icon = ''
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('did', this.did)
    o.putInt('attributes', this.attributes)
    o.putBool('enabled', this.enabled)
    putTextField(o, 'name', this.name)
    putTextField(o, 'icon', this.icon)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.did = readWhole(o, 'did')
    this.attributes = readInt(o, 'attributes')
    this.enabled = readBool(o, 'enabled')
    this.name = readText(o, 'name')
    this.icon = readText(o, 'icon')
    this.created = readText(o, 'created')
    return this
  }
}

export class PosProduct implements WireRecord {
  id = 0
  /** Display number, the sort key of lists. */
  did = 0
  /** `PosCategory` id. */
  category = 0
  attributes = 0
  enabled = true
  name = ''
  /** Stock-keeping code; also the barcode that scan mode matches. */
  sku = ''
  icon = ''
  /** Stock on hand, in the base unit. */
  quantity = 0
  /** Buying price per base unit. */
  buy = 0
  /** Selling price per base unit. */
  sell = 0
  /** Stock figure kept by the service. */
  stock = 0
  /** Unit key; a product read without one has an empty base unit, which pages treat as "pcs". */
  baseunit = 'pcs'
  /** Base units per package. */
  unitsperpackage = 1
  created = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('did', this.did)
    o.putLong('category', this.category)
    o.putInt('attributes', this.attributes)
    o.putBool('enabled', this.enabled)
    putTextField(o, 'name', this.name)
    putTextField(o, 'sku', this.sku)
    putTextField(o, 'icon', this.icon)
    o.putDouble('quantity', this.quantity)
    o.putDouble('buy', this.buy)
    o.putDouble('sell', this.sell)
    o.putDouble('stock', this.stock)
    putTextField(o, 'baseunit', this.baseunit)
    o.putDouble('unitsperpackage', this.unitsperpackage)
    o.putUtfString('created', this.created)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.did = readWhole(o, 'did')
    this.category = readWhole(o, 'category')
    this.attributes = readInt(o, 'attributes')
    this.enabled = readBool(o, 'enabled')
    this.name = readText(o, 'name')
    this.sku = readText(o, 'sku')
    this.icon = readText(o, 'icon')
    this.quantity = readNumber(o, 'quantity')
    this.buy = readNumber(o, 'buy')
    this.sell = readNumber(o, 'sell')
    this.stock = readNumber(o, 'stock')
    this.baseunit = readText(o, 'baseunit')
    this.unitsperpackage = readNumber(o, 'unitsperpackage')
    this.created = readText(o, 'created')
    return this
  }
}
