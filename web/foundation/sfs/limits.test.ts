// Hostile or out-of-range input at every way into and out of typed objects:
// LONGs beyond 64 bits, "__proto__" keys, and nesting deeper than the limit.
import { describe, expect, it } from 'vitest'
import {
  MAX_NESTING_DEPTH,
  SFSArray,
  SFSDataType as T,
  SFSObject,
  arrayToSfs,
  checkJsonNesting,
  jsonToSfs,
  objectToSfs,
  parseJsonToSfs,
  sfsToJson,
  sfsToJsonText,
} from './index'

const hex = (b: Uint8Array) => Buffer.from(b).toString('hex')
const bytes = (h: string) => new Uint8Array(Buffer.from(h.replace(/\s+/g, ''), 'hex'))
const oneLong = (valueHex: string) => bytes(`120001 00016b 05 ${valueHex}`)

describe('LONG within the signed 64-bit range', () => {
  const TOO_BIG = /LONG(_ARRAY)? value out of range/
  const entry = (t: number, v: unknown) => {
    const o = new SFSObject()
    o.putEntry('k', { t: t as typeof T.LONG, v })
    return o
  }

  it.each<[string, () => unknown]>([
    ['putLong 2^63', () => new SFSObject().putLong('k', 2 ** 63)],
    ['putLong below -2^63', () => new SFSObject().putLong('k', -(2 ** 63) - 4096)],
    ['putLong Infinity', () => new SFSObject().putLong('k', Infinity)],
    ['addLong 2^64', () => new SFSArray().addLong(2 ** 64)],
    ['putLongArray with 2^63', () => new SFSObject().putLongArray('k', [1, 2 ** 63])],
    ['addLongArray with -2^64', () => new SFSArray().addLongArray([-(2 ** 64)])],
    ['binary LONG 2^63-1, which a number rounds to 2^63', () => SFSObject.newFromBinaryData(oneLong('7fffffff ffffffff'))],
    ['binary LONG 2^63-512, rounded up as well', () => SFSObject.newFromBinaryData(oneLong('7fffffff fffffe00'))],
    ['binary of a stored LONG 2^63', () => entry(T.LONG, 2 ** 63).toBinary()],
    ['binary of an INT 2^63 (written as LONG)', () => entry(T.INT, 2 ** 63).toBinary()],
    ['binary of a LONG_ARRAY holding 2^63', () => entry(T.LONG_ARRAY, [2 ** 63]).toBinary()],
    ['JSON text of a stored LONG 2^64', () => sfsToJsonText(entry(T.LONG, 2 ** 64))],
    ['JSON of a stored INT -2^64', () => sfsToJson(entry(T.INT, -(2 ** 64)))],
    ['JSON text of a LONG_ARRAY holding 2^63', () => sfsToJsonText(entry(T.LONG_ARRAY, [0, 2 ** 63]))],
  ])('refuses %s with a clear error', (_name, attempt) => {
    expect(attempt).toThrow(TOO_BIG)
  })

  it('keeps the bounds themselves exactly', () => {
    const o = new SFSObject()
    o.putLong('k', -(2 ** 63))
    expect(hex(o.toBinary())).toBe('120001' + '00016b' + '05' + '8000000000000000')
    const top = 2 ** 63 - 1024 // the largest number below 2^63
    o.putLong('k', top)
    expect(hex(o.toBinary())).toBe('120001' + '00016b' + '05' + '7ffffffffffffc00')
    expect(SFSObject.newFromBinaryData(oneLong('7fffffff fffffdff')).getLong('k')).toBe(top)
    expect(sfsToJsonText(o)).toBe(`{"k":${top}}`)
  })

  it('carries a plain integer beyond 64 bits as the number it is, not as a wrapped LONG', () => {
    const o = objectToSfs({ big: 2 ** 64, small: -(2 ** 70), edge: 2 ** 63, fits: 2 ** 62 })
    expect(['big', 'small', 'edge', 'fits'].map((k) => o.getType(k))).toEqual([T.DOUBLE, T.DOUBLE, T.DOUBLE, T.LONG])
    const back = SFSObject.newFromBinaryData(o.toBinary())
    expect([back.getLong('big'), back.getLong('small'), back.getLong('edge'), back.getLong('fits')]).toEqual([2 ** 64, -(2 ** 70), 2 ** 63, 2 ** 62])
    expect(JSON.parse(sfsToJsonText(o))).toEqual({ big: 2 ** 64, small: -(2 ** 70), edge: 2 ** 63, fits: 2 ** 62 })
  })

  it('reads a JSON number beyond 64 bits as a DOUBLE that survives the binary form', () => {
    const o = parseJsonToSfs('{"n":9223372036854775807,"details":{"n":18446744073709551616}}')
    expect(o.getType('n')).toBe(T.DOUBLE)
    const back = SFSObject.newFromBinaryData(o.toBinary())
    expect(back.getLong('n')).toBe(2 ** 63)
    expect(back.getDetails()!.getLong('n')).toBe(2 ** 64)
  })
})

