import { SFSDataType as T, type SFSDataTypeId } from './types'
import { base64ToBytes } from './base64'
import { decodeObject, decodeArray, encodeObject, encodeArray } from './binary'
import { jsonToSfs, jsonArrayToSfs } from './json'

/** One typed value: its type id and the value in its JavaScript form. */
export interface SFSEntry {
  t: SFSDataTypeId
  v: unknown
}

// JavaScript forms of the values:
//   NULL null; BOOL boolean; BYTE..DOUBLE number; UTF_STRING, TEXT string;
//   BOOL_ARRAY boolean[]; BYTE_ARRAY Uint8Array; SHORT..DOUBLE_ARRAY number[];
//   UTF_STRING_ARRAY string[]; SFS_ARRAY SFSArray; SFS_OBJECT SFSObject.
//
// Every getter is lenient: the JSON form carries no types, so a value stored
// under one type is read back under another (a JSON number arrives as LONG
// and is read with getInt, a boolean may arrive as 1 or "true"). A getter
// gives the stored value when the types agree and the lenient conversion
// otherwise; an absent key (or index) gives null, never a default.

/**
 * The value of a "details" byte field that arrived as a nested JSON object.
 * Building its binary form on receipt and decoding it again in the record
 * reader would double the cost of reading a sync push, so the object is kept
 * and the bytes are made only when someone asks for bytes. To every caller
 * the field is a BYTE_ARRAY: getByteArray, toBinary and the JSON form all
 * see the same bytes or the same object; getDetails hands the object out
 * without the round trip.
 */
export class DetailBytes {
  private bytes: Uint8Array | null = null
  private shared = false
  constructor(readonly obj: SFSObject) {}

  /** The binary form; once the object has been handed out it is built from the object as it now stands. */
  get(): Uint8Array {
    if (this.shared) return encodeObject(this.obj)
    return (this.bytes ??= encodeObject(this.obj))
  }

  share(): SFSObject {
    this.shared = true
    this.bytes = null
    return this.obj
  }
}

export function toNumber(v: unknown): number {
  let n: number
  if (typeof v === 'number') n = v
  else if (typeof v === 'string' || typeof v === 'boolean') n = Number(v)
  else return 0
  return Number.isNaN(n) ? 0 : n
}

export function toInt(v: unknown): number {
  const n = toNumber(v)
  return Number.isFinite(n) ? Math.trunc(n) || 0 : 0
}

export function toBool(v: unknown): boolean {
  return v === true || v === 1 || v === '1' || v === 'true'
}

export function toText(v: unknown): string {
  if (v == null) return ''
  return typeof v === 'string' ? v : String(v)
}

export function toBytes(v: unknown): Uint8Array {
  if (v instanceof Uint8Array) return v
  if (v instanceof DetailBytes) {
    try {
      return v.get()
    } catch {
      return new Uint8Array(0)
    }
  }
  if (v instanceof ArrayBuffer) return new Uint8Array(v)
  if (typeof v === 'string') return base64ToBytes(v)
  if (Array.isArray(v)) return Uint8Array.from(v, toInt)
  if (v instanceof SFSArray) return Uint8Array.from(v._values(), toInt)
  // A detail object that stayed an object (it could not be serialised when it
  // arrived) is handed to its reader in binary form, so the record keeps it.
  if (v instanceof SFSObject) {
    try {
      return v.toBinary()
    } catch {
      return new Uint8Array(0)
    }
  }
  return new Uint8Array(0)
}

function isPlainObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v) && !(v instanceof SFSObject) && !(v instanceof SFSArray) && !ArrayBuffer.isView(v)
}

function toObject(v: unknown): SFSObject | null {
  if (v instanceof SFSObject) return v
  if (isPlainObject(v)) return jsonToSfs(v)
  return null
}

function toArray(v: unknown): SFSArray | null {
  if (v instanceof SFSArray) return v
  if (Array.isArray(v)) return jsonArrayToSfs(v)
  return null
}

function toList(v: unknown): unknown[] {
  if (v instanceof SFSArray) return v._values()
  if (Array.isArray(v)) return v
  return []
}

const boolList = (v: unknown) => toList(v).map(toBool)
const intList = (v: unknown) => toList(v).map(toInt)
const numList = (v: unknown) => toList(v).map(toNumber)
const textList = (v: unknown) => toList(v).map(toText)

function read<R>(e: SFSEntry | undefined, type: number, conv: (v: unknown) => R): R | null {
  if (e === undefined) return null
  if (e.t === type && e.v !== null && e.v !== undefined) return e.v as R
  return conv(e.v)
}

function put(t: SFSDataTypeId, v: unknown): SFSEntry {
  return { t, v }
}

export class SFSObject {
  /** Entries in insertion order. */
  private readonly map = new Map<string, SFSEntry>()

  static newInstance(): SFSObject {
    return new SFSObject()
  }

  /** Reads a typed object from its binary form; throws on malformed bytes. */
  static newFromBinaryData(bytes: Uint8Array | ArrayBuffer | number[]): SFSObject {
    return decodeObject(toBytes(bytes))
  }

