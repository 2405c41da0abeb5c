import { SFSDataType as T, type SFSDataTypeId, type SFSEntry, checkLong, checkLongs } from './types'
import { asEntry, link, linked, primitiveType, put, read, readConverted, toArray, toBool, toBytes, toInt, toNumber, toObject, toText } from './conversion'
import type { SFSObject } from './object'
import type { Converted, Lent } from './conversion'

// A typed array: typed entries in order. Like the object, one made from
// received JSON is a view of that JSON (see object.ts).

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
  private cache: (Converted | undefined)[] | null = null
  /** As for the object: src comes from text proved to fit the binary form throughout. */
  private fits = false
  /** As for the object: the walk this array is lent by, or null. */
  private lent: Lent | null = null

  static newInstance(): SFSArray {
    return new SFSArray()
  }

  /** A view of a received JSON array, for the JSON codec. */
  static _view(json: unknown[], fits: boolean): SFSArray {
    const a = new SFSArray()
    a.src = json
    a.fits = fits
    return a
  }

  /** Makes this array a fresh view of json, dropping everything it held: a reader lent by lent (see Lent in conversion.ts). */
  _lend(json: unknown[], fits: boolean, lent: Lent | null): void {
    // the list of converted elements is kept for the next array lent, emptied
    // (every element set lies within the array viewed until now)
    const c = this.cache
    const s = this.src
    if (c !== null && s !== null) c.fill(undefined, 0, s.length)
    this.src = json
    this.fits = fits
    this.lent = lent
    this.items = null
  }

  static newFromBinaryData(bytes: Uint8Array | ArrayBuffer | number[]): SFSArray {
    return linked.decodeArray(toBytes(bytes))
  }

  toBinary(): Uint8Array {
    return linked.encodeArray(this)
  }

  private own(): SFSEntry[] {
    let it = this.items
    if (it !== null) return it
    it = []
    const s = this.src
    if (s !== null) {
      const c = this.cache
      for (let i = 0; i < s.length; i++) {
        const kept = c === null ? undefined : c[i]
        it.push(kept === undefined ? linked.elementEntry(s[i], this.fits) : asEntry(kept))
      }
      this.src = null
      this.cache = null
    }
    return (this.items = it)
  }

  private viewValue(s: unknown[], i: number): Converted | undefined {
    let c = this.cache
    let e = c === null ? undefined : c[i]
    if (e !== undefined) return e
    if (!inArray(s, i)) return undefined
    e = linked.elementValue(s[i], this.fits, this.lent)
    if (c === null) c = this.cache = new Array<Converted | undefined>(s.length)
    c[i] = e
    return e
  }

  private entry(i: number): SFSEntry | undefined {
    const s = this.src
    if (s !== null) {
      const c = this.viewValue(s, i)
      return c === undefined ? undefined : asEntry(c)
    }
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
    return readConverted(this.viewValue(s, i), type, conv)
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
  /** Refuses a value outside the signed 64-bit range, which would wrap on the way out. */
  addLong(v: number): void { this.own().push(put(T.LONG, checkLong(v))) }
  addFloat(v: number): void { this.own().push(put(T.FLOAT, v)) }
  addDouble(v: number): void { this.own().push(put(T.DOUBLE, v)) }
  addUtfString(v: string): void { this.own().push(put(T.UTF_STRING, v)) }
  addText(v: string): void { this.own().push(put(T.TEXT, v)) }
  addBoolArray(v: boolean[]): void { this.own().push(put(T.BOOL_ARRAY, v)) }
  addByteArray(v: Uint8Array): void { this.own().push(put(T.BYTE_ARRAY, v)) }
  addShortArray(v: number[]): void { this.own().push(put(T.SHORT_ARRAY, v)) }
  addIntArray(v: number[]): void { this.own().push(put(T.INT_ARRAY, v)) }
  addLongArray(v: number[]): void { this.own().push(put(T.LONG_ARRAY, checkLongs(v))) }
  addFloatArray(v: number[]): void { this.own().push(put(T.FLOAT_ARRAY, v)) }
  addDoubleArray(v: number[]): void { this.own().push(put(T.DOUBLE_ARRAY, v)) }
  addUtfStringArray(v: string[]): void { this.own().push(put(T.UTF_STRING_ARRAY, v)) }
  addSFSArray(v: SFSArray): void { this.own().push(put(T.SFS_ARRAY, v)) }
  addSFSObject(v: SFSObject): void { this.own().push(put(T.SFS_OBJECT, v)) }

  // As for the object: the common getters take a view's JSON value as it stands when it needs no conversion.
  getBool(i: number): boolean | null {
    const s = this.src
    const v = s === null ? undefined : s[i]
    return typeof v === 'boolean' ? v : this.get(i, T.BOOL, toBool)
  }
  getByte(i: number): number | null { return this.get(i, T.BYTE, toInt) }
  getShort(i: number): number | null { return this.get(i, T.SHORT, toInt) }
  getInt(i: number): number | null {
    const s = this.src
    const v = s === null ? undefined : s[i]
    return typeof v === 'number' ? toInt(v) : this.get(i, T.INT, toInt)
  }
  getLong(i: number): number | null {
    const s = this.src
    const v = s === null ? undefined : s[i]
    return typeof v === 'number' && v === v ? v : this.get(i, T.LONG, toNumber)
  }
  getFloat(i: number): number | null { return this.get(i, T.FLOAT, toNumber) }
  getDouble(i: number): number | null {
    const s = this.src
    const v = s === null ? undefined : s[i]
    return typeof v === 'number' ? v : this.get(i, T.DOUBLE, toNumber)
  }
  getUtfString(i: number): string | null {
    const s = this.src
    const v = s === null ? undefined : s[i]
    return typeof v === 'string' ? v : this.get(i, T.UTF_STRING, toText)
  }
  getText(i: number): string | null { return this.get(i, T.TEXT, toText) }
  getByteArray(i: number): Uint8Array | null { return this.get(i, -1, toBytes) }
  getSFSObject(i: number): SFSObject | null {
    // A view's nested object is its kept view after the first read (see the object's).
    const s = this.src
    if (s !== null) {
      const v = s[i]
      if (typeof v === 'object' && v !== null) {
        const c = this.viewValue(s, i)
        if (c instanceof linked.SFSObject) return c
        return readConverted(c, T.SFS_OBJECT, toObject)
      }
    }
    return this.get(i, T.SFS_OBJECT, toObject)
  }
  getSFSArray(i: number): SFSArray | null {
    const s = this.src
    if (s !== null) {
      const v = s[i]
      if (typeof v === 'object' && v !== null) {
        const c = this.viewValue(s, i)
        if (c instanceof SFSArray) return c
        return readConverted(c, T.SFS_ARRAY, toArray)
      }
    }
    return this.get(i, T.SFS_ARRAY, toArray)
  }
}

link({ SFSArray })
