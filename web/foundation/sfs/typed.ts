import { SFSDataType as T, type SFSDataTypeId } from './types'
import { base64ToBytes } from './base64'
import { decodeObject, decodeArray, encodeObject, encodeArray } from './binary'
import { jsonToSfs, jsonArrayToSfs, keyedEntry, elementEntry } from './json'
import { isLongText } from './utf8'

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
  return (
    typeof v === 'object' && v !== null && !Array.isArray(v) && !(v instanceof SFSObject) && !(v instanceof SFSArray) &&
    !(v instanceof DetailBytes) && !ArrayBuffer.isView(v)
  )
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

// Received JSON is read in place. A sync push carries thousands of records of
// which a reader looks at a few fields each; converting every entry of every
// record into a typed entry on receipt cost more than parsing the text. So
// the typed object made from received JSON is a view of it: a getter reads a
// JSON number, string, boolean or null straight from the JSON and applies
// the same conversion it would apply to the typed entry, which gives the same
// result; a nested object or array, a "details" field and anything else is
// converted to its typed entry on first read and kept, so the same nested
// typed object is handed out every time. The first write (or a walk over all
// entries by a codec) turns the view into an object of its own, reusing the
// entries already converted; the JSON itself is never written to. A caller
// that hands JSON to jsonToSfs gives it up: changing that JSON afterwards
// would show in the view.

const DETAILS = 'details'
const isOwnEnumerable = Object.prototype.propertyIsEnumerable

/** The type a JSON primitive gets as an object entry (not under "details"), or -1 for anything else. */
function primitiveType(v: unknown): number {
  switch (typeof v) {
    case 'number':
      return Number.isSafeInteger(v) ? T.LONG : T.DOUBLE
    case 'boolean':
      return T.BOOL
    case 'string':
      return isLongText(v) ? T.TEXT : T.UTF_STRING
    case 'object':
      return v === null ? T.NULL : -1
    default:
      return -1
  }
}

// Converted entries of a view. Most views convert one or two entries (their
// "details", a nested list), for which a short key/entry list beats a Map;
// one holding many (the "p" of a sync push, a record per key) moves to a Map.
type EntryCache = unknown[] | Map<string, SFSEntry> | null
const SMALL_CACHE = 16

function cacheGet(c: EntryCache, key: string): SFSEntry | undefined {
  if (c === null) return undefined
  if (c instanceof Map) return c.get(key)
  for (let i = 0; i < c.length; i += 2) if (c[i] === key) return c[i + 1] as SFSEntry
  return undefined
}

function cachePut(c: EntryCache, key: string, e: SFSEntry): EntryCache {
  if (c === null) return [key, e]
  if (c instanceof Map) return c.set(key, e)
  if (c.length < SMALL_CACHE) {
    c.push(key, e)
    return c
  }
  const m = new Map<string, SFSEntry>()
  for (let i = 0; i < c.length; i += 2) m.set(c[i] as string, c[i + 1] as SFSEntry)
  return m.set(key, e)
}

export class SFSObject {
  /** Entries in insertion order once the object is its own; null while empty or a view. */
  private map: Map<string, SFSEntry> | null = null
  /** The received JSON this object is a view of, until the first write. */
  private src: Record<string, unknown> | null = null
  /** Entries of src converted so far. */
  private cache: EntryCache = null

  static newInstance(): SFSObject {
    return new SFSObject()
  }

  /** A view of received JSON (an object with the plain prototype), for the JSON codec. */
  static _view(json: Record<string, unknown>): SFSObject {
    const o = new SFSObject()
    o.src = json
    return o
  }

  /** Reads a typed object from its binary form; throws on malformed bytes. */
  static newFromBinaryData(bytes: Uint8Array | ArrayBuffer | number[]): SFSObject {
    return decodeObject(toBytes(bytes))
  }

  toBinary(): Uint8Array {
    return encodeObject(this)
  }

  /** The entries as this object's own, converting a view on first need. */
  private own(): Map<string, SFSEntry> {
    let m = this.map
    if (m !== null) return m
    m = new Map()
    const s = this.src
    if (s !== null) {
      const c = this.cache
      const keys = Object.keys(s)
      for (let i = 0; i < keys.length; i++) {
        const k = keys[i]
        m.set(k, cacheGet(c, k) ?? keyedEntry(k, s[k]))
      }
      this.src = null
      this.cache = null
    }
    return (this.map = m)
  }

