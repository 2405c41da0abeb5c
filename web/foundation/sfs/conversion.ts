// The lenient conversions behind the getters of typed objects and arrays, and
// the value of a "details" byte field that arrived as JSON.
//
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
//
// The object, the array and the two codecs each need the others: an object
// holds arrays that hold objects, a getter reads a view of received JSON, and
// toBinary writes the binary form. So that no module imports one that imports
// it back, each of them hands this module its part when it loads (`link`),
// and everything here and in the classes reaches the others through `linked`.
// sfs/index.ts loads all four; import typed objects from there.
import { SFSDataType as T, type SFSDataTypeId, type SFSEntry } from './types'
import { base64ToBytes } from './base64'
import { isLongText } from './utf8'
import type { SFSObject } from './object'
import type { SFSArray } from './array'

export interface Linked {
  SFSObject: typeof SFSObject
  SFSArray: typeof SFSArray
  /** JSON object or array → its typed form, read in place (the JSON codec). */
  jsonToSfs(json: unknown): SFSObject
  jsonArrayToSfs(json: unknown): SFSArray
  /** The typed entry of a JSON value under key in an object, or as an array element (the JSON codec). */
  keyedEntry(key: string, v: unknown, fits: boolean): SFSEntry
  elementEntry(v: unknown, fits: boolean): SFSEntry
  /** As keyedEntry and elementEntry, but a nested object or array comes as itself (see Converted). */
  keyedValue(key: string, v: unknown, fits: boolean, lent: Lent | null): Converted
  elementValue(v: unknown, fits: boolean, lent: Lent | null): Converted
  /** The binary codec. */
  encodeObject(o: SFSObject): Uint8Array
  encodeArray(a: SFSArray): Uint8Array
  decodeObject(bytes: Uint8Array): SFSObject
  decodeArray(bytes: Uint8Array): SFSArray
}

function notLoaded(): never {
  throw new Error('Typed-object codecs are not loaded; import typed objects from sfs/index')
}

/** Stands in for a class not loaded yet: nothing is an instance of it. */
class Unlinked {}

export const linked: Linked = {
  SFSObject: Unlinked as unknown as typeof SFSObject,
  SFSArray: Unlinked as unknown as typeof SFSArray,
  jsonToSfs: notLoaded,
  jsonArrayToSfs: notLoaded,
  keyedEntry: notLoaded,
  elementEntry: notLoaded,
  keyedValue: notLoaded,
  elementValue: notLoaded,
  encodeObject: notLoaded,
  encodeArray: notLoaded,
  decodeObject: notLoaded,
  decodeArray: notLoaded,
}

export function link(part: Partial<Linked>): void {
  Object.assign(linked, part)
}

export const DETAILS = 'details'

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
  constructor(public obj: SFSObject) {}

  /** Makes this the value of another detail object, as new (the pool of lent readers reuses it). */
  _lend(obj: SFSObject): this {
    this.obj = obj
    this.bytes = null
    this.shared = false
    return this
  }

  /** The binary form; once the object has been handed out it is built from the object as it now stands. */
  get(): Uint8Array {
    if (this.shared) return linked.encodeObject(this.obj)
    return (this.bytes ??= linked.encodeObject(this.obj))
  }

  share(): SFSObject {
    this.shared = true
    this.bytes = null
    return this.obj
  }
}

/**
 * The keys and values of a large container of received text, in the order
 * Object.keys gives them, as the walk of that text read them (see
 * parseJsonToSfs). A walk over its records takes them from here: reading
 * them again would cost about as much as the walk's own reading, since V8
 * turns every key of records by id from a number into text and back.
 * Received JSON is never written to, so the lists stay what it holds.
 */
export interface ListedEntries {
  json: object
  keys: string[]
  values: unknown[]
}

/**
 * The large containers of the text received last, each until a walk over
 * its records takes it; the next text received drops those left.
 */
export const listed: ListedEntries[] = []

/** The listing of json, taken out of listed; undefined when there is none. */
export function takeListed(json: object): ListedEntries | undefined {
  for (let i = 0; i < listed.length; i++) {
    const e = listed[i]
    if (e.json === json) {
      listed.splice(i, 1)
      return e
    }
  }
  return undefined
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
  if (v instanceof linked.SFSArray) return Uint8Array.from(v._values(), toInt)
  // A detail object that stayed an object (it could not be serialised when it
  // arrived) is handed to its reader in binary form, so the record keeps it.
  if (v instanceof linked.SFSObject) {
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
    typeof v === 'object' && v !== null && !Array.isArray(v) && !(v instanceof linked.SFSObject) &&
    !(v instanceof linked.SFSArray) && !(v instanceof DetailBytes) && !ArrayBuffer.isView(v)
  )
}

export function toObject(v: unknown): SFSObject | null {
  if (v instanceof linked.SFSObject) return v
  if (isPlainObject(v)) return linked.jsonToSfs(v)
  return null
}

export function toArray(v: unknown): SFSArray | null {
  if (v instanceof linked.SFSArray) return v
  if (Array.isArray(v)) return linked.jsonArrayToSfs(v)
  return null
}

