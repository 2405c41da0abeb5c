// Field helpers shared by the point-of-sale records: readers that accept the
// number types the service mixes for one key, and the maps that travel as
// typed objects keyed by decimal text inside "details" byte fields (the
// record maps themselves are the foundation's wire helpers).
import { SFSDataType, SFSObject } from '../../../foundation/sfs/index'
import { parseMapKey, type WireRecord } from '../../../foundation/records/wire'

export { parseMapKey, putRecordMap, readRecordMap } from '../../../foundation/records/wire'

/**
 * A long or int field. The same key may arrive as a whole number or as a
 * double (a JSON round trip turns 12 into 12 and 12.0 alike, another writer
 * sends 12.0), so both are read and only the whole part is kept: the binary
 * writer would drop the fraction anyway, and a record should not hold a value
 * it cannot send back.
 */
export function readWhole(o: SFSObject, key: string): number {
  const n = o.getLong(key)
  return n !== null && Number.isFinite(n) ? Math.trunc(n) || 0 : 0
}

/** A double field; a whole number under the key reads as the same value. */
export function readNumber(o: SFSObject, key: string): number {
  const n = o.getDouble(key)
  return n !== null && Number.isFinite(n) ? n : 0
}

/** True when the key holds a value (a NULL counts as absent). */
export function hasValue(o: SFSObject, key: string): boolean {
  const t = o.getType(key)
  return t !== null && t !== SFSDataType.NULL
}

/**
 * Reads an object of records into a map keyed by each record's own id, so
 * that the key and the id always agree. A record that lacks its id takes it
 * from its key; one with neither is skipped.
 */
export function readRecordsById<R extends WireRecord & { id: number }>(o: SFSObject, key: string, make: () => R): Map<number, R> {
  const out = new Map<number, R>()
  const m = o.getSFSObject(key)
  if (!m) return out
  for (const k of m.getKeysArray()) {
    const v = m.getSFSObject(k)
    if (!v) continue
    const rec = make()
    rec.decode(v)
    if (rec.id === 0) rec.id = parseMapKey(k) ?? 0
    if (rec.id !== 0) out.set(rec.id, rec)
  }
  return out
}

/** Writes a map of amounts as an object of doubles keyed by decimal text. */
export function putAmountMap(o: SFSObject, key: string, map: ReadonlyMap<number, number>): void {
  const m = new SFSObject()
  for (const [k, v] of map) m.putDouble(String(k), v)
  o.putSFSObject(key, m)
}

/** Reads an object of amounts (whole numbers or doubles) into a map keyed by integer. */
export function readAmountMap(o: SFSObject, key: string): Map<number, number> {
  const out = new Map<number, number>()
  const m = o.getSFSObject(key)
  if (!m) return out
  for (const k of m.getKeysArray()) {
    const id = parseMapKey(k)
    if (id !== undefined) out.set(id, readNumber(m, k))
  }
  return out
}

/** The binary form of an object held in a byte field. */
export function detailsToBytes(rec: WireRecord): Uint8Array {
  return rec.encode().toBinary()
}

/**
 * Reads an object held in a byte field into a new record. Bytes that are
 * empty or not a typed object give the empty record: a page shows an empty
 * ticket rather than failing on one bad record.
 */
export function detailsFromBytes<R extends WireRecord>(bytes: Uint8Array | null | undefined, make: () => R): R {
  const rec = make()
  if (!bytes || bytes.length === 0) return rec
  let o: SFSObject
  try {
    o = SFSObject.newFromBinaryData(bytes)
  } catch {
    return rec
  }
  rec.decode(o)
  return rec
}
