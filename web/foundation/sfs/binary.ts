// Binary form of typed objects, big-endian throughout. The client uses it for
// the "details" byte field of records and for payloads handed to a native host.
import {
  SFSDataType as T,
  type SFSDataTypeId,
  type SFSEntry,
  MAX_KEY_BYTES,
  MAX_NESTING_DEPTH,
  MAX_UTF_STRING_BYTES,
  checkLong,
  keySizeError,
  nestingError,
} from './types'
import { utf8Read, utf8ReadStrict, utf8Write } from './utf8'
import { DetailBytes, link } from './conversion'
import { SFSObject } from './object'
import { SFSArray } from './array'

const MAX_COUNT = 32767
const INT_MIN = -2147483648
const INT_MAX = 2147483647
const TWO32 = 4294967296
const TWO63 = 2 ** 63

class Writer {
  buf: Uint8Array
  view: DataView
  pos = 0
  constructor(buf: Uint8Array) {
    this.buf = buf
    this.view = new DataView(buf.buffer)
  }

  ensure(n: number): void {
    if (this.pos + n <= this.buf.length) return
    let size = this.buf.length * 2
    while (size < this.pos + n) size *= 2
    const next = new Uint8Array(size)
    next.set(this.buf.subarray(0, this.pos))
    this.buf = next
    this.view = new DataView(next.buffer)
  }
  u8(v: number): void {
    this.ensure(1)
    this.buf[this.pos++] = v
  }
  i16(v: number): void {
    this.ensure(2)
    this.view.setInt16(this.pos, v)
    this.pos += 2
  }
  i32(v: number): void {
    this.ensure(4)
    this.view.setInt32(this.pos, v)
    this.pos += 4
  }
  f32(v: number): void {
    this.ensure(4)
    this.view.setFloat32(this.pos, v)
    this.pos += 4
  }
  f64(v: number): void {
    this.ensure(8)
    this.view.setFloat64(this.pos, v)
    this.pos += 8
  }
  /**
   * 64-bit two's complement of an integer of at most 53 significant bits:
   * high word signed, low word unsigned. From 2^63 up the high word would
   * wrap to a negative LONG, so such values are refused.
   */
  long(v: number): void {
    const n = Math.trunc(checkLong(Number(v))) || 0
    const hi = Math.floor(n / TWO32)
    const lo = n - hi * TWO32
    this.ensure(8)
    this.view.setInt32(this.pos, hi)
    this.view.setUint32(this.pos + 4, lo)
    this.pos += 8
  }
  count(n: number, what: string): void {
    if (n > MAX_COUNT) throw new Error(`${what} too long for the binary form: ${n} elements; expected max ${MAX_COUNT}`)
    this.i16(n)
  }
  /** Writes UTF-8 after a length field of lenBytes (2 or 4) bytes; returns the byte length. */
  text(s: string, lenBytes: 2 | 4): number {
    this.ensure(lenBytes + s.length * 3)
    const at = this.pos
    this.pos += lenBytes
    const n = utf8Write(s, this.buf, this.pos)
    this.pos += n
    if (lenBytes === 2) this.view.setInt16(at, n)
    else this.view.setInt32(at, n)
    return n
  }
}

function checkRange(v: number, lo: number, hi: number, what: string): number {
  const n = Number(v)
  if (!Number.isInteger(n) || n < lo || n > hi) throw new Error(`${what} value out of range: ${v}`)
  return n
}