  /** The entry under key of a view, converted once and kept. */
  private viewEntry(s: Record<string, unknown>, key: string): SFSEntry | undefined {
    const c = this.cache
    let e = cacheGet(c, key)
    if (e !== undefined) return e
    if (!isOwnEnumerable.call(s, key)) return undefined
    e = keyedEntry(key, s[key])
    this.cache = cachePut(c, key, e)
    return e
  }

  private entry(key: string): SFSEntry | undefined {
    const s = this.src
    if (s !== null) return this.viewEntry(s, key)
    const m = this.map
    return m === null ? undefined : m.get(key)
  }

  /** A getter: straight from the JSON for primitives of a view, else through the entry. */
  private get<R>(key: string, type: number, conv: (v: unknown) => R): R | null {
    const s = this.src
    if (s === null) {
      const m = this.map
      return read(m === null ? undefined : m.get(key), type, conv)
    }
    const v = s[key]
    switch (typeof v) {
      case 'number':
        // the entry is LONG or DOUBLE holding v; only getDouble takes v as it stands (NaN included)
        return type === T.DOUBLE ? (v as R) : conv(v)
      case 'boolean':
        return conv(v)
      case 'string':
        if (key !== DETAILS) return conv(v)
        break
      case 'object':
        if (v === null) return conv(null)
        break
    }
    return read(this.viewEntry(s, key), type, conv)
  }

  size(): number {
    const s = this.src
    if (s !== null) return Object.keys(s).length
    const m = this.map
    return m === null ? 0 : m.size
  }

  containsKey(key: string): boolean {
    const s = this.src
    if (s !== null) return isOwnEnumerable.call(s, key)
    const m = this.map
    return m !== null && m.has(key)
  }

  getKeysArray(): string[] {
    const s = this.src
    if (s !== null) return Object.keys(s)
    const m = this.map
    return m === null ? [] : [...m.keys()]
  }

  removeElement(key: string): void {
    this.own().delete(key)
  }

  /** True when the key holds NULL (or is absent). */
  isNull(key: string): boolean {
    const t = this.getType(key)
    return t === null || t === T.NULL
  }

  /** Type id of the value under key, or null when absent. */
  getType(key: string): SFSDataTypeId | null {
    const s = this.src
    if (s !== null && key !== DETAILS) {
      const t = primitiveType(s[key])
      if (t >= 0) return t as SFSDataTypeId
    }
    return this.entry(key)?.t ?? null
  }

  /** The raw entry under key (type id and value), for codecs. */
  getEntry(key: string): SFSEntry | undefined {
    return this.entry(key)
  }

  /** Entries in insertion order, for codecs. */
  _entries(): IterableIterator<[string, SFSEntry]> {
    return this.own().entries()
  }

  /** Stores an entry as it stands (the caller vouches for the type/value pairing). */
  putEntry(key: string, e: SFSEntry): void {
    this.own().set(key, e)
  }

  putNull(key: string): void { this.own().set(key, put(T.NULL, null)) }
  putBool(key: string, v: boolean): void { this.own().set(key, put(T.BOOL, v)) }
  putByte(key: string, v: number): void { this.own().set(key, put(T.BYTE, v)) }
  putShort(key: string, v: number): void { this.own().set(key, put(T.SHORT, v)) }
  putInt(key: string, v: number): void { this.own().set(key, put(T.INT, v)) }
  putLong(key: string, v: number): void { this.own().set(key, put(T.LONG, v)) }
  putFloat(key: string, v: number): void { this.own().set(key, put(T.FLOAT, v)) }
  putDouble(key: string, v: number): void { this.own().set(key, put(T.DOUBLE, v)) }
  putUtfString(key: string, v: string): void { this.own().set(key, put(T.UTF_STRING, v)) }
  putText(key: string, v: string): void { this.own().set(key, put(T.TEXT, v)) }
  putBoolArray(key: string, v: boolean[]): void { this.own().set(key, put(T.BOOL_ARRAY, v)) }
  putByteArray(key: string, v: Uint8Array): void { this.own().set(key, put(T.BYTE_ARRAY, v)) }
  putShortArray(key: string, v: number[]): void { this.own().set(key, put(T.SHORT_ARRAY, v)) }
  putIntArray(key: string, v: number[]): void { this.own().set(key, put(T.INT_ARRAY, v)) }
  putLongArray(key: string, v: number[]): void { this.own().set(key, put(T.LONG_ARRAY, v)) }
  putFloatArray(key: string, v: number[]): void { this.own().set(key, put(T.FLOAT_ARRAY, v)) }
  putDoubleArray(key: string, v: number[]): void { this.own().set(key, put(T.DOUBLE_ARRAY, v)) }
  putUtfStringArray(key: string, v: string[]): void { this.own().set(key, put(T.UTF_STRING_ARRAY, v)) }
  putSFSArray(key: string, v: SFSArray): void { this.own().set(key, put(T.SFS_ARRAY, v)) }
  putSFSObject(key: string, v: SFSObject): void { this.own().set(key, put(T.SFS_OBJECT, v)) }