function toList(v: unknown): unknown[] {
  if (v instanceof linked.SFSArray) return v._values()
  if (Array.isArray(v)) return v
  return []
}

export const boolList = (v: unknown) => toList(v).map(toBool)
export const intList = (v: unknown) => toList(v).map(toInt)
export const numList = (v: unknown) => toList(v).map(toNumber)
export const textList = (v: unknown) => toList(v).map(toText)

/** The stored value when the entry has the wanted type, else its lenient conversion; null when absent. */
export function read<R>(e: SFSEntry | undefined, type: number, conv: (v: unknown) => R): R | null {
  if (e === undefined) return null
  if (e.t === type && e.v !== null && e.v !== undefined) return e.v as R
  return conv(e.v)
}

/**
 * What a view keeps of a converted JSON value: a nested typed object or array
 * as itself (its type is SFS_OBJECT or SFS_ARRAY, nothing else holds one), a
 * "details" object as its DetailBytes (BYTE_ARRAY), anything else as its
 * entry. Reading a sync push converts thousands of nested values; an entry
 * object for each would be garbage for nothing.
 */
export type Converted = SFSEntry | SFSObject | SFSArray | DetailBytes

export function asEntry(c: Converted): SFSEntry {
  if (c instanceof linked.SFSObject) return { t: T.SFS_OBJECT, v: c }
  if (c instanceof linked.SFSArray) return { t: T.SFS_ARRAY, v: c }
  if (c instanceof DetailBytes) return { t: T.BYTE_ARRAY, v: c }
  return c
}

/** read() of a kept conversion. */
export function readConverted<R>(c: Converted | undefined, type: number, conv: (v: unknown) => R): R | null {
  if (c === undefined) return null
  if (c instanceof linked.SFSObject) return type === T.SFS_OBJECT ? (c as R) : conv(c)
  if (c instanceof linked.SFSArray) return type === T.SFS_ARRAY ? (c as R) : conv(c)
  if (c instanceof DetailBytes) return conv(c)
  return read(c, type, conv)
}

export function put(t: SFSDataTypeId, v: unknown): SFSEntry {
  return { t, v }
}

/** The type a JSON primitive gets as an object entry (not under "details"), or -1 for anything else. */
export function primitiveType(v: unknown): number {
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

/**
 * What forEachObject lends while one record is read: the record's reader and
 * every object, array and detail read from it (the "details" of a ticket, its
 * list of lines, each line). Decoding a push reads thousands of records; a
 * typed object of its own for each of those would be garbage for nothing, so
 * the walk keeps one set and hands the same ones to the next record. Nothing
 * lent may be kept past the call it was lent to: when the walk ends, every
 * reader it lent is closed, and reading or writing one then fails with a
 * clear error instead of giving what another record held.
 */
export class Lent {
  private readonly objects: SFSObject[] = []
  private readonly arrays: SFSArray[] = []
  private readonly details: DetailBytes[] = []
  private nObjects = 0
  private nArrays = 0
  private nDetails = 0

  /** Starts the next record: everything lent for the one before is taken back. */
  next(): void {
    this.nObjects = 0
    this.nArrays = 0
    this.nDetails = 0
  }

  object(json: Record<string, unknown>, fits: boolean): SFSObject {
    let o = this.objects[this.nObjects]
    if (o === undefined) {
      o = new linked.SFSObject()
      this.objects.push(o)
    }
    this.nObjects++
    o._lend(json, fits, this)
    return o
  }

  array(json: unknown[], fits: boolean): SFSArray {
    let a = this.arrays[this.nArrays]
    if (a === undefined) {
      a = new linked.SFSArray()
      this.arrays.push(a)
    }
    this.nArrays++
    a._lend(json, fits, this)
    return a
  }

  detail(obj: SFSObject): DetailBytes {
    let d = this.details[this.nDetails]
    if (d === undefined) {
      d = new DetailBytes(obj)
      this.details.push(d)
    }
    this.nDetails++
    return d._lend(obj)
  }

  /** Ends the walk: every reader lent fails from now on. */
  close(): void {
    for (const o of this.objects) o._lend(CLOSED_JSON, false, null)
    for (const a of this.arrays) a._lend(CLOSED_LIST, false, null)
    this.objects.length = 0
    this.arrays.length = 0
    this.details.length = 0
  }
}

function readAfterCall(): never {
  throw new Error('A typed object lent to a call of forEachObject was used after that call; read what the record needs during the call')
}

// What a closed reader views: any read, key walk or write through it fails.
const closing: ProxyHandler<object> = {
  get: readAfterCall,
  has: readAfterCall,
  ownKeys: readAfterCall,
  getOwnPropertyDescriptor: readAfterCall,
  set: readAfterCall,
  defineProperty: readAfterCall,
  deleteProperty: readAfterCall,
  getPrototypeOf: readAfterCall,
}
const CLOSED_JSON = new Proxy({}, closing) as Record<string, unknown>
const CLOSED_LIST = new Proxy([], closing) as unknown[]
