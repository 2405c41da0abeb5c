import { SFSDataType as T, type SFSDataTypeId, type SFSEntry, checkLong, checkLongs } from './types'
import {
  DETAILS,
  DetailBytes,
  Lent,
  asEntry,
  boolList,
  intList,
  link,
  linked,
  takeListed,
  numList,
  primitiveType,
  put,
  read,
  readConverted,
  textList,
  toArray,
  toBool,
  toBytes,
  toInt,
  toNumber,
  toObject,
  toText,
} from './conversion'
import type { SFSArray } from './array'
import type { Converted } from './conversion'

// A typed object: string keys in insertion order, each holding one typed
// entry; what every message and record travels as.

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

const isOwnEnumerable = Object.prototype.propertyIsEnumerable

/**
 * An object as JSON.parse makes it, which a view may read in place; anything
 * else with the shape of an object is copied entry by entry, so that its
 * prototype is never consulted.
 */
export function isPlainJson(v: object): boolean {
  const proto: unknown = Object.getPrototypeOf(v)
  return proto === Object.prototype || proto === null
}

// Converted entries of a view. Most views convert one or two entries (their
// "details", a nested list), for which a short key/entry list beats a Map;
// one holding many (the "p" of a sync push, a record per key) moves to a Map.
type EntryCache = unknown[] | Map<string, Converted> | null
const SMALL_CACHE = 16

function cacheGet(c: EntryCache, key: string): Converted | undefined {
  if (c === null) return undefined
  if (c instanceof Map) return c.get(key)
  for (let i = 0; i < c.length; i += 2) if (c[i] === key) return c[i + 1] as Converted
  return undefined
}

function cachePut(c: EntryCache, key: string, e: Converted): EntryCache {
  if (c === null) return [key, e]
  if (c instanceof Map) return c.set(key, e)
  if (c.length < SMALL_CACHE) {
    c.push(key, e)
    return c
  }
  const m = new Map<string, Converted>()
  for (let i = 0; i < c.length; i += 2) m.set(c[i] as string, c[i + 1] as Converted)
  return m.set(key, e)
}

export class SFSObject {
  /** Entries in insertion order once the object is its own; null while empty or a view. */
  private map: Map<string, SFSEntry> | null = null
  /** The received JSON this object is a view of, until the first write. */
  private src: Record<string, unknown> | null = null
  /** The first entry of src converted, kept here rather than in a list of its own (most views convert one). */
  private key1: string | null = null
  private value1: Converted | null = null
  /** Further entries of src converted so far. */
  private cache: EntryCache = null
  /** src comes from received text whose walk proved every object in it fits the binary form (see parseJsonToSfs). */
  private fits = false
  /** The walk this object is lent by (see Lent), which lends what is read from it too; null for an object of its own. */
  private lent: Lent | null = null

  static newInstance(): SFSObject {
    return new SFSObject()
  }

  /** A view of received JSON (an object with the plain prototype), for the JSON codec. */
  static _view(json: Record<string, unknown>, fits: boolean): SFSObject {
    const o = new SFSObject()
    o.src = json
    o.fits = fits
    return o
  }

  /** Reads a typed object from its binary form; throws on malformed bytes. */
  static newFromBinaryData(bytes: Uint8Array | ArrayBuffer | number[]): SFSObject {
    return linked.decodeObject(toBytes(bytes))
  }