  getBool(key: string): boolean | null { return this.get(key, T.BOOL, toBool) }
  getByte(key: string): number | null { return this.get(key, T.BYTE, toInt) }
  getShort(key: string): number | null { return this.get(key, T.SHORT, toInt) }
  getInt(key: string): number | null { return this.get(key, T.INT, toInt) }
  getLong(key: string): number | null { return this.get(key, T.LONG, toNumber) }
  getFloat(key: string): number | null { return this.get(key, T.FLOAT, toNumber) }
  getDouble(key: string): number | null { return this.get(key, T.DOUBLE, toNumber) }
  getUtfString(key: string): string | null { return this.get(key, T.UTF_STRING, toText) }
  getText(key: string): string | null { return this.get(key, T.TEXT, toText) }
  getByteArray(key: string): Uint8Array | null { return this.get(key, -1, toBytes) }
  getSFSObject(key: string): SFSObject | null { return this.get(key, T.SFS_OBJECT, toObject) }

  /**
   * The typed object held in binary form under key (the "details" of a
   * record): null when absent, empty or not a typed object. Same result as
   * decoding getByteArray(key), without the round trip for details that
   * arrived as JSON; the object returned is then the field's value, so
   * changes to it show in the field.
   */
  getDetails(key = 'details'): SFSObject | null {
    const e = this.entry(key)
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
  getSFSArray(key: string): SFSArray | null { return this.get(key, T.SFS_ARRAY, toArray) }
  getBoolArray(key: string): boolean[] | null { return this.get(key, -1, boolList) }
  getShortArray(key: string): number[] | null { return this.get(key, -1, intList) }
  getIntArray(key: string): number[] | null { return this.get(key, -1, intList) }
  getLongArray(key: string): number[] | null { return this.get(key, -1, numList) }
  getFloatArray(key: string): number[] | null { return this.get(key, -1, numList) }
  getDoubleArray(key: string): number[] | null { return this.get(key, -1, numList) }
  getUtfStringArray(key: string): string[] | null { return this.get(key, -1, textList) }
}

/** An element index of a view: an integer within the JSON array (a hole included). */
function inArray(s: unknown[], i: number): boolean {
  return Number.isInteger(i) && i >= 0 && i < s.length
}

export class SFSArray {
  /** Entries in order once the array is its own; null while empty or a view. */
  private items: SFSEntry[] | null = null
  /** The received JSON array this is a view of, until the first write. */
  private src: unknown[] | null = null
  /** Elements of src converted so far, by index. */
  private cache: (SFSEntry | undefined)[] | null = null

  static newInstance(): SFSArray {
    return new SFSArray()
  }

  /** A view of a received JSON array, for the JSON codec. */
  static _view(json: unknown[]): SFSArray {
    const a = new SFSArray()
    a.src = json
    return a
  }

  static newFromBinaryData(bytes: Uint8Array | ArrayBuffer | number[]): SFSArray {
    return decodeArray(toBytes(bytes))
  }

  toBinary(): Uint8Array {
    return encodeArray(this)
  }

  private own(): SFSEntry[] {
    let it = this.items
    if (it !== null) return it
    it = []
    const s = this.src
    if (s !== null) {
      const c = this.cache
      for (let i = 0; i < s.length; i++) it.push((c === null ? undefined : c[i]) ?? elementEntry(s[i]))
      this.src = null
      this.cache = null
    }
    return (this.items = it)
  }

  private viewEntry(s: unknown[], i: number): SFSEntry | undefined {
    let c = this.cache
    let e = c === null ? undefined : c[i]
    if (e !== undefined) return e
    if (!inArray(s, i)) return undefined
    e = elementEntry(s[i])
    if (c === null) c = this.cache = new Array<SFSEntry | undefined>(s.length)
    c[i] = e
    return e
  }

  private entry(i: number): SFSEntry | undefined {
    const s = this.src
    if (s !== null) return this.viewEntry(s, i)
    const it = this.items
    return it === null ? undefined : it[i]
  }

