// The JSON form of typed objects: what travels on the WebSocket. JSON carries
// no types, so sending loses them and receiving guesses them (numbers become
// LONG or DOUBLE, arrays SFS_ARRAY); the lenient getters give the wanted
// types back.
//
// The byte field "details" is the exception: it holds a typed object in
// binary form, and travels as that object in JSON form, nested in place.
//
// "details" inside arrays. A sync push carries records as object entries of
// "p" inside the objects of the array "updates", and records also sit as
// objects inside arrays of other records. The "details" rule therefore applies
// to every object entry named "details" at any depth, including objects that
// are elements of arrays; it only never applies to an array element itself
// (an element has no key). Both directions follow this one rule, so a record
// read from a sync push keeps its details, and a record sent back carries
// them as a nested object again. As a second line, getByteArray on a
// "details" that stayed a typed object (its binary form could not be built)
// gives that object's binary form, so a reader never silently sees nothing.
//
// Every way through here counts the nesting against MAX_NESTING_DEPTH, the
// limit the binary form keeps, and fails with a clear error beyond it rather
// than running out of stack; and every key, "__proto__" too, becomes a plain
// field of the JSON made, never its prototype.
import { SFSDataType as T, type SFSEntry, MAX_KEY_BYTES, MAX_NESTING_DEPTH, checkLong, checkLongs, inLongRange, nestingError } from './types'
import { DETAILS, DetailBytes, asEntry, link, listed, type Converted, type Lent } from './conversion'
import { SFSObject, isPlainJson } from './object'
import { SFSArray } from './array'
import { bytesToBase64 } from './base64'
import { isLongText, utf8Length } from './utf8'
import { decodeObject } from './binary'

// ---------- typed → JSON ----------

/** The typed object held in a "details" byte field, or null when the bytes are not one (they then travel as Base64). */
function detailsObject(bytes: Uint8Array): SFSObject | null {
  if (bytes.length < 3 || bytes[0] !== T.SFS_OBJECT) return null
  try {
    return decodeObject(bytes)
  } catch {
    return null
  }
}

/** An integral number as JSON; one beyond the signed 64-bit range would reach the service wrapped or rounded. */
function integral(v: unknown): number {
  return checkLong(typeof v === 'number' ? v : Number(v))
}

function entryToJson(e: SFSEntry, key: string | null, depth: number): unknown {
  const v = e.v
  switch (e.t) {
    case T.NULL:
      return null
    case T.BOOL:
      return v === true || v === 1
    case T.INT:
    case T.LONG:
      return integral(v)
    case T.BYTE:
    case T.SHORT:
    case T.FLOAT:
    case T.DOUBLE:
      return typeof v === 'number' ? v : Number(v)
    case T.UTF_STRING:
    case T.TEXT:
      return v == null ? '' : String(v)
    case T.BOOL_ARRAY:
      return (v as unknown[]).map((b) => b === true || b === 1)
    case T.BYTE_ARRAY: {
      if (key !== DETAILS) return bytesToBase64(byteValue(v))
      if (v instanceof DetailBytes) return objectToJson(v.obj, depth + 1)
      const bytes = byteValue(v)
      const o = detailsObject(bytes)
      return o ? objectToJson(o, depth + 1) : bytesToBase64(bytes)
    }
    case T.LONG_ARRAY:
      return checkLongs(Array.from(v as ArrayLike<number>, Number))
    case T.SHORT_ARRAY:
    case T.INT_ARRAY:
    case T.FLOAT_ARRAY:
    case T.DOUBLE_ARRAY:
      return Array.from(v as ArrayLike<number>, Number)
    case T.UTF_STRING_ARRAY:
      return (v as unknown[]).map((s) => (s == null ? '' : String(s)))
    case T.SFS_ARRAY:
      return arrayToJson(v as SFSArray, depth + 1)
    case T.SFS_OBJECT:
      return objectToJson(v as SFSObject, depth + 1)
    default:
      return v
  }
}