function writeValue(w: Writer, e: SFSEntry, depth: number): void {
  const v = e.v
  switch (e.t) {
    case T.NULL:
      w.u8(T.NULL)
      return
    case T.BOOL:
      w.u8(T.BOOL)
      w.u8(v ? 1 : 0)
      return
    case T.BYTE:
      w.u8(T.BYTE)
      w.u8(checkRange(v as number, 0, 255, 'BYTE'))
      return
    case T.SHORT:
      w.u8(T.SHORT)
      w.i16(checkRange(v as number, -32768, 32767, 'SHORT'))
      return
    case T.INT: {
      // An integral number outside 32 bits would wrap silently as INT; it is
      // written as LONG so that the value survives.
      const n = Math.trunc(Number(v)) || 0
      if (n < INT_MIN || n > INT_MAX) {
        w.u8(T.LONG)
        w.long(n)
      } else {
        w.u8(T.INT)
        w.i32(n)
      }
      return
    }
    case T.LONG:
      w.u8(T.LONG)
      w.long(v as number)
      return
    case T.FLOAT:
      w.u8(T.FLOAT)
      w.f32(Number(v))
      return
    case T.DOUBLE:
      w.u8(T.DOUBLE)
      w.f64(Number(v))
      return
    case T.UTF_STRING: {
      // A UTF_STRING longer than its 16-bit length field allows is written as
      // TEXT instead of being cut; the lenient getters read either.
      const at = w.pos
      w.u8(T.UTF_STRING)
      const s = v == null ? '' : String(v)
      const n = w.text(s, 2)
      if (n > MAX_UTF_STRING_BYTES) {
        w.pos = at
        w.u8(T.TEXT)
        w.text(s, 4)
      }
      return
    }
    case T.TEXT:
      w.u8(T.TEXT)
      w.text(v == null ? '' : String(v), 4)
      return
    case T.BOOL_ARRAY: {
      const a = v as boolean[]
      w.u8(T.BOOL_ARRAY)
      w.count(a.length, 'BOOL_ARRAY')
      for (const b of a) w.u8(b ? 1 : 0)
      return
    }
    case T.BYTE_ARRAY: {
      const a = v instanceof DetailBytes ? v.get() : (v as Uint8Array)
      w.u8(T.BYTE_ARRAY)
      w.i32(a.length)
      w.ensure(a.length)
      w.buf.set(a, w.pos)
      w.pos += a.length
      return
    }
    case T.SHORT_ARRAY: {
      const a = v as number[]
      w.u8(T.SHORT_ARRAY)
      w.count(a.length, 'SHORT_ARRAY')
      for (const x of a) w.i16(checkRange(x, -32768, 32767, 'SHORT'))
      return
    }
    case T.INT_ARRAY: {
      const a = v as number[]
      w.u8(T.INT_ARRAY)
      w.count(a.length, 'INT_ARRAY')
      for (const x of a) w.i32(checkRange(Math.trunc(x), INT_MIN, INT_MAX, 'INT'))
      return
    }
    case T.LONG_ARRAY: {
      const a = v as number[]
      w.u8(T.LONG_ARRAY)
      w.count(a.length, 'LONG_ARRAY')
      for (const x of a) w.long(x)
      return
    }
    case T.FLOAT_ARRAY: {
      const a = v as number[]
      w.u8(T.FLOAT_ARRAY)
      w.count(a.length, 'FLOAT_ARRAY')
      for (const x of a) w.f32(Number(x))
      return
    }
    case T.DOUBLE_ARRAY: {
      const a = v as number[]
      w.u8(T.DOUBLE_ARRAY)
      w.count(a.length, 'DOUBLE_ARRAY')
      for (const x of a) w.f64(Number(x))
      return
    }
    case T.UTF_STRING_ARRAY: {
      const a = v as string[]
      w.u8(T.UTF_STRING_ARRAY)
      w.count(a.length, 'UTF_STRING_ARRAY')
      for (const s of a) {
        if (w.text(s == null ? '' : String(s), 2) > MAX_UTF_STRING_BYTES) {
          throw new Error(`UTF_STRING_ARRAY element too long for the binary form; expected max ${MAX_UTF_STRING_BYTES} bytes`)
        }
      }
      return
    }
    case T.SFS_ARRAY:
      writeArray(w, v as SFSArray, depth + 1)
      return
    case T.SFS_OBJECT:
      writeObject(w, v as SFSObject, depth + 1)
      return
    default:
      throw new Error(`Unknown type id: ${String(e.t)}`)
  }
}