describe('"__proto__" is a key like any other', () => {
  const text = '{"c":52,"__proto__":{"polluted":true},"list":[{"__proto__":null,"x":1}],"assetGeneration":7}'

  const ownField = (o: object, key: string) => Object.getOwnPropertyDescriptor(o, key)?.value

  it('becomes a plain field of the JSON made from a typed object, never its prototype', () => {
    const built = new SFSObject()
    built.putSFSObject('__proto__', objectToSfs({ polluted: true }))
    for (const source of [parseJsonToSfs(text), objectToSfs(JSON.parse(text) as Record<string, unknown>), built]) {
      const json = sfsToJson(source) as Record<string, unknown>
      expect(Object.getPrototypeOf(json)).toBe(Object.prototype)
      expect(json.polluted).toBeUndefined()
      expect(Object.keys(json)).toContain('__proto__')
      expect(ownField(json, '__proto__')).toEqual({ polluted: true })
      // and it can be changed and removed like any field of parsed JSON (strict code would throw otherwise)
      json['__proto__'] = 'changed'
      expect(ownField(json, '__proto__')).toBe('changed')
      delete json['__proto__']
      expect(Object.keys(json)).not.toContain('__proto__')
      expect(Object.getPrototypeOf(json)).toBe(Object.prototype)
    }
    const element = (sfsToJson(parseJsonToSfs(text)) as { list: object[] }).list[0]
    expect(Object.getPrototypeOf(element)).toBe(Object.prototype)
    expect(Object.keys(element)).toEqual(['__proto__', 'x'])
    expect(ownField(element, '__proto__')).toBeNull()
  })

  it('stays a key when JSON text is read into typed objects and written out again', () => {
    const o = parseJsonToSfs(text)
    expect(o.getKeysArray()).toEqual(['c', '__proto__', 'list', 'assetGeneration'])
    expect(o.getSFSObject('__proto__')!.getBool('polluted')).toBe(true)
    expect(o.getSFSArray('list')!.getSFSObject(0)!.containsKey('__proto__')).toBe(true)
    expect(sfsToJsonText(o)).toBe(text)
    expect(sfsToJsonText(SFSObject.newFromBinaryData(o.toBinary()))).toBe(text)
  })
})