  toBinary(): Uint8Array {
    return encodeObject(this)
  }

  size(): number {
    return this.map.size
  }

  containsKey(key: string): boolean {
    return this.map.has(key)
  }

  getKeysArray(): string[] {
    return [...this.map.keys()]
  }

  removeElement(key: string): void {
    this.map.delete(key)
  }

  /** True when the key holds NULL (or is absent). */
  isNull(key: string): boolean {
    const e = this.map.get(key)
    return e === undefined || e.t === T.NULL
  }

  /** Type id of the value under key, or null when absent. */
  getType(key: string): SFSDataTypeId | null {
    return this.map.get(key)?.t ?? null
  }

  /** The raw entry under key (type id and value), for codecs. */
  getEntry(key: string): SFSEntry | undefined {
    return this.map.get(key)
  }

  /** Entries in insertion order, for codecs. */
  _entries(): IterableIterator<[string, SFSEntry]> {
    return this.map.entries()
  }

  /** Stores an entry as it stands (the caller vouches for the type/value pairing). */
  putEntry(key: string, e: SFSEntry): void {
    this.map.set(key, e)
  }

  putNull(key: string): void { this.map.set(key, put(T.NULL, null)) }
  putBool(key: string, v: boolean): void { this.map.set(key, put(T.BOOL, v)) }
  putByte(key: string, v: number): void { this.map.set(key, put(T.BYTE, v)) }
  putShort(key: string, v: number): void { this.map.set(key, put(T.SHORT, v)) }
  putInt(key: string, v: number): void { this.map.set(key, put(T.INT, v)) }
  putLong(key: string, v: number): void { this.map.set(key, put(T.LONG, v)) }
  putFloat(key: string, v: number): void { this.map.set(key, put(T.FLOAT, v)) }
  putDouble(key: string, v: number): void { this.map.set(key, put(T.DOUBLE, v)) }
  putUtfString(key: string, v: string): void { this.map.set(key, put(T.UTF_STRING, v)) }
  putText(key: string, v: string): void { this.map.set(key, put(T.TEXT, v)) }
  putBoolArray(key: string, v: boolean[]): void { this.map.set(key, put(T.BOOL_ARRAY, v)) }
  putByteArray(key: string, v: Uint8Array): void { this.map.set(key, put(T.BYTE_ARRAY, v)) }
  putShortArray(key: string, v: number[]): void { this.map.set(key, put(T.SHORT_ARRAY, v)) }
  putIntArray(key: string, v: number[]): void { this.map.set(key, put(T.INT_ARRAY, v)) }
  putLongArray(key: string, v: number[]): void { this.map.set(key, put(T.LONG_ARRAY, v)) }
  putFloatArray(key: string, v: number[]): void { this.map.set(key, put(T.FLOAT_ARRAY, v)) }
  putDoubleArray(key: string, v: number[]): void { this.map.set(key, put(T.DOUBLE_ARRAY, v)) }
  putUtfStringArray(key: string, v: string[]): void { this.map.set(key, put(T.UTF_STRING_ARRAY, v)) }
  putSFSArray(key: string, v: SFSArray): void { this.map.set(key, put(T.SFS_ARRAY, v)) }
  putSFSObject(key: string, v: SFSObject): void { this.map.set(key, put(T.SFS_OBJECT, v)) }

  getBool(key: string): boolean | null { return read(this.map.get(key), T.BOOL, toBool) }
  getByte(key: string): number | null { return read(this.map.get(key), T.BYTE, toInt) }
  getShort(key: string): number | null { return read(this.map.get(key), T.SHORT, toInt) }
  getInt(key: string): number | null { return read(this.map.get(key), T.INT, toInt) }
  getLong(key: string): number | null { return read(this.map.get(key), T.LONG, toNumber) }
  getFloat(key: string): number | null { return read(this.map.get(key), T.FLOAT, toNumber) }
  getDouble(key: string): number | null { return read(this.map.get(key), T.DOUBLE, toNumber) }
  getUtfString(key: string): string | null { return read(this.map.get(key), T.UTF_STRING, toText) }
  getText(key: string): string | null { return read(this.map.get(key), T.TEXT, toText) }
  getByteArray(key: string): Uint8Array | null { return read(this.map.get(key), -1, toBytes) }
  getSFSObject(key: string): SFSObject | null { return read(this.map.get(key), T.SFS_OBJECT, toObject) }