function writeObject(w: Writer, o: SFSObject, depth: number): void {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('object')
  w.u8(T.SFS_OBJECT)
  w.count(o.size(), 'SFS_OBJECT')
  for (const [key, e] of o._entries()) {
    const at = w.pos
    const n = w.text(key, 2)
    if (n > MAX_KEY_BYTES) {
      w.pos = at
      throw keySizeError(n)
    }
    writeValue(w, e, depth)
  }
}

function writeArray(w: Writer, a: SFSArray, depth: number): void {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('array')
  const items = a._items()
  w.u8(T.SFS_ARRAY)
  w.count(items.length, 'SFS_ARRAY')
  for (const e of items) writeValue(w, e, depth)
}

// Encoding reuses one scratch buffer (allocating a buffer per detail object
// is most of the cost for small ones). An encode that runs while another is
// in progress (a DetailBytes made inside a value being written) gets its own.
let scratch: Uint8Array | null = new Uint8Array(4096)
// Encodes in progress: a "details" inside a "details" is encoded inside the
// encoding of its holder, and each starts its own count of depth, so the
// chain is bounded here by the same limit.
let encoding = 0

function encodeWith(fill: (w: Writer) => void): Uint8Array {
  if (encoding > MAX_NESTING_DEPTH) throw nestingError('object')
  const own = scratch
  scratch = null
  const w = new Writer(own ?? new Uint8Array(256))
  encoding++
  try {
    fill(w)
    return w.buf.slice(0, w.pos)
  } finally {
    encoding--
    if (own) scratch = w.buf.length <= 1 << 20 ? w.buf : own
  }
}

export function encodeObject(o: SFSObject): Uint8Array {
  return encodeWith((w) => writeObject(w, o, 0))
}

export function encodeArray(a: SFSArray): Uint8Array {
  return encodeWith((w) => writeArray(w, a, 0))
}

class Reader {
  readonly view: DataView
  pos = 0
  constructor(readonly buf: Uint8Array) {
    this.view = new DataView(buf.buffer, buf.byteOffset, buf.byteLength)
  }
  need(n: number): void {
    if (n < 0 || this.pos + n > this.buf.length) throw new Error(`Binary data ends early at byte ${this.pos}`)
  }
  u8(): number {
    this.need(1)
    return this.buf[this.pos++]
  }
  i16(): number {
    this.need(2)
    const v = this.view.getInt16(this.pos)
    this.pos += 2
    return v
  }
  count(): number {
    const n = this.i16()
    if (n < 0) throw new Error(`Negative element count: ${n}`)
    return n
  }
  i32(): number {
    this.need(4)
    const v = this.view.getInt32(this.pos)
    this.pos += 4
    return v
  }
  f32(): number {
    this.need(4)
    const v = this.view.getFloat32(this.pos)
    this.pos += 4
    return v
  }
  f64(): number {
    this.need(8)
    const v = this.view.getFloat64(this.pos)
    this.pos += 8
    return v
  }
  long(): number {
    this.need(8)
    const hi = this.view.getInt32(this.pos)
    const lo = this.view.getUint32(this.pos + 4)
    this.pos += 8
    const n = hi * TWO32 + lo
    // The largest LONGs round up to 2^63 as a number, which no LONG can hold:
    // writing it back would give a negative value.
    if (n >= TWO63) throw new Error(`LONG value out of range: ${(BigInt(hi) << 32n) | BigInt(lo)} cannot be held as a number without rounding to 2^63`)
    return n
  }
  str(len: number): string {
    this.need(len)
    const s = utf8Read(this.buf, this.pos, len)
    this.pos += len
    return s
  }
  /** A key: its bytes must be valid UTF-8, or it could not be written back as read. */
  key(len: number): string {
    this.need(len)
    let s: string
    try {
      s = utf8ReadStrict(this.buf, this.pos, len)
    } catch {
      throw new Error(`Object key is not valid UTF-8 (at byte ${this.pos})`)
    }
    this.pos += len
    return s
  }
  utf(): string {
    const n = this.i16()
    if (n < 0) throw new Error(`Negative string length: ${n}`)
    return this.str(n)
  }
}