/** Byte values may be held as bytes, a buffer, numbers, or anything iterable over bytes. */
function byteValue(v: unknown): Uint8Array {
  if (v instanceof Uint8Array) return v
  if (v instanceof DetailBytes) return v.get()
  if (v instanceof ArrayBuffer) return new Uint8Array(v)
  if (ArrayBuffer.isView(v)) return new Uint8Array(v.buffer, v.byteOffset, v.byteLength)
  if (Array.isArray(v)) return Uint8Array.from(v, (x) => Number(x) || 0)
  if (v != null && typeof (v as Iterable<number>)[Symbol.iterator] === 'function') {
    return Uint8Array.from(v as Iterable<number>, (x) => Number(x) || 0)
  }
  return new Uint8Array(0)
}

/** Sets a field of JSON being made; "__proto__" as an assignment would replace the prototype instead. */
function setField(out: Record<string, unknown>, k: string, v: unknown): void {
  if (k === '__proto__') Object.defineProperty(out, k, { value: v, enumerable: true, writable: true, configurable: true })
  else out[k] = v
}

function objectToJson(o: SFSObject, depth: number): Record<string, unknown> {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('object')
  const out: Record<string, unknown> = {}
  for (const [k, e] of o._entries()) setField(out, k, entryToJson(e, k, depth))
  return out
}

function arrayToJson(a: SFSArray, depth: number): unknown[] {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('array')
  return a._items().map((e) => entryToJson(e, null, depth))
}

/** Typed object → JSON object, typed array → JSON array, null → null, anything else unchanged. */
export function sfsToJson(value: unknown): unknown {
  if (value instanceof SFSObject) return objectToJson(value, 0)
  if (value instanceof SFSArray) return arrayToJson(value, 0)
  if (value === null) return null
  return value
}

/**
 * The JSON text of a typed value, written directly so that keys keep their
 * insertion order even when they look like integers (a plain JavaScript
 * object would move those to the front). This is what goes on the wire.
 */
export function sfsToJsonText(value: unknown): string {
  if (value instanceof SFSObject) return objectText(value, 0)
  if (value instanceof SFSArray) return arrayText(value, 0)
  return JSON.stringify(sfsToJson(value) ?? null)
}

function entryText(e: SFSEntry, key: string | null, depth: number): string {
  if (e.t === T.SFS_OBJECT) return objectText(e.v as SFSObject, depth + 1)
  if (e.t === T.SFS_ARRAY) return arrayText(e.v as SFSArray, depth + 1)
  if (e.t === T.BYTE_ARRAY && key === DETAILS) {
    if (e.v instanceof DetailBytes) return objectText(e.v.obj, depth + 1)
    const bytes = byteValue(e.v)
    const o = detailsObject(bytes)
    return o ? objectText(o, depth + 1) : JSON.stringify(bytesToBase64(bytes))
  }
  return JSON.stringify(entryToJson(e, key, depth)) ?? 'null'
}

function objectText(o: SFSObject, depth: number): string {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('object')
  let s = '{'
  let first = true
  for (const [k, e] of o._entries()) {
    if (!first) s += ','
    first = false
    s += JSON.stringify(k) + ':' + entryText(e, k, depth)
  }
  return s + '}'
}

function arrayText(a: SFSArray, depth: number): string {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('array')
  let s = '['
  const items = a._items()
  for (let i = 0; i < items.length; i++) {
    if (i > 0) s += ','
    s += entryText(items[i], null, depth)
  }
  return s + ']'
}

// ---------- JSON → typed ----------

function isJsonObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v)
}

/**
 * Refuses a JSON value whose objects and arrays nest more deeply than
 * MAX_NESTING_DEPTH (the outermost at depth 0) with a clear error. JSON text
 * read into typed objects is checked with it, so that what is read can
 * always be written out again; a store can check a record with it before
 * keeping it.
 */
export function checkJsonNesting(value: unknown): void {
  if (typeof value === 'object' && value !== null) checkNestingFrom(value, 0)
}

