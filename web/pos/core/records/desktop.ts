// Desktop controllers: the small service installed next to a receipt
// printer that prints receipts and kicks the cash drawer for the service.
import { SFSArray, SFSObject } from '../../../foundation/sfs/index'
import { putTextField, readBool, readText, type WireRecord } from '../../../foundation/records/index'
import { hasValue, readWhole } from './fields'
import { readRecordArray } from './drawer'

/** A printer a controller can reach. */
export class ControllerPrinter implements WireRecord {
  /** Logical name; the business's `printerName` setting must match one. */
  name = ''
  type = ''
  queue = ''
  address = ''
  path = ''
  /** Paper width in mm. */
  width = 80

  encode(): SFSObject {
    const o = new SFSObject()
    putTextField(o, 'name', this.name)
    putTextField(o, 'type', this.type)
    putTextField(o, 'queue', this.queue)
    putTextField(o, 'address', this.address)
    putTextField(o, 'path', this.path)
    o.putInt('width', this.width)
    return o
  }

  decode(o: SFSObject): this {
    this.name = readText(o, 'name')
    this.type = readText(o, 'type')
    this.queue = readText(o, 'queue')
    this.address = readText(o, 'address')
    this.path = readText(o, 'path')
    this.width = hasValue(o, 'width') ? readWhole(o, 'width') : 80
    return this
  }
}

export class DesktopController implements WireRecord {
  id = 0
  name = ''
  business = 0
  /** Empty when the controller never said. */
  platform = ''
  version = ''
  lastSeen = ''
  paired = false
  online = false
  printers: ControllerPrinter[] = []

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    o.putInt('business', this.business)
    putTextField(o, 'platform', this.platform)
    putTextField(o, 'version', this.version)
    putTextField(o, 'lastSeen', this.lastSeen)
    o.putBool('paired', this.paired)
    o.putBool('online', this.online)
    const a = new SFSArray()
    for (const p of this.printers) a.addSFSObject(p.encode())
    o.putSFSArray('printers', a)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readWhole(o, 'id')
    this.name = readText(o, 'name')
    this.business = readWhole(o, 'business')
    this.platform = readText(o, 'platform')
    this.version = readText(o, 'version')
    this.lastSeen = readText(o, 'lastSeen')
    this.paired = readBool(o, 'paired')
    this.online = readBool(o, 'online')
    this.printers = readRecordArray(o, 'printers', () => new ControllerPrinter())
    return this
  }
}

/** The controllers of a list reply ("devices"); none when the key is absent. */
export function decodeDesktopControllers(reply: SFSObject): DesktopController[] {
  return readRecordArray(reply, 'devices', () => new DesktopController())
}