function readValue(r: Reader, depth: number): SFSEntry {
  const t = r.u8()
  switch (t) {
    case T.NULL:
      return { t, v: null }
    case T.BOOL: {
      const b = r.u8()
      if (b > 1) throw new Error(`Invalid BOOL value: ${b}`)
      return { t, v: b === 1 }
    }
    case T.BYTE:
      return { t, v: r.u8() }
    case T.SHORT:
      return { t, v: r.i16() }
    case T.INT:
      return { t, v: r.i32() }
    case T.LONG:
      return { t, v: r.long() }
    case T.FLOAT:
      return { t, v: r.f32() }
    case T.DOUBLE:
      return { t, v: r.f64() }
    case T.UTF_STRING:
      return { t, v: r.utf() }
    case T.TEXT: {
      const n = r.i32()
      if (n < 0) throw new Error(`Negative text length: ${n}`)
      return { t, v: r.str(n) }
    }
    case T.BOOL_ARRAY: {
      const n = r.count()
      r.need(n)
      const a: boolean[] = new Array(n)
      for (let i = 0; i < n; i++) {
        const b = r.u8()
        if (b > 1) throw new Error(`Invalid BOOL value: ${b}`)
        a[i] = b === 1
      }
      return { t, v: a }
    }
    case T.BYTE_ARRAY: {
      const n = r.i32()
      r.need(n)
      const v = r.buf.slice(r.pos, r.pos + n)
      r.pos += n
      return { t, v }
    }
    case T.SHORT_ARRAY:
    case T.INT_ARRAY:
    case T.LONG_ARRAY:
    case T.FLOAT_ARRAY:
    case T.DOUBLE_ARRAY: {
      const n = r.count()
      const size = t === T.SHORT_ARRAY ? 2 : t === T.INT_ARRAY || t === T.FLOAT_ARRAY ? 4 : 8
      r.need(n * size)
      const a: number[] = new Array(n)
      for (let i = 0; i < n; i++) {
        a[i] = t === T.SHORT_ARRAY ? r.i16() : t === T.INT_ARRAY ? r.i32() : t === T.LONG_ARRAY ? r.long() : t === T.FLOAT_ARRAY ? r.f32() : r.f64()
      }
      return { t, v: a }
    }
    case T.UTF_STRING_ARRAY: {
      const n = r.count()
      const a: string[] = new Array(n)
      for (let i = 0; i < n; i++) a[i] = r.utf()
      return { t, v: a }
    }
    case T.SFS_ARRAY:
      r.pos--
      return { t, v: readArray(r, depth + 1) }
    case T.SFS_OBJECT:
      r.pos--
      return { t, v: readObject(r, depth + 1) }
    default:
      throw new Error(`Unknown type id: ${t}`)
  }
}

function readObject(r: Reader, depth: number): SFSObject {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('object')
  const t = r.u8()
  if (t !== T.SFS_OBJECT) throw new Error(`Invalid type byte for a typed object: ${t}`)
  const n = r.count()
  const o = new SFSObject()
  for (let i = 0; i < n; i++) {
    const len = r.i16()
    if (len < 0 || len > MAX_KEY_BYTES) throw keySizeError(len)
    const key = r.key(len)
    o.putEntry(key, readValue(r, depth))
  }
  return o
}

function readArray(r: Reader, depth: number): SFSArray {
  if (depth > MAX_NESTING_DEPTH) throw nestingError('array')
  const t = r.u8()
  if (t !== T.SFS_ARRAY) throw new Error(`Invalid type byte for a typed array: ${t}`)
  const n = r.count()
  const a = new SFSArray()
  for (let i = 0; i < n; i++) a.addEntry(readValue(r, depth))
  return a
}

function reader(bytes: Uint8Array): Reader {
  if (bytes.length < 3) throw new Error(`Binary data too short: ${bytes.length} bytes; expected at least 3`)
  return new Reader(bytes)
}

export function decodeObject(bytes: Uint8Array): SFSObject {
  return readObject(reader(bytes), 0)
}

export function decodeArray(bytes: Uint8Array): SFSArray {
  return readArray(reader(bytes), 0)
}

export type { SFSDataTypeId }

link({ encodeObject, encodeArray, decodeObject, decodeArray })