function checkNestingFrom(v: object, depth: number): void {
  if (depth > MAX_NESTING_DEPTH) throw nestingError(Array.isArray(v) ? 'array' : 'object')
  if (ArrayBuffer.isView(v)) return
  if (Array.isArray(v)) {
    for (let i = 0; i < v.length; i++) {
      const x: unknown = v[i]
      if (typeof x === 'object' && x !== null) checkNestingFrom(x, depth + 1)
    }
    return
  }
  // for-in rather than Object.keys: V8 reads each value through the shape's
  // key cache, which keeps this walk a fraction of what parsing costs
  for (const k in v) {
    const x = (v as Record<string, unknown>)[k]
    if (typeof x === 'object' && x !== null) checkNestingFrom(x, depth + 1)
  }
}

function numberEntry(n: number): SFSEntry {
  return Number.isSafeInteger(n) ? { t: T.LONG, v: n } : { t: T.DOUBLE, v: n }
}

/**
 * The value of a "details" field that arrived as JSON: its DetailBytes when
 * it holds an object that fits the binary form. lent: the walk that lends
 * the object read (see Lent), or null.
 */
function detailsValue(v: unknown, fits: boolean, lent: Lent | null): Converted {
  if (v === null || v === undefined) return { t: T.NULL, v: null }
  if (Array.isArray(v)) return { t: T.BYTE_ARRAY, v: Uint8Array.from(v, (x) => (typeof x === 'number' ? x : 0)) }
  if (typeof v === 'object') return binaryDetails(v as Record<string, unknown>, fits, lent)
  if (typeof v === 'string') {
    let parsed: unknown
    try {
      parsed = JSON.parse(v)
    } catch {
      return { t: T.UTF_STRING, v }
    }
    // JSON text of its own, read into typed objects: the same limit applies
    checkJsonNesting(parsed)
    return isJsonObject(parsed) ? binaryDetails(parsed, false, null) : new DetailBytes(new SFSObject())
  }
  return valueEntry(v, fits)
}

// The binary form is checked for what it cannot hold (a key over 255 bytes,
// too many entries, too deep) without being built, on the JSON itself so
// that the detail object stays a view; a detail that cannot be held stays a
// typed object rather than being lost. JSON from text whose walk proved
// every object fits (fits) needs no check.
function binaryDetails(json: Record<string, unknown>, fits: boolean, lent: Lent | null): DetailBytes | SFSObject {
  const o = objectFromJson(json, fits, lent)
  if (!fits && !jsonFitsBinary(json)) return o
  return lent === null ? new DetailBytes(o) : lent.detail(o)
}

/** Longest key, in characters, sure to stay within MAX_KEY_BYTES in UTF-8 (3 bytes per UTF-16 unit at most). */
const MAX_KEY_CHARS = 85

/** Whether the binary form can hold k as a key: a short key surely, a longer one by its UTF-8 length. */
function keyFitsBinary(k: string): boolean {
  return k.length <= MAX_KEY_CHARS || utf8Length(k) <= MAX_KEY_BYTES
}

/**
 * Whether the typed value that JSON object converts to can be written in
 * binary form. A nested "details" is its own binary form (a byte array) when
 * its object fits from depth 0, and otherwise stays an object that fits no
 * deeper. Nested "details" objects are checked one after another rather
 * than inside the check of their holder: a chain of "details" inside
 * "details" starts the depth again at every link, so recursion through it
 * would have no bound.
 */
function jsonFitsBinary(root: object): boolean {
  const details: object[] = []
  if (!fitsFrom(root, 0, details)) return false
  while (details.length > 0) if (!fitsFrom(details.pop()!, 0, details)) return false
  return true
}

