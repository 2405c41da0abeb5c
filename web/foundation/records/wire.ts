// The wire-record convention: a record is a plain object with every field at
// its default, `encode` writes every field in declared order with its wire
// type, and `decode` sets every field from a typed object (a missing field
// becomes empty, so the service always sends whole records).
import { SFSObject, isLongText } from '../sfs/index'

export interface WireRecord {
  encode(): SFSObject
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

/** Copies a record the way editors do: decode a new record from the old one's encoding. */
export function copyRecord<R extends WireRecord>(record: R, factory: RecordFactory<R>): R {
  const copy = factory()
  copy.decode(record.encode())
  return copy
}
