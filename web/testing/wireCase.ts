// The round trip that every record of an area's wire table goes through in
// its test: keys in declared order with their wire types, an equal record
// back through the binary form and through the JSON form, and the empty
// record from an object without any field.
import { expect } from 'vitest'
import { SFSObject, parseJsonToSfs, sfsToJsonText, type SFSDataTypeId } from '../foundation/sfs/index'
import type { WireRecord } from '../foundation/records/wire'

/** A record's name, how to make an empty one, its fields in wire order with their types, and values to fill it with. */
export type WireCase = [string, () => WireRecord, [string, SFSDataTypeId][], Record<string, unknown>]

export function expectWireRoundTrip(make: () => WireRecord, fields: [string, SFSDataTypeId][], values: Record<string, unknown>): void {
  const record = Object.assign(make(), values)
  const o = record.encode()
  expect(o.getKeysArray()).toEqual(fields.map(([k]) => k))
  expect(fields.map(([k]) => [k, o.getType(k)])).toEqual(fields)
  // Through the binary form and through the JSON form alike.
  expect(make().decode(SFSObject.newFromBinaryData(o.toBinary()))).toEqual(record)
  expect(make().decode(parseJsonToSfs(sfsToJsonText(o)))).toEqual(record)
  // An object without any field gives the empty record.
  expect(make().decode(new SFSObject())).toEqual(make())
}
