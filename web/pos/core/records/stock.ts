// Stock sheets: one per session, counting each product's opening, added,
// sold and closing stock, and the stock handed to workers to sell.
import { SFSObject } from '../../../foundation/sfs/index'
import { readBytes, type WireRecord } from '../../../foundation/records/index'
import { detailsFromBytes, detailsToBytes, putRecordMap, readNumber, readRecordMap, readWhole } from './fields'

/** Collection `stocksheets`. */
export class StockSheet implements WireRecord {
  id = 0
  session = 0
  /** `StockSheetDetails` in binary form. */
  details: Uint8Array = new Uint8Array(0)

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('session', this.session)
    o.putByteArray('details', this.details)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.session = readWhole(o, 'session')
    this.details = readBytes(o, 'details')
    return this
  }
}

/** One product's line on a stock sheet. */
export class StockSheetItem implements WireRecord {
  /** Product id. */
  id = 0
  /** Opening count. */
  open = 0
  /** Quantity added. */
  add = 0
  /** open + add. */
  total = 0
  /** Quantity sold. */
  sold = 0
  /** Counted closing quantity. */
  close = 0
  /** Buying price. */
  buy = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putDouble('open', this.open)
    o.putDouble('add', this.add)
    o.putDouble('total', this.total)
    o.putDouble('sold', this.sold)
    o.putDouble('close', this.close)
    o.putDouble('buy', this.buy)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.open = readNumber(o, 'open')
    this.add = readNumber(o, 'add')
    this.total = readNumber(o, 'total')
    this.sold = readNumber(o, 'sold')
    this.close = readNumber(o, 'close')
    this.buy = readNumber(o, 'buy')
    return this
  }
}

/** Stock of one product held by one worker during a session. */
export class StockTransfer implements WireRecord {
  /** Product id. */
  id = 0
  /** The worker's user id. */
  user = 0
  /** Given to the worker. */
  add = 0
  /** Taken back from the worker. */
  take = 0
  /** Held at the start of the session. */
  open = 0
  /** Sold by the worker. */
  sold = 0

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('user', this.user)
    o.putDouble('add', this.add)
    o.putDouble('take', this.take)
    o.putDouble('open', this.open)
    o.putDouble('sold', this.sold)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.user = readWhole(o, 'user')
    this.add = readNumber(o, 'add')
    this.take = readNumber(o, 'take')
    this.open = readNumber(o, 'open')
    this.sold = readNumber(o, 'sold')
    return this
  }
}

/** The key of a worker's transfer of a product: user id, "_", product id (user 7, product 12: "7_12"). */
export const transferKey = (user: number, product: number): string => `${user}_${product}`

/** The "details" of a stock sheet. */
export class StockSheetDetails implements WireRecord {
  /** By product id. */
  items = new Map<number, StockSheetItem>()
  /** By `transferKey`. */
  transfers = new Map<string, StockTransfer>()

  /** Reads a sheet's details; bytes that cannot be read give an empty sheet. */
  static fromBytes(bytes: Uint8Array | null | undefined): StockSheetDetails {
    return detailsFromBytes(bytes, () => new StockSheetDetails())
  }

  toBytes(): Uint8Array {
    return detailsToBytes(this)
  }

  encode(): SFSObject {
    const o = new SFSObject()
    putRecordMap(o, 'items', this.items)
    putRecordMap(o, 'transfers', this.transfers)
    return o
  }

  decode(o: SFSObject): this {
    this.items = readRecordMap(o, 'items', () => new StockSheetItem())
    this.transfers = new Map()
    const t = o.getSFSObject('transfers')
    if (t) {
      for (const k of t.getKeysArray()) {
        const v = t.getSFSObject(k)
        if (v) this.transfers.set(k, new StockTransfer().decode(v))
      }
    }
    return this
  }
}