/** One binary form's part of the check; nested "details" objects go to the list for later. */
function fitsFrom(json: object, depth: number, details: object[]): boolean {
  if (depth > MAX_NESTING_DEPTH) return false
  if (Array.isArray(json)) {
    if (json.length > 32767) return false
    for (let i = 0; i < json.length; i++) {
      const v: unknown = json[i]
      if (typeof v === 'object' && v !== null && !fitsFrom(v, depth + 1, details)) return false
    }
    return true
  }
  const keys = Object.keys(json)
  if (keys.length > 32767) return false
  for (let i = 0; i < keys.length; i++) {
    const k = keys[i]
    if (!keyFitsBinary(k)) return false
    const v = (json as Record<string, unknown>)[k]
    if (k === DETAILS) {
      const d = detailsJson(v)
      if (d !== null) details.push(d)
    } else if (typeof v === 'object' && v !== null && !fitsFrom(v, depth + 1, details)) return false
  }
  return true
}

/** The JSON object a "details" value holds (given as an object or as JSON text), or null. */
function detailsJson(v: unknown): object | null {
  if (isJsonObject(v)) return v
  if (typeof v !== 'string') return null
  try {
    const parsed: unknown = JSON.parse(v)
    return isJsonObject(parsed) ? parsed : null
  } catch {
    return null
  }
}

function valueEntry(v: unknown, fits: boolean): SFSEntry {
  switch (typeof v) {
    case 'string':
      return { t: isLongText(v) ? T.TEXT : T.UTF_STRING, v }
    case 'number':
      return numberEntry(v)
    case 'boolean':
      return { t: T.BOOL, v }
    case 'object':
      if (v === null) return { t: T.NULL, v: null }
      if (Array.isArray(v)) return { t: T.SFS_ARRAY, v: SFSArray._view(v, fits) }
      return { t: T.SFS_OBJECT, v: objectFromJson(v as Record<string, unknown>, fits) }
    default:
      return { t: T.UTF_STRING, v: String(v) }
  }
}

/**
 * The entry a JSON value gets as an array element. fits: the value comes
 * from text whose one pass proved every object in it fits the binary form.
 */
export function elementEntry(v: unknown, fits: boolean): SFSEntry {
  if (typeof v === 'string') return { t: T.UTF_STRING, v }
  if (v === undefined) return { t: T.NULL, v: null }
  return valueEntry(v, fits)
}

/** A nested JSON object or array as its view: one lent by lent when there is one (see Lent). */
function nestedValue(v: object, fits: boolean, lent: Lent | null): SFSObject | SFSArray {
  if (Array.isArray(v)) return lent === null ? SFSArray._view(v, fits) : lent.array(v, fits)
  return objectFromJson(v as Record<string, unknown>, fits, lent)
}

/** elementEntry, with a nested object or array as itself; lent as for detailsValue. */
export function elementValue(v: unknown, fits: boolean, lent: Lent | null): Converted {
  if (typeof v === 'object' && v !== null) return nestedValue(v, fits, lent)
  return elementEntry(v, fits)
}

/** keyedEntry, with a nested object or array as itself and "details" as its DetailBytes; lent as for detailsValue. */
export function keyedValue(key: string, v: unknown, fits: boolean, lent: Lent | null): Converted {
  if (key === DETAILS) return detailsValue(v, fits, lent)
  if (typeof v === 'object' && v !== null) return nestedValue(v, fits, lent)
  return valueEntry(v, fits)
}

/** The entry a JSON value gets under key in an object; fits as for elementEntry. */
export function keyedEntry(key: string, v: unknown, fits = false): SFSEntry {
  return key === DETAILS ? asEntry(detailsValue(v, fits, null)) : valueEntry(v, fits)
}

// Plain JSON objects become views that convert entries as they are read.
function objectFromJson(json: Record<string, unknown>, fits = false, lent: Lent | null = null): SFSObject {
  if (isPlainJson(json)) return lent === null ? SFSObject._view(json, fits) : lent.object(json, fits)
  const o = new SFSObject()
  const keys = Object.keys(json)
  for (let i = 0; i < keys.length; i++) {
    const k = keys[i]
    o.putEntry(k, keyedEntry(k, json[k]))
  }
  return o
}

function arrayFromJson(json: unknown[]): SFSArray {
  return SFSArray._view(json, false)
}

