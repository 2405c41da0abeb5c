// The wire-record convention: a record is a plain object with every field at
// its default, `encode` writes every field in declared order with its wire
// type, and `decode` sets every field from a typed object (a missing field
// becomes empty, so the service always sends whole records).
import { SFSObject, isLongText } from '../sfs/index'

export interface WireRecord {
  encode(): SFSObject
  /** Sets every field from o. o may be valid only during the call (a sync push hands its records over that way): keep what is read from it, never o itself. */
  decode(o: SFSObject): unknown
}

export type RecordFactory<R extends WireRecord = WireRecord> = () => R

/** A text field: TEXT when it cannot travel as a short string, else UTF_STRING. */
export function putTextField(o: SFSObject, key: string, v: string): void {
  if (isLongText(v)) o.putText(key, v)
  else o.putUtfString(key, v)
}

// Readers: the lenient getters already accept any stored type (a JSON number
// arrives as LONG, a long text as TEXT); these only turn an absent key into
// the field's empty value.
export const readLong = (o: SFSObject, key: string): number => o.getLong(key) ?? 0
export const readInt = (o: SFSObject, key: string): number => o.getInt(key) ?? 0
export const readDouble = (o: SFSObject, key: string): number => o.getDouble(key) ?? 0
export const readBool = (o: SFSObject, key: string): boolean => o.getBool(key) ?? false
export const readText = (o: SFSObject, key: string): string => o.getUtfString(key) ?? ''
export const readLongArray = (o: SFSObject, key: string): number[] => o.getLongArray(key) ?? []
export const readStringArray = (o: SFSObject, key: string): string[] => o.getUtfStringArray(key) ?? []

/** A byte field, copied so that the record never shares bytes with the message. */
export function readBytes(o: SFSObject, key: string): Uint8Array {
  const b = o.getByteArray(key)
  return b ? new Uint8Array(b) : new Uint8Array(0)
}

/** A map key as the service writes it: the decimal text of a whole number; anything else is skipped. */
export function parseMapKey(key: string): number | undefined {
  if (!/^-?\d+$/.test(key)) return undefined
  const n = Number(key)
  return Number.isSafeInteger(n) ? n : undefined
}

/** Writes a map of records as an object keyed by the text (for numbers the decimal text) of each map key. */
export function putRecordMap(o: SFSObject, key: string, map: ReadonlyMap<number | string, WireRecord>): void {
  const m = new SFSObject()
  for (const [k, rec] of map) m.putSFSObject(String(k), rec.encode())
  o.putSFSObject(key, m)
}

/**
 * Reads an object of records into a map keyed by the integer value of each
 * key. Entries that are not objects, or whose key is not a whole number, are
 * skipped.
 */
export function readRecordMap<R extends WireRecord>(o: SFSObject, key: string, make: () => R): Map<number, R> {
  const out = new Map<number, R>()
  const m = o.getSFSObject(key)
  if (!m) return out
  m.forEachObject((k, v) => {
    const id = parseMapKey(k)
    if (id === undefined) return
    const rec = make()
    rec.decode(v)
    out.set(id, rec)
  })
  return out
}

/** Copies a record the way editors do: decode a new record from the old one's encoding. */
export function copyRecord<R extends WireRecord>(record: R, factory: RecordFactory<R>): R {
  const copy = factory()
  copy.decode(record.encode())
  return copy
}