  /**
   * The typed object held in binary form under key (the "details" of a
   * record): null when absent, empty or not a typed object. Same result as
   * decoding getByteArray(key), without the round trip for details that
   * arrived as JSON; the object returned is then the field's value, so
   * changes to it show in the field.
   */
  getDetails(key = 'details'): SFSObject | null {
    const e = this.map.get(key)
    if (e === undefined) return null
    if (e.v instanceof DetailBytes) return e.v.share()
    if (e.t === T.SFS_OBJECT && e.v instanceof SFSObject) return e.v
    const bytes = toBytes(e.v)
    if (bytes.length === 0) return null
    try {
      return decodeObject(bytes)
    } catch {
      return null
    }
  }
  getSFSArray(key: string): SFSArray | null { return read(this.map.get(key), T.SFS_ARRAY, toArray) }
  getBoolArray(key: string): boolean[] | null { return read(this.map.get(key), -1, boolList) }
  getShortArray(key: string): number[] | null { return read(this.map.get(key), -1, intList) }
  getIntArray(key: string): number[] | null { return read(this.map.get(key), -1, intList) }
  getLongArray(key: string): number[] | null { return read(this.map.get(key), -1, numList) }
  getFloatArray(key: string): number[] | null { return read(this.map.get(key), -1, numList) }
  getDoubleArray(key: string): number[] | null { return read(this.map.get(key), -1, numList) }
  getUtfStringArray(key: string): string[] | null { return read(this.map.get(key), -1, textList) }
}

export class SFSArray {
  private readonly items: SFSEntry[] = []

  static newInstance(): SFSArray {
    return new SFSArray()
  }

  static newFromBinaryData(bytes: Uint8Array | ArrayBuffer | number[]): SFSArray {
    return decodeArray(toBytes(bytes))
  }

  toBinary(): Uint8Array {
    return encodeArray(this)
  }

  size(): number {
    return this.items.length
  }

  getType(index: number): SFSDataTypeId | null {
    return this.items[index]?.t ?? null
  }

  getEntry(index: number): SFSEntry | undefined {
    return this.items[index]
  }

  isNull(index: number): boolean {
    const e = this.items[index]
    return e === undefined || e.t === T.NULL
  }

  /** Entries in order, for codecs. */
  _items(): readonly SFSEntry[] {
    return this.items
  }

  /** The raw values in order (lists read by the array getters of an object). */
  _values(): unknown[] {
    return this.items.map((e) => e.v)
  }

  addEntry(e: SFSEntry): void {
    this.items.push(e)
  }

  addNull(): void { this.items.push(put(T.NULL, null)) }
  addBool(v: boolean): void { this.items.push(put(T.BOOL, v)) }
  addByte(v: number): void { this.items.push(put(T.BYTE, v)) }
  addShort(v: number): void { this.items.push(put(T.SHORT, v)) }
  addInt(v: number): void { this.items.push(put(T.INT, v)) }
  addLong(v: number): void { this.items.push(put(T.LONG, v)) }
  addFloat(v: number): void { this.items.push(put(T.FLOAT, v)) }
  addDouble(v: number): void { this.items.push(put(T.DOUBLE, v)) }
  addUtfString(v: string): void { this.items.push(put(T.UTF_STRING, v)) }
  addText(v: string): void { this.items.push(put(T.TEXT, v)) }
  addBoolArray(v: boolean[]): void { this.items.push(put(T.BOOL_ARRAY, v)) }
  addByteArray(v: Uint8Array): void { this.items.push(put(T.BYTE_ARRAY, v)) }
  addShortArray(v: number[]): void { this.items.push(put(T.SHORT_ARRAY, v)) }
  addIntArray(v: number[]): void { this.items.push(put(T.INT_ARRAY, v)) }
  addLongArray(v: number[]): void { this.items.push(put(T.LONG_ARRAY, v)) }
  addFloatArray(v: number[]): void { this.items.push(put(T.FLOAT_ARRAY, v)) }
  addDoubleArray(v: number[]): void { this.items.push(put(T.DOUBLE_ARRAY, v)) }
  addUtfStringArray(v: string[]): void { this.items.push(put(T.UTF_STRING_ARRAY, v)) }
  addSFSArray(v: SFSArray): void { this.items.push(put(T.SFS_ARRAY, v)) }
  addSFSObject(v: SFSObject): void { this.items.push(put(T.SFS_OBJECT, v)) }

  getBool(i: number): boolean | null { return read(this.items[i], T.BOOL, toBool) }
  getByte(i: number): number | null { return read(this.items[i], T.BYTE, toInt) }
  getShort(i: number): number | null { return read(this.items[i], T.SHORT, toInt) }
  getInt(i: number): number | null { return read(this.items[i], T.INT, toInt) }
  getLong(i: number): number | null { return read(this.items[i], T.LONG, toNumber) }
  getFloat(i: number): number | null { return read(this.items[i], T.FLOAT, toNumber) }
  getDouble(i: number): number | null { return read(this.items[i], T.DOUBLE, toNumber) }
  getUtfString(i: number): string | null { return read(this.items[i], T.UTF_STRING, toText) }
  getText(i: number): string | null { return read(this.items[i], T.TEXT, toText) }
  getByteArray(i: number): Uint8Array | null { return read(this.items[i], -1, toBytes) }
  getSFSObject(i: number): SFSObject | null { return read(this.items[i], T.SFS_OBJECT, toObject) }
  getSFSArray(i: number): SFSArray | null { return read(this.items[i], T.SFS_ARRAY, toArray) }
}