/**
 * JSON object → typed object; any other value gives an empty typed object.
 * Never throws. The typed object reads the JSON in place, converting entries
 * as they are read: the JSON is the typed object's from then on and must not
 * be changed by the caller (the typed object itself never writes to it).
 * Reading it never recurses over the nesting, so it is not checked here;
 * whatever writes it out again refuses beyond MAX_NESTING_DEPTH.
 */
export function jsonToSfs(value: unknown): SFSObject {
  if (value instanceof SFSObject) return value
  return isJsonObject(value) ? objectFromJson(value) : new SFSObject()
}

/** JSON array → typed array by the element rules, reading the JSON in place as jsonToSfs does; anything else gives an empty typed array. */
export function jsonArrayToSfs(value: unknown): SFSArray {
  if (value instanceof SFSArray) return value
  return Array.isArray(value) ? arrayFromJson(value) : new SFSArray()
}

/**
 * Parses JSON text into a typed object; throws when the text is not JSON or
 * nests more deeply than MAX_NESTING_DEPTH, so that received text that could
 * never be written out again is refused before anything keeps it.
 */
export function parseJsonToSfs(text: string): SFSObject {
  const json: unknown = JSON.parse(text)
  if (typeof json !== 'object' || json === null) return new SFSObject()
  const fits = checkReceived(json)
  return Array.isArray(json) ? new SFSObject() : objectFromJson(json as Record<string, unknown>, fits)
}

/**
 * The nesting check of checkJsonNesting on what received text became, which
 * also tells whether every object in it is sure to fit the binary form, so
 * that "details" objects read from it need no walk of their own: true when
 * no key needs more than MAX_KEY_BYTES in UTF-8, no object or array holds
 * more than 32767 entries, and every "details" given as JSON text holds an
 * object that fits or none. Depth needs nothing more: a "details" object
 * sits below the outermost, so it nests less deeply than the whole, already
 * checked. False only means "not proven": the walk of each detail then
 * decides.
 *
 * It walks the objects JSON.parse made rather than the characters of the
 * text: a pass over a megabyte of text, character by character, costs about
 * half again as much as this walk.
 */
function checkReceived(json: object): boolean {
  receivedFits = true
  listed.length = 0
  try {
    walkReceived(json, 0)
  } catch (e) {
    // refused text: nothing of it is kept
    listed.length = 0
    throw e
  }
  return receivedFits
}

/** What the walk in progress has found so far (one walk at a time: JavaScript runs it to the end). */
let receivedFits = true

/**
 * Objects and arrays this close to the outermost are a message's containers
 * (a sync push: the message, its list of updates, an update, the update's
 * records by id); its records sit deeper. See walkReceived.
 */
const CONTAINER_DEPTH = 3

function walkReceived(v: object, depth: number): void {
  if (depth > MAX_NESTING_DEPTH) throw nestingError(Array.isArray(v) ? 'array' : 'object')
  if (Array.isArray(v)) {
    if (v.length > 32767) receivedFits = false
    for (let i = 0; i < v.length; i++) {
      const x: unknown = v[i]
      if (typeof x === 'object' && x !== null) walkReceived(x, depth + 1)
    }
    return
  }
  // Records by id are an object whose keys are numbers, which V8 holds apart
  // from its shape: a for-in that has met one reads every value of every
  // object after it through a generic lookup, several times slower. So the
  // containers, where such an object sits, are walked by walkContainer, and
  // this loop over the records and all they hold keeps V8's fast for-in,
  // which reads each value through the shape's key cache and makes no list
  // of keys per object.
  if (depth <= CONTAINER_DEPTH) return walkContainer(v, depth)
  let n = 0
  for (const k in v) {
    n++
    walkEntry(k, (v as Record<string, unknown>)[k], depth)
  }
  if (n > 32767) receivedFits = false
}

/** Containers with at least this many entries keep what the walk read (see listed in conversion.ts). */
const LISTED_MIN = 64

function walkContainer(v: object, depth: number): void {
  const keys = Object.keys(v)
  if (keys.length > 32767) receivedFits = false
  const values = keys.length >= LISTED_MIN ? new Array<unknown>(keys.length) : null
  for (let i = 0; i < keys.length; i++) {
    const k = keys[i]
    const x = (v as Record<string, unknown>)[k]
    if (values !== null) values[i] = x
    walkEntry(k, x, depth)
  }
  if (values !== null) listed.push({ json: v, keys, values })
}