  private get<R>(i: number, type: number, conv: (v: unknown) => R): R | null {
    const s = this.src
    if (s === null) {
      const it = this.items
      return read(it === null ? undefined : it[i], type, conv)
    }
    const v = s[i]
    switch (typeof v) {
      case 'number':
        return type === T.DOUBLE ? (v as R) : conv(v)
      case 'boolean':
      case 'string':
        return conv(v)
      case 'object':
        if (v === null) return conv(null)
        break
      case 'undefined':
        // a hole is NULL; past the end is absent
        return inArray(s, i) ? conv(null) : null
    }
    return read(this.viewEntry(s, i), type, conv)
  }

  size(): number {
    const s = this.src
    if (s !== null) return s.length
    const it = this.items
    return it === null ? 0 : it.length
  }

  getType(index: number): SFSDataTypeId | null {
    const s = this.src
    if (s !== null) {
      const v = s[index]
      if (typeof v === 'string') return T.UTF_STRING
      if (v === undefined) return inArray(s, index) ? T.NULL : null
      const t = primitiveType(v)
      if (t >= 0) return t as SFSDataTypeId
    }
    return this.entry(index)?.t ?? null
  }

  getEntry(index: number): SFSEntry | undefined {
    return this.entry(index)
  }

  isNull(index: number): boolean {
    const t = this.getType(index)
    return t === null || t === T.NULL
  }

  /** Entries in order, for codecs. */
  _items(): readonly SFSEntry[] {
    return this.own()
  }

  /** The raw values in order (lists read by the array getters of an object). */
  _values(): unknown[] {
    return this.own().map((e) => e.v)
  }

  addEntry(e: SFSEntry): void {
    this.own().push(e)
  }

  addNull(): void { this.own().push(put(T.NULL, null)) }
  addBool(v: boolean): void { this.own().push(put(T.BOOL, v)) }
  addByte(v: number): void { this.own().push(put(T.BYTE, v)) }
  addShort(v: number): void { this.own().push(put(T.SHORT, v)) }
  addInt(v: number): void { this.own().push(put(T.INT, v)) }
  addLong(v: number): void { this.own().push(put(T.LONG, v)) }
  addFloat(v: number): void { this.own().push(put(T.FLOAT, v)) }
  addDouble(v: number): void { this.own().push(put(T.DOUBLE, v)) }
  addUtfString(v: string): void { this.own().push(put(T.UTF_STRING, v)) }
  addText(v: string): void { this.own().push(put(T.TEXT, v)) }
  addBoolArray(v: boolean[]): void { this.own().push(put(T.BOOL_ARRAY, v)) }
  addByteArray(v: Uint8Array): void { this.own().push(put(T.BYTE_ARRAY, v)) }
  addShortArray(v: number[]): void { this.own().push(put(T.SHORT_ARRAY, v)) }
  addIntArray(v: number[]): void { this.own().push(put(T.INT_ARRAY, v)) }
  addLongArray(v: number[]): void { this.own().push(put(T.LONG_ARRAY, v)) }
  addFloatArray(v: number[]): void { this.own().push(put(T.FLOAT_ARRAY, v)) }
  addDoubleArray(v: number[]): void { this.own().push(put(T.DOUBLE_ARRAY, v)) }
  addUtfStringArray(v: string[]): void { this.own().push(put(T.UTF_STRING_ARRAY, v)) }
  addSFSArray(v: SFSArray): void { this.own().push(put(T.SFS_ARRAY, v)) }
  addSFSObject(v: SFSObject): void { this.own().push(put(T.SFS_OBJECT, v)) }

  getBool(i: number): boolean | null { return this.get(i, T.BOOL, toBool) }
  getByte(i: number): number | null { return this.get(i, T.BYTE, toInt) }
  getShort(i: number): number | null { return this.get(i, T.SHORT, toInt) }
  getInt(i: number): number | null { return this.get(i, T.INT, toInt) }
  getLong(i: number): number | null { return this.get(i, T.LONG, toNumber) }
  getFloat(i: number): number | null { return this.get(i, T.FLOAT, toNumber) }
  getDouble(i: number): number | null { return this.get(i, T.DOUBLE, toNumber) }
  getUtfString(i: number): string | null { return this.get(i, T.UTF_STRING, toText) }
  getText(i: number): string | null { return this.get(i, T.TEXT, toText) }
  getByteArray(i: number): Uint8Array | null { return this.get(i, -1, toBytes) }
  getSFSObject(i: number): SFSObject | null { return this.get(i, T.SFS_OBJECT, toObject) }
  getSFSArray(i: number): SFSArray | null { return this.get(i, T.SFS_ARRAY, toArray) }
}