  toBinary(): Uint8Array {
    return linked.encodeObject(this)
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
        const kept = k === this.key1 ? this.value1! : cacheGet(c, k)
        m.set(k, kept === undefined ? linked.keyedEntry(k, s[k], this.fits) : asEntry(kept))
      }
      this.src = null
      this.cache = null
      this.key1 = null
      this.value1 = null
    }
    return (this.map = m)
  }

  /** The value under key of a view, converted once and kept. */
  private viewValue(s: Record<string, unknown>, key: string): Converted | undefined {
    if (key === this.key1) return this.value1!
    const e = cacheGet(this.cache, key)
    return e !== undefined ? e : this.convert(s, key, s[key])
  }

  /** viewValue for a key not kept yet, whose JSON value v has just been read. */
  private convert(s: Record<string, unknown>, key: string, v: unknown): Converted | undefined {
    if (!isOwnEnumerable.call(s, key)) return undefined
    const e = linked.keyedValue(key, v, this.fits, this.lent)
    const c = this.cache
    if (this.key1 === null) {
      this.key1 = key
      this.value1 = e
    } else {
      this.cache = cachePut(c, key, e)
    }
    return e
  }

  private entry(key: string): SFSEntry | undefined {
    const s = this.src
    if (s !== null) {
      const c = this.viewValue(s, key)
      return c === undefined ? undefined : asEntry(c)
    }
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
    return readConverted(this.viewValue(s, key), type, conv)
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
  /** Refuses a value outside the signed 64-bit range, which would wrap on the way out. */
  putLong(key: string, v: number): void { this.own().set(key, put(T.LONG, checkLong(v))) }
  putFloat(key: string, v: number): void { this.own().set(key, put(T.FLOAT, v)) }
  putDouble(key: string, v: number): void { this.own().set(key, put(T.DOUBLE, v)) }
  putUtfString(key: string, v: string): void { this.own().set(key, put(T.UTF_STRING, v)) }
  putText(key: string, v: string): void { this.own().set(key, put(T.TEXT, v)) }
  putBoolArray(key: string, v: boolean[]): void { this.own().set(key, put(T.BOOL_ARRAY, v)) }
  putByteArray(key: string, v: Uint8Array): void { this.own().set(key, put(T.BYTE_ARRAY, v)) }
  putShortArray(key: string, v: number[]): void { this.own().set(key, put(T.SHORT_ARRAY, v)) }
  putIntArray(key: string, v: number[]): void { this.own().set(key, put(T.INT_ARRAY, v)) }
  putLongArray(key: string, v: number[]): void { this.own().set(key, put(T.LONG_ARRAY, checkLongs(v))) }
  putFloatArray(key: string, v: number[]): void { this.own().set(key, put(T.FLOAT_ARRAY, v)) }
  putDoubleArray(key: string, v: number[]): void { this.own().set(key, put(T.DOUBLE_ARRAY, v)) }
  putUtfStringArray(key: string, v: string[]): void { this.own().set(key, put(T.UTF_STRING_ARRAY, v)) }
  putSFSArray(key: string, v: SFSArray): void { this.own().set(key, put(T.SFS_ARRAY, v)) }
  putSFSObject(key: string, v: SFSObject): void { this.own().set(key, put(T.SFS_OBJECT, v)) }

  // The getters records read most take a view's JSON value as it stands when
  // it needs no conversion (what get() would give too); the rest go through get().
  getBool(key: string): boolean | null {
    const s = this.src
    const v = s === null ? undefined : s[key]
    return typeof v === 'boolean' ? v : this.get(key, T.BOOL, toBool)
  }
  getByte(key: string): number | null { return this.get(key, T.BYTE, toInt) }
  getShort(key: string): number | null { return this.get(key, T.SHORT, toInt) }
  getInt(key: string): number | null {
    const s = this.src
    const v = s === null ? undefined : s[key]
    return typeof v === 'number' ? toInt(v) : this.get(key, T.INT, toInt)
  }
  getLong(key: string): number | null {
    const s = this.src
    const v = s === null ? undefined : s[key]
    return typeof v === 'number' && v === v ? v : this.get(key, T.LONG, toNumber)
  }
  getFloat(key: string): number | null { return this.get(key, T.FLOAT, toNumber) }
  getDouble(key: string): number | null {
    const s = this.src
    const v = s === null ? undefined : s[key]
    return typeof v === 'number' ? v : this.get(key, T.DOUBLE, toNumber)
  }
  getUtfString(key: string): string | null {
    const s = this.src
    const v = s === null ? undefined : s[key]
    return typeof v === 'string' && key !== DETAILS ? v : this.get(key, T.UTF_STRING, toText)
  }
  getText(key: string): string | null { return this.get(key, T.TEXT, toText) }
  getByteArray(key: string): Uint8Array | null { return this.get(key, -1, toBytes) }
  getSFSObject(key: string): SFSObject | null { return this.nested(key, T.SFS_OBJECT, toObject) }

  /**
   * getSFSObject and getSFSArray: a view's nested object or array is its
   * kept view after the first read, handed out without the general
   * conversion path (a sync push reads thousands).
   */
  private nested<R>(key: string, type: number, conv: (v: unknown) => R): R | null {
    const s = this.src
    if (s !== null && key !== DETAILS) {
      const v = s[key]
      if (typeof v === 'object' && v !== null) {
        let c = key === this.key1 ? this.value1! : cacheGet(this.cache, key)
        if (c === undefined) c = this.convert(s, key, v)
        return readConverted(c, type, conv)
      }
    }
    return this.get(key, type, conv)
  }

  /**
   * The typed object held in binary form under key (the "details" of a
   * record): null when absent, empty or not a typed object. Same result as
   * decoding getByteArray(key), without the round trip for details that
   * arrived as JSON; the object returned is then the field's value, so
   * changes to it show in the field.
   */
  getDetails(key = 'details'): SFSObject | null {
    const s = this.src
    const m = this.map
    const c = s !== null ? this.viewValue(s, key) : m === null ? undefined : m.get(key)
    if (c === undefined) return null
    if (c instanceof DetailBytes) return c.share()
    if (c instanceof SFSObject) return c
    const e = asEntry(c)
    if (e.v instanceof DetailBytes) return e.v.share()
    if (e.t === T.SFS_OBJECT && e.v instanceof SFSObject) return e.v
    const bytes = toBytes(e.v)
    if (bytes.length === 0) return null
    try {
      return linked.decodeObject(bytes)
    } catch {
      return null
    }
  }
  getSFSArray(key: string): SFSArray | null { return this.nested(key, T.SFS_ARRAY, toArray) }

  /**
   * Calls fn(key, object) for each key, in order, whose value getSFSObject
   * would give as a typed object (the records of a sync push).
   *
   * For a view of received JSON, a nested object not read before is lent as
   * a reader valid only during that call, and so is every typed object,
   * typed array and detail object read from it: fn reads what it needs (the
   * values the getters give are its own to keep: numbers, strings, byte and
   * number arrays) and keeps no typed object it was lent, nor anything
   * written to one. The walk hands the same readers to the next record, and
   * closes them when it ends: using one afterwards fails with a clear error.
   * A reader is not the object getSFSObject gives for the key. Reading
   * thousands of records this way makes no typed object per record, per
   * detail or per line, which is most of what decoding a large push would
   * allocate beyond its records. Entries already converted, and entries of
   * an object that is its own, are handed over as getSFSObject gives them.
   */
  forEachObject(fn: (key: string, o: SFSObject) => void): void {
    const s = this.src
    if (s === null) {
      for (const key of this.getKeysArray()) {
        const o = this.getSFSObject(key)
        if (o !== null) fn(key, o)
      }
      return
    }
    // the walk of received text may have read this object's entries already
    const listed = takeListed(s)
    const keys = listed === undefined ? Object.keys(s) : listed.keys
    let lent: Lent | null = null
    try {
      for (let i = 0; i < keys.length; i++) {
        const key = keys[i]
        const v = listed === undefined ? s[key] : listed.values[i]
        // only a plain JSON object not converted yet, of a view not written to since, is read in place
        if (
          this.src === s && key !== DETAILS && typeof v === 'object' && v !== null && !Array.isArray(v) &&
          key !== this.key1 && cacheGet(this.cache, key) === undefined && isPlainJson(v)
        ) {
          if (lent === null) lent = new Lent()
          else lent.next()
          fn(key, lent.object(v as Record<string, unknown>, this.fits))
        } else {
          const o = this.getSFSObject(key)
          if (o !== null) fn(key, o)
        }
      }
    } finally {
      lent?.close()
    }
  }

  /** Makes this object a fresh view of json, dropping everything it held: a reader lent by lent (see Lent). */
  _lend(json: Record<string, unknown>, fits: boolean, lent: Lent | null): void {
    this.src = json
    this.fits = fits
    this.lent = lent
    this.map = null
    this.key1 = null
    this.value1 = null
    this.cache = null
  }
  getBoolArray(key: string): boolean[] | null { return this.get(key, -1, boolList) }
  getShortArray(key: string): number[] | null { return this.get(key, -1, intList) }
  getIntArray(key: string): number[] | null { return this.get(key, -1, intList) }
  getLongArray(key: string): number[] | null { return this.get(key, -1, numList) }
  getFloatArray(key: string): number[] | null { return this.get(key, -1, numList) }
  getDoubleArray(key: string): number[] | null { return this.get(key, -1, numList) }
  getUtfStringArray(key: string): string[] | null { return this.get(key, -1, textList) }
}

link({ SFSObject })