/** The walk's part for the value x under key k of an object at depth. */
function walkEntry(k: string, x: unknown, depth: number): void {
  if (!keyFitsBinary(k)) receivedFits = false
  if (typeof x === 'object') {
    if (x !== null) walkReceived(x, depth + 1)
  } else if (k === DETAILS && typeof x === 'string' && receivedFits) {
    // a detail given as JSON text of its own: its keys are no keys of this text
    const d = detailsJson(x)
    if (d !== null && !jsonFitsBinary(d)) receivedFits = false
  }
}

// ---------- plain data → typed (record encoders) ----------

interface Encodable {
  encode(): unknown
}

function hasEncode(v: object): v is Encodable {
  return typeof (v as Partial<Encodable>).encode === 'function'
}

function plainEntry(v: unknown, depth: number): SFSEntry | null {
  switch (typeof v) {
    case 'number':
      // INT only where the value fits 32 bits; a larger integer (an M-Pesa
      // receipt counter, a millisecond time) would otherwise wrap. One
      // beyond 64 bits is no LONG either: it stays the number it is.
      if (Number.isInteger(v)) {
        if (v >= -2147483648 && v <= 2147483647) return { t: T.INT, v }
        if (inLongRange(v)) return { t: T.LONG, v }
      }
      return { t: T.DOUBLE, v }
    case 'string':
      return { t: isLongText(v) ? T.TEXT : T.UTF_STRING, v }
    case 'boolean':
      return { t: T.BOOL, v }
    case 'object': {
      if (v === null) return null
      if (Array.isArray(v)) return { t: T.SFS_ARRAY, v: plainArray(v, depth + 1) }
      if (v instanceof Uint8Array) return { t: T.BYTE_ARRAY, v }
      if (v instanceof ArrayBuffer) return { t: T.BYTE_ARRAY, v: new Uint8Array(v) }
      if (v instanceof SFSObject) return { t: T.SFS_OBJECT, v }
      if (v instanceof SFSArray) return { t: T.SFS_ARRAY, v }
      if (hasEncode(v)) {
        const enc = v.encode()
        return { t: T.SFS_OBJECT, v: enc instanceof SFSObject ? enc : plainObject(enc as Record<string, unknown>, depth + 1) }
      }
      return { t: T.SFS_OBJECT, v: plainObject(v as Record<string, unknown>, depth + 1) }
    }
    case 'undefined':
      return null
    default:
      return { t: T.UTF_STRING, v: String(v) }
  }
}

function plainObject(plain: Record<string, unknown> | null | undefined, depth: number): SFSObject {
  const o = new SFSObject()
  if (plain == null || typeof plain !== 'object') return o
  if (depth > MAX_NESTING_DEPTH) throw nestingError('object')
  for (const k of Object.keys(plain)) {
    const e = plainEntry(plain[k], depth)
    if (e) o.putEntry(k, e)
  }
  return o
}

function plainArray(plain: readonly unknown[] | null | undefined, depth: number): SFSArray {
  const a = new SFSArray()
  if (!Array.isArray(plain)) return a
  if (depth > MAX_NESTING_DEPTH) throw nestingError('array')
  for (const v of plain) a.addEntry(plainEntry(v, depth) ?? { t: T.NULL, v: null })
  return a
}

/** Plain object → typed object for record encoders; null and undefined entries are skipped. */
export function objectToSfs(plain: Record<string, unknown> | null | undefined): SFSObject {
  return plainObject(plain, 0)
}

/** Plain array → typed array by the same rules; a null (or undefined) element is added as NULL. */
export function arrayToSfs(plain: readonly unknown[] | null | undefined): SFSArray {
  return plainArray(plain, 0)
}

link({ jsonToSfs, jsonArrayToSfs, keyedEntry, elementEntry, keyedValue, elementValue })