describe('one nesting limit for every way in and out', () => {
  /** JSON text of objects nested `levels` deep (the outermost is one level), under key. */
  const nestedText = (levels: number, key = 'a') => `{"${key}":`.repeat(levels - 1) + '{"leaf":1}' + '}'.repeat(levels - 1)
  /** A typed object built put by put, `levels` deep. */
  const nestedTyped = (levels: number) => {
    let o = objectToSfs({ leaf: 1 })
    for (let i = 1; i < levels; i++) {
      const outer = new SFSObject()
      outer.putSFSObject('a', o)
      o = outer
    }
    return o
  }
  /** The binary form of `levels` nested objects, written by hand so the writer's limit does not stand in the way. */
  const nestedBinary = (levels: number) => bytes('120001 000161'.repeat(levels - 1) + '120000')
  /** Typed arrays nested `levels` deep, with no object among them. */
  const nestedArrays = (levels: number) => {
    let a = new SFSArray()
    for (let i = 1; i < levels; i++) {
      const outer = new SFSArray()
      outer.addSFSArray(a)
      a = outer
    }
    return a
  }

  /** `levels` objects, each but the innermost holding the next as the bytes of its "details" (built once per depth: each level copies all below it). */
  const detailChains = new Map<number, SFSObject>()
  const nestedDetailBytes = (levels: number) => {
    let o = detailChains.get(levels) ?? objectToSfs({ leaf: 1 })
    if (detailChains.has(levels)) return o
    for (let i = 1; i < levels; i++) {
      const outer = new SFSObject()
      outer.putByteArray('details', o.toBinary())
      o = outer
    }
    detailChains.set(levels, o)
    return o
  }

  /** Plain objects `levels` deep, each but the innermost holding under "a" an encoder that gives the next. */
  const nestedEncoders = (levels: number) => {
    let o: Record<string, unknown> = { leaf: 1 }
    for (let i = 1; i < levels; i++) {
      const inner = o
      o = { a: { encode: () => inner } }
    }
    return o
  }

  /** A typed object holding a under "a": one level more than a. */
  const objectHolding = (a: SFSArray) => {
    const o = new SFSObject()
    o.putSFSArray('a', a)
    return o
  }

  const ways: [name: string, deepest: 'object' | 'array', way: (levels: number) => unknown][] = [
    ['reading JSON text', 'object', (n) => parseJsonToSfs(nestedText(n))],
    ['reading JSON text whose "details" nest', 'object', (n) => parseJsonToSfs(nestedText(n, 'details'))],
    ['reading "details" given as JSON text', 'object', (n) => parseJsonToSfs(JSON.stringify({ details: nestedText(n) })).getByteArray('details')],
    ['reading JSON text of arrays in an object', 'array', (n) => parseJsonToSfs(`{"a":${'['.repeat(n - 1)}${']'.repeat(n - 1)}}`)],
    ['checking plain JSON', 'object', (n) => checkJsonNesting(JSON.parse(nestedText(n).replace('"leaf":1', '"leaf":1,"none":null')))],
    ['checking plain JSON arrays', 'array', (n) => checkJsonNesting(JSON.parse('['.repeat(n) + 'null,1,"s"' + ']'.repeat(n)))],
    ['reading binary', 'object', (n) => SFSObject.newFromBinaryData(nestedBinary(n))],
    ['writing binary', 'object', (n) => nestedTyped(n).toBinary()],
    ['reading binary of arrays in arrays', 'array', (n) => SFSArray.newFromBinaryData(bytes('110001'.repeat(n - 1) + '110000'))],
    ['writing binary of arrays in arrays', 'array', (n) => nestedArrays(n).toBinary()],
    ['writing JSON text of arrays in arrays', 'array', (n) => sfsToJsonText(nestedArrays(n))],
    ['converting arrays in arrays to JSON', 'array', (n) => sfsToJson(nestedArrays(n))],
    ['writing JSON text of arrays in an object', 'array', (n) => sfsToJsonText(objectHolding(nestedArrays(n - 1)))],
    ['converting arrays in an object to JSON', 'array', (n) => sfsToJson(objectHolding(nestedArrays(n - 1)))],
    ['writing JSON text', 'object', (n) => sfsToJsonText(nestedTyped(n))],
    ['writing JSON text of received JSON', 'object', (n) => sfsToJsonText(jsonToSfs(JSON.parse(nestedText(n))))],
    ['writing JSON text of nested "details"', 'object', (n) => sfsToJsonText(jsonToSfs(JSON.parse(nestedText(n, 'details'))))],
    ['writing binary of nested "details"', 'object', (n) => jsonToSfs(JSON.parse(nestedText(n, 'details'))).toBinary()],
    ['converting nested "details" to JSON', 'object', (n) => sfsToJson(jsonToSfs(JSON.parse(nestedText(n, 'details'))))],
    ['writing JSON text of "details" put as bytes', 'object', (n) => sfsToJsonText(nestedDetailBytes(n))],
    ['converting "details" put as bytes to JSON', 'object', (n) => sfsToJson(nestedDetailBytes(n))],
    ['converting to JSON', 'object', (n) => sfsToJson(nestedTyped(n))],
    ['converting plain objects', 'object', (n) => objectToSfs(JSON.parse(nestedText(n)) as Record<string, unknown>)],
    ['converting plain objects that encoders give', 'object', (n) => objectToSfs(nestedEncoders(n))],
    ['converting plain arrays', 'array', (n) => arrayToSfs(JSON.parse('['.repeat(n) + ']'.repeat(n)) as unknown[])],
  ]

  it.each(ways)('%s accepts the deepest nesting allowed', (_name, _deepest, way) => {
    expect(() => way(MAX_NESTING_DEPTH + 1)).not.toThrow()
  })

  it.each(ways)('%s refuses one level more, and thousands, with a clear error naming the %s', (_name, deepest, way) => {
    for (const levels of [MAX_NESTING_DEPTH + 2, 5000]) {
      expect(() => way(levels)).toThrow(new RegExp(`^Typed ${deepest} nested too deeply; expected max 256 levels`))
    }
  })

  it.each([
    ['brackets inside a string', JSON.stringify('{['.repeat(600))],
    ['an escaped quote before brackets', JSON.stringify('say \\"' + '['.repeat(600))],
    ['a string ending in backslashes', JSON.stringify('\\\\') + ',' + JSON.stringify('{'.repeat(600))],
    ['astral characters and escapes', JSON.stringify('\u{1F600}\\u0022{' + '"['.repeat(300))],
  ])('counts only the brackets of the JSON itself, not those in strings: %s', (_name, leafText) => {
    const deepest = `{"a":`.repeat(MAX_NESTING_DEPTH) + `[${leafText}]` + '}'.repeat(MAX_NESTING_DEPTH)
    expect(() => parseJsonToSfs(deepest)).not.toThrow()
    expect(() => parseJsonToSfs(`{"a":${deepest}}`)).toThrow(/^Typed array nested too deeply/)
  })

  it('is the limit the binary form always kept', () => {
    expect(MAX_NESTING_DEPTH).toBe(256)
  })

  it('refuses a typed object that holds itself instead of running out of stack', () => {
    const o = new SFSObject()
    o.putSFSObject('self', o)
    for (const write of [() => sfsToJsonText(o), () => sfsToJson(o), () => o.toBinary()]) expect(write).toThrow(/nested too deeply/)
    const plain: Record<string, unknown> = {}
    plain.self = plain
    expect(() => objectToSfs(plain)).toThrow(/nested too deeply/)
  })
})
