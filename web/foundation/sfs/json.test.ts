import { describe, expect, it } from 'vitest'
import {
  MAX_NESTING_DEPTH,
  SFSArray,
  SFSDataType as T,
  SFSObject,
  arrayToSfs,
  jsonArrayToSfs,
  jsonToSfs,
  objectToSfs,
  parseJsonToSfs,
  sfsToJson,
  sfsToJsonText,
} from './index'

/** Sends a typed object the way the connection does and reads it back the way it receives. */
const overTheWire = (o: SFSObject) => parseJsonToSfs(sfsToJsonText(o))

describe('JSON form', () => {
  it('round trips JSON through typed objects unchanged', () => {
    const doc = {
      c: 16,
      r: 2 ** 40,
      neg: -7,
      ratio: 2.5,
      big: 2 ** 60,
      ok: true,
      none: null,
      name: 'Wanjiků Café 😀',
      list: [1, 'two', null, false, [3], { x: 1, details: { n: 1 } }],
      nested: { deeper: { arr: [], obj: {} } },
      details: { items: { '1': { qty: 2 } }, note: 'é' },
    }
    expect(sfsToJson(jsonToSfs(doc))).toEqual(doc)
    expect(JSON.parse(sfsToJsonText(jsonToSfs(doc)))).toEqual(doc)
  })

  it('gives numbers LONG or DOUBLE and arrays SFS_ARRAY on receipt', () => {
    const o = jsonToSfs({ three: 3, half: 2.5, unsafe: 2 ** 53, negUnsafe: -(2 ** 53), list: [1, 2.5, 'a'] })
    expect(o.getType('three')).toBe(T.LONG)
    expect(o.getType('half')).toBe(T.DOUBLE)
    expect(o.getType('unsafe')).toBe(T.DOUBLE)
    expect(o.getType('negUnsafe')).toBe(T.DOUBLE)
    const list = o.getSFSArray('list')!
    expect([list.getType(0), list.getType(1), list.getType(2)]).toEqual([T.LONG, T.DOUBLE, T.UTF_STRING])
  })

  it('keeps long texts inside arrays as UTF_STRING and outside as TEXT', () => {
    const long = 'x'.repeat(32768)
    const o = jsonToSfs({ t: long, a: [long] })
    expect(o.getType('t')).toBe(T.TEXT)
    expect(o.getSFSArray('a')!.getType(0)).toBe(T.UTF_STRING)
    expect(JSON.parse(sfsToJsonText(o))).toEqual({ t: long, a: [long] })
  })

  it('gives an empty typed object for anything that is not a JSON object, and a typed value as itself', () => {
    for (const v of [null, undefined, 3, 'x', [1, 2], true]) expect(jsonToSfs(v).size(), String(v)).toBe(0)
    for (const text of ['[1,2]', '5', '"x"', 'null', 'true']) expect(parseJsonToSfs(text).size(), text).toBe(0)
    for (const v of [null, undefined, 3, 'x', { a: 1 }, true]) expect(jsonArrayToSfs(v).size(), String(v)).toBe(0)
    expect(jsonArrayToSfs([1, 'b']).getUtfString(1)).toBe('b')
    // a detail inside an array read this way is checked like any other: one that cannot be written stays an object
    expect(jsonArrayToSfs([{ details: { ['k'.repeat(256)]: 1 } }]).getSFSObject(0)!.getType('details')).toBe(T.SFS_OBJECT)
    const [o, a] = [new SFSObject(), new SFSArray()]
    expect([jsonToSfs(o), jsonArrayToSfs(a)]).toEqual([o, a])
    expect(jsonToSfs(o)).toBe(o)
    expect(jsonArrayToSfs(a)).toBe(a)
    expect(() => parseJsonToSfs('{"a":')).toThrow(SyntaxError)
  })

  it('converts plain values to null, arrays and unchanged values', () => {
    expect(sfsToJson(null)).toBeNull()
    expect(sfsToJson(5)).toBe(5)
    expect([undefined, null, 5, 'x', [1]].map((v) => sfsToJsonText(v))).toEqual(['null', 'null', '5', '"x"', '[1]'])
    const a = new SFSArray()
    a.addInt(1)
    expect(sfsToJson(a)).toEqual([1])
  })

  it('keeps insertion order of integer-like keys in the wire text', () => {
    const o = new SFSObject()
    o.putInt('z', 1)
    o.putInt('17', 2)
    o.putInt('3', 3)
    expect(sfsToJsonText(o)).toBe('{"z":1,"17":2,"3":3}')
    // and in objects nested in objects and in arrays
    const holder = new SFSObject()
    const list = new SFSArray()
    list.addSFSObject(o)
    holder.putSFSObject('9', o)
    holder.putSFSArray('l', list)
    expect(sfsToJsonText(holder)).toBe('{"9":{"z":1,"17":2,"3":3},"l":[{"z":1,"17":2,"3":3}]}')
    // and in "details" put as bytes, before and after its object was handed out
    const put = new SFSObject()
    put.putByteArray('details', o.toBinary())
    expect(sfsToJsonText(put)).toBe('{"details":{"z":1,"17":2,"3":3}}')
    expect(put.getDetails()!.getKeysArray()).toEqual(['z', '17', '3'])
    expect(sfsToJsonText(put)).toBe('{"details":{"z":1,"17":2,"3":3}}')
  })

  it('sends other byte arrays as Base64 and reads them back with getByteArray', () => {
    const big = Uint8Array.from({ length: 100_003 }, (_, i) => (i * 7) & 255)
    const o = new SFSObject()
    o.putByteArray('img', big)
    o.putByteArray('empty', new Uint8Array(0))
    const json = sfsToJson(o) as Record<string, string>
    expect(json.img).toBe(Buffer.from(big).toString('base64'))
    expect(json.empty).toBe('')
    const back = overTheWire(o)
    expect(back.getType('img')).toBe(T.TEXT) // over 32,767 bytes of Base64
    expect(back.getByteArray('img')).toEqual(big)
    expect(back.getByteArray('empty')).toEqual(new Uint8Array(0))
    expect(jsonToSfs({ b: 'not base64!' }).getByteArray('b')).toEqual(new Uint8Array(0))
  })

  it('writes BOOL_ARRAY elements as booleans and missing strings as empty text', () => {
    const o = new SFSObject()
    o.putBoolArray('b', [true, 1 as unknown as boolean, false])
    o.putUtfStringArray('s', ['a', null as unknown as string])
    o.putUtfString('u', undefined as unknown as string)
    expect(sfsToJson(o)).toEqual({ b: [true, true, false], s: ['a', ''], u: '' })
  })
})

describe('values held in another form than their type\'s own', () => {
  // Values reach typed objects loosely (putEntry, a cast, a lenient caller):
  // the JSON sent carries each as its type's own JSON form.
  it.each<[string, number, unknown, string]>([
    ['BOOL held as 1', T.BOOL, 1, 'true'],
    ['BOOL held as 0', T.BOOL, 0, 'false'],
    ['BOOL held as false', T.BOOL, false, 'false'],
    ['INT held as text', T.INT, '12', '12'],
    ['LONG held as text', T.LONG, '-3', '-3'],
    ['BYTE held as text', T.BYTE, '7', '7'],
    ['SHORT held as a number', T.SHORT, -2, '-2'],
    ['DOUBLE held as text', T.DOUBLE, '2.5', '2.5'],
    ['FLOAT held as text', T.FLOAT, '-0.5', '-0.5'],
    ['UTF_STRING held as a number', T.UTF_STRING, 5, '"5"'],
    ['TEXT held as null', T.TEXT, null, '""'],
    ['NULL holding a value', T.NULL, 4, 'null'],
    ['BOOL_ARRAY of 1 and 0', T.BOOL_ARRAY, [1, 0, true], '[true,false,true]'],
    ['LONG_ARRAY held as text', T.LONG_ARRAY, ['1', '-9'], '[1,-9]'],
    ['SHORT_ARRAY held as Int16Array', T.SHORT_ARRAY, Int16Array.of(-1, 300), '[-1,300]'],
    ['INT_ARRAY held as Int32Array', T.INT_ARRAY, Int32Array.of(70000), '[70000]'],
    ['FLOAT_ARRAY held as Float32Array', T.FLOAT_ARRAY, Float32Array.of(0.5), '[0.5]'],
    ['DOUBLE_ARRAY held as text', T.DOUBLE_ARRAY, ['0.25'], '[0.25]'],
    ['UTF_STRING_ARRAY of numbers and nothing', T.UTF_STRING_ARRAY, [1, undefined], '["1",""]'],
    ['BYTE_ARRAY held as an ArrayBuffer', T.BYTE_ARRAY, Uint8Array.of(1, 2, 3).buffer, '"AQID"'],
    ['BYTE_ARRAY held as a DataView of part of a buffer', T.BYTE_ARRAY, new DataView(Uint8Array.of(9, 1, 2, 3, 9).buffer, 1, 3), '"AQID"'],
    ['BYTE_ARRAY held as numbers', T.BYTE_ARRAY, [1, 2, 'x'], '"AQIA"'],
    ['BYTE_ARRAY held as a Set', T.BYTE_ARRAY, new Set([1, 2, 3]), '"AQID"'],
    ['BYTE_ARRAY held as nothing', T.BYTE_ARRAY, null, '""'],
    ['BYTE_ARRAY held as a number', T.BYTE_ARRAY, 7, '""'],
  ])('%s', (_name, t, v, want) => {
    const o = new SFSObject()
    o.putEntry('k', { t: t as typeof T.NULL, v } as never)
    expect(sfsToJsonText(o)).toBe(`{"k":${want}}`)
    expect(sfsToJson(o)).toEqual({ k: JSON.parse(want) })
    const a = new SFSArray()
    a.addEntry({ t: t as typeof T.NULL, v } as never)
    expect(sfsToJsonText(a)).toBe(`[${want}]`)
  })

  it('writes an entry of a type it does not know as what it holds, and as null when that has no JSON, so that the text stays JSON', () => {
    for (const [v, want] of [[undefined, 'null'], [() => 1, 'null'], [Symbol('s'), 'null'], ['x', '"x"'], [[1, 2], '[1,2]']] as const) {
      const o = new SFSObject()
      o.putEntry('k', { t: 19, v } as never)
      const a = new SFSArray()
      a.addEntry({ t: 19, v } as never)
      expect([sfsToJsonText(o), sfsToJsonText(a)], String(v)).toEqual([`{"k":${want}}`, `[${want}]`])
    }
  })

  it('gives the JSON arrays made their own storage, not the typed object\'s', () => {
    const o = new SFSObject()
    o.putIntArray('i', [1, 2])
    o.putDoubleArray('d', [0.5])
    const json = sfsToJson(o) as { i: number[]; d: number[] }
    json.i.push(3)
    json.d[0] = 9
    expect([o.getIntArray('i'), o.getDoubleArray('d')]).toEqual([[1, 2], [0.5]])
  })
})

describe('"details"', () => {
  const detail = () => {
    const d = new SFSObject()
    const items = new SFSObject()
    const line = new SFSObject()
    line.putInt('qty', 3)
    line.putDouble('price', 12.5)
    line.putUtfString('name', 'Maziwa 500ml')
    items.putSFSObject('4', line)
    d.putSFSObject('items', items)
    d.putLongArray('tags', [1, 2 ** 33])
    return d
  }

  it('travels as a nested JSON object and is a byte array again on receipt', () => {
    const o = new SFSObject()
    const bin = detail().toBinary()
    o.putByteArray('details', bin)
    expect((sfsToJson(o) as { details: unknown }).details).toEqual({
      items: { '4': { qty: 3, price: 12.5, name: 'Maziwa 500ml' } },
      tags: [1, 2 ** 33],
    })
    const back = overTheWire(o)
    expect(back.getType('details')).toBe(T.BYTE_ARRAY)
    const d = SFSObject.newFromBinaryData(back.getByteArray('details')!)
    expect(d.getSFSObject('items')!.getSFSObject('4')!.getInt('qty')).toBe(3)
    expect(d.getLongArray('tags')).toEqual([1, 2 ** 33])
  })

  it('handles every received shape', () => {
    // name, value received, check, and the wire text it is sent on as (where it is sure)
    const cases: [string, unknown, (o: SFSObject) => void, string?][] = [
      ['object', { items: {} }, (o) => {
        const d = SFSObject.newFromBinaryData(o.getByteArray('details')!)
        expect(d.getKeysArray()).toEqual(['items'])
        expect(sfsToJson(o)).toEqual({ details: { items: {} } })
      }, '{"details":{"items":{}}}'],
      ['JSON text of an object', '{"a":1}', (o) => expect(SFSObject.newFromBinaryData(o.getByteArray('details')!).getInt('a')).toBe(1), '{"details":{"a":1}}'],
      ['JSON text of a non-object', '[1,2]', (o) => expect(SFSObject.newFromBinaryData(o.getByteArray('details')!).size()).toBe(0), '{"details":{}}'],
      ['text that is not JSON', 'not json', (o) => {
        expect(o.getType('details')).toBe(T.UTF_STRING)
        expect(o.getUtfString('details')).toBe('not json')
      }, '{"details":"not json"}'],
      ['array of numbers and other values', [18, 0, 0, 'x', '7', true, null], (o) => expect(o.getByteArray('details')).toEqual(new Uint8Array([18, 0, 0, 0, 0, 0, 0]))],
      ['null', null, (o) => expect(o.getType('details')).toBe(T.NULL), '{"details":null}'],
      ['undefined', undefined, (o) => expect([o.getType('details'), o.isNull('details')]).toEqual([T.NULL, true]), '{"details":null}'],
      ['empty string', '', (o) => expect(o.getByteArray('details')).toEqual(new Uint8Array(0)), '{"details":""}'],
    ]
    for (const [name, value, check, wire] of cases) {
      const o = jsonToSfs({ details: value })
      try {
        check(o)
        if (wire !== undefined) expect(sfsToJsonText(o)).toBe(wire)
      } catch (e) {
        throw new Error(`${name}: ${(e as Error).message}`)
      }
    }
  })

  it('gives the detail object with getDetails, same as decoding the bytes', () => {
    const received = jsonToSfs({ details: { a: 1, s: 'x' } })
    const sent = new SFSObject()
    sent.putByteArray('details', received.getByteArray('details')!)
    for (const o of [received, sent]) expect(sfsToJson(o.getDetails())).toEqual({ a: 1, s: 'x' })
    // the object handed out is the field's value: a change shows in bytes and JSON
    received.getDetails()!.putInt('b', 2)
    expect(SFSObject.newFromBinaryData(received.getByteArray('details')!).getInt('b')).toBe(2)
    expect(sfsToJson(received)).toEqual({ details: { a: 1, s: 'x', b: 2 } })
    // and so does every later change through the object held, after the bytes were read
    const held = received.getDetails()!
    expect(SFSObject.newFromBinaryData(received.getByteArray('details')!).containsKey('c')).toBe(false)
    held.putInt('c', 3)
    expect(SFSObject.newFromBinaryData(received.getByteArray('details')!).getInt('c')).toBe(3)
    // a change that leaves no binary form gives no bytes, and writing the holder says why
    held.putInt('k'.repeat(300), 1)
    expect(received.getByteArray('details')).toEqual(new Uint8Array(0))
    expect(() => received.toBinary()).toThrow('Object key size: 300 bytes; expected max 255 bytes')
    // while the JSON form, which has no such limit, still carries the object as it stands
    const wanted = { details: { a: 1, s: 'x', b: 2, c: 3, ['k'.repeat(300)]: 1 } }
    expect([sfsToJson(received), JSON.parse(sfsToJsonText(received))]).toEqual([wanted, wanted])
    for (const bad of [{}, { details: '' }, { details: 'not json' }, { details: [1, 2, 3] }, { details: null }]) {
      expect(jsonToSfs(bad).getDetails(), JSON.stringify(bad)).toBeNull()
    }
  })

  it('sends empty or undecodable bytes as Base64 text', () => {
    const o = new SFSObject()
    o.putByteArray('details', new Uint8Array(0))
    expect(sfsToJsonText(o)).toBe('{"details":""}')
    o.putByteArray('details', new Uint8Array([18, 0, 5]))
    expect(sfsToJsonText(o)).toBe('{"details":"EgAF"}')
    expect(sfsToJson(o)).toEqual({ details: 'EgAF' })
  })

  it.each<[string, string, number[], string]>([
    ['the smallest object', 'details', [0x12, 0, 0], '{}'],
    ['an object of one INT', 'details', [0x12, 0, 1, 0, 1, 0x61, 4, 0, 0, 0, 1], '{"a":1}'],
    ['two bytes', 'details', [0x12, 0], '"EgA="'],
    ['an array, not an object', 'details', [0x11, 0, 0], '"EQAA"'],
    ['an object with a count past its bytes', 'details', [0x12, 0, 1], '"EgAB"'],
    ['an object under another key', 'img', [0x12, 0, 0], '"EgAA"'],
  ])('sends bytes of %s under "%s" as written', (_name, key, bytes, want) => {
    const o = new SFSObject()
    o.putByteArray(key, Uint8Array.from(bytes))
    expect(sfsToJsonText(o)).toBe(`{"${key}":${want}}`)
    expect(sfsToJson(o)).toEqual({ [key]: JSON.parse(want) })
    // the same inside a record that is an element of an array, as a sync push carries it
    const a = new SFSArray()
    a.addSFSObject(o)
    expect(sfsToJsonText(a)).toBe(`[{"${key}":${want}}]`)
    // an element itself has no key, so never travels as an object
    const bare = new SFSArray()
    bare.addByteArray(Uint8Array.from(bytes))
    expect(sfsToJsonText(bare)).toBe(`[${JSON.stringify(Buffer.from(bytes).toString('base64'))}]`)
  })

  it('keeps a detail object whose binary form cannot be built, and still yields bytes', () => {
    const o = jsonToSfs({ details: { ['k'.repeat(300)]: 1 } })
    expect(o.getType('details')).toBe(T.SFS_OBJECT)
    expect(o.getSFSObject('details')!.getInt('k'.repeat(300))).toBe(1)
    expect(o.getByteArray('details')).toEqual(new Uint8Array(0))
    // a typed object that can be written is read as a byte array in its binary form
    const nested = new SFSObject()
    nested.putSFSObject('n', objectToSfs({ a: 1 }))
    expect(Buffer.from(nested.getByteArray('n')!).toString('hex')).toBe('120001 0001 61 0400000001'.replace(/\s+/g, ''))
  })

  it('survives a sync push: records inside the updates array keep their details byte for byte', () => {
    // A detail built from received JSON has the types the JSON form gives
    // (LONG, DOUBLE, SFS_ARRAY), so its binary form is stable across the wire.
    const stable = () => jsonToSfs({ items: { '4': { qty: 3, price: 12.5, name: 'Maziwa 500ml', ok: true } }, tags: [1, 2 ** 33], note: 'é😀' })
    const detail = stable
    const record = (id: number, withNested: boolean) => {
      const r = new SFSObject()
      r.putLong('id', id)
      r.putByteArray('details', detail().toBinary())
      if (withNested) {
        // a record holding an array of records, each with its own details
        const lines = new SFSArray()
        const line = new SFSObject()
        line.putInt('id', 1)
        line.putByteArray('details', detail().toBinary())
        lines.addSFSObject(line)
        r.putSFSArray('lines', lines)
      }
      return r
    }
    const p = new SFSObject()
    p.putSFSObject('17', record(17, true))
    p.putSFSObject('18', record(18, false))
    const update = new SFSObject()
    update.putLong('b', 3)
    update.putUtfString('k', 'tickets')
    update.putInt('o', 2)
    update.putSFSObject('p', p)
    const updates = new SFSArray()
    updates.addSFSObject(update)
    const push = new SFSObject()
    push.putInt('c', 16)
    push.putInt('b', 3)
    push.putSFSArray('updates', updates)

    const got = overTheWire(push).getSFSArray('updates')!.getSFSObject(0)!.getSFSObject('p')!
    // the detail's binary form, worked out by hand: type, count or length, key, value
    const want = new Uint8Array(Buffer.from([
      '12 0003',
      '0005 6974656d73 12 0001', // items: an object of one
      '0001 34 12 0004', // "4": an object of four
      '0003 717479 05 0000000000000003', // qty: LONG 3
      '0005 7072696365 07 4029000000000000', // price: DOUBLE 12.5
      '0004 6e616d65 08 000c 4d617a69776120353030 6d6c', // name: "Maziwa 500ml"
      '0002 6f6b 01 01', // ok: true
      '0004 74616773 11 0002 05 0000000000000001 05 0000000200000000', // tags: LONG 1, LONG 2^33
      '0004 6e6f7465 08 0006 c3a9 f09f9880', // note: "é😀" in UTF-8
    ].join('').replace(/\s+/g, ''), 'hex'))
    expect(detail().toBinary()).toEqual(want)
    for (const key of ['17', '18']) expect(got.getSFSObject(key)!.getByteArray('details')).toEqual(want)
    const line = got.getSFSObject('17')!.getSFSArray('lines')!.getSFSObject(0)!
    expect(line.getByteArray('details')).toEqual(want)
    // and sent back, the whole push is the same JSON again
    expect(sfsToJsonText(overTheWire(push))).toBe(sfsToJsonText(push))
  })
})

describe('lenient getters', () => {
  const o = jsonToSfs({
    three: 3, half: 2.5, negHalf: -2.5, str12: '12', word: 'abc', t: true, one: 1, sOne: '1', sTrue: 'true',
    yes: 'yes', zero: 0, nul: null, nums: [1, 2, 3.5], strs: ['a', null, 4], obj: { a: 1 }, bools: [1, 'true', 0, true],
  })

  it.each([
    ['getInt', 'three', 3], ['getLong', 'three', 3], ['getDouble', 'three', 3], ['getFloat', 'three', 3],
    ['getInt', 'half', 2], ['getInt', 'negHalf', -2], ['getDouble', 'half', 2.5],
    ['getInt', 'str12', 12], ['getInt', 'word', 0], ['getLong', 'word', 0], ['getInt', 'nul', 0], ['getInt', 't', 1],
    ['getBool', 't', true], ['getBool', 'one', true], ['getBool', 'sOne', true], ['getBool', 'sTrue', true],
    ['getBool', 'yes', false], ['getBool', 'zero', false], ['getBool', 'nul', false],
    ['getUtfString', 'three', '3'], ['getText', 'half', '2.5'], ['getUtfString', 'nul', ''], ['getUtfString', 't', 'true'],
    ['getLongArray', 'nums', [1, 2, 3.5]], ['getIntArray', 'nums', [1, 2, 3]], ['getShortArray', 'nums', [1, 2, 3]],
    ['getDoubleArray', 'nums', [1, 2, 3.5]], ['getUtfStringArray', 'nums', ['1', '2', '3.5']],
    ['getUtfStringArray', 'strs', ['a', '', '4']], ['getIntArray', 'strs', [0, 0, 4]],
    ['getBoolArray', 'bools', [true, true, false, true]], ['getLongArray', 'word', []],
    ['getByteArray', 'nums', new Uint8Array([1, 2, 3])], ['getSFSObject', 'word', null], ['getSFSArray', 'obj', null],
  ] as const)('%s(%s) gives %j', (getter, key, want) => {
    expect((o as unknown as Record<string, (k: string) => unknown>)[getter](key)).toEqual(want)
  })

  it('gives null for an absent key with every getter', () => {
    for (const g of ['getInt', 'getLong', 'getDouble', 'getBool', 'getUtfString', 'getText', 'getByteArray', 'getSFSObject', 'getSFSArray', 'getIntArray']) {
      expect((o as unknown as Record<string, (k: string) => unknown>)[g]('absent'), g).toBeNull()
    }
  })

  it('reads a missing value of the wanted type as its empty form, and a byte array as no number', () => {
    const raw = new SFSObject()
    raw.putUtfString('u', null as unknown as string)
    raw.putText('t', undefined as unknown as string)
    raw.putInt('i', null as unknown as number)
    raw.putByteArray('b', new Uint8Array([7]))
    expect([raw.getUtfString('u'), raw.getText('t'), raw.getInt('i'), raw.getInt('b'), raw.getDouble('b')]).toEqual(['', '', 0, 0, 0])
  })

  it('reads plain JSON values stored directly as typed objects and arrays', () => {
    const raw = new SFSObject()
    raw.putEntry('o', { t: T.UTF_STRING, v: { a: 1, details: { x: 1 } } })
    raw.putEntry('a', { t: T.UTF_STRING, v: [1, 'b'] })
    expect(raw.getSFSObject('o')!.getInt('a')).toBe(1)
    expect(raw.getSFSObject('o')!.getType('details')).toBe(T.BYTE_ARRAY)
    expect(raw.getSFSArray('a')!.getUtfString(1)).toBe('b')
  })

  it('applies the same rules by index on typed arrays', () => {
    const a = jsonToSfs({ a: [2.9, '1', 'true', null, { k: 1 }, [1]] }).getSFSArray('a')!
    expect(a.getInt(0)).toBe(2)
    expect(a.getLong(1)).toBe(1)
    expect(a.getBool(2)).toBe(true)
    expect(a.getUtfString(3)).toBe('')
    expect(a.getDouble(3)).toBe(0)
    expect(a.getSFSObject(4)!.getInt('k')).toBe(1)
    expect(a.getSFSArray(5)!.size()).toBe(1)
    expect(a.getInt(99)).toBeNull()
  })
})

describe('plain data to typed objects', () => {
  it('types plain values for record encoders', () => {
    const encodable = { encode: () => objectToSfs({ inner: 1 }) }
    const encodesPlain = { encode: () => ({ q: 2 }) }
    const encodesText = { encode: () => 'ab' }
    const list = new SFSArray()
    list.addInt(4)
    const typed = objectToSfs({ t: 1 })
    const o = objectToSfs({
      small: 7, big: 2 ** 32, neg: -(2 ** 31) - 1, frac: 0.5, s: 'x', long: 'y'.repeat(32768), b: false,
      skipped: null, gone: undefined, arr: [1, null, 'z'], bytes: new Uint8Array([1]), rec: encodable, plain: { q: 1 },
      intTop: 2147483647, intPast: 2147483648, intBottom: -2147483648, zero: 0, nan: NaN,
      buffer: new Uint8Array([5, 6]).buffer, typedList: list, recPlain: encodesPlain, big10: 10n, typed, recText: encodesText,
    })
    const types = Object.fromEntries(o.getKeysArray().map((k) => [k, o.getType(k)]))
    expect(types).toEqual({
      small: T.INT, big: T.LONG, neg: T.LONG, frac: T.DOUBLE, s: T.UTF_STRING, long: T.TEXT, b: T.BOOL,
      arr: T.SFS_ARRAY, bytes: T.BYTE_ARRAY, rec: T.SFS_OBJECT, plain: T.SFS_OBJECT,
      intTop: T.INT, intPast: T.LONG, intBottom: T.INT, zero: T.INT, nan: T.DOUBLE,
      buffer: T.BYTE_ARRAY, typedList: T.SFS_ARRAY, recPlain: T.SFS_OBJECT, big10: T.UTF_STRING, typed: T.SFS_OBJECT, recText: T.SFS_OBJECT,
    })
    // an encoder that gives no object gives an empty typed object, not one of its characters
    expect(o.getSFSObject('recText')!.getKeysArray()).toEqual([])
    expect(o.getSFSObject('typed')).toBe(typed)
    expect(o.getSFSObject('rec')!.getInt('inner')).toBe(1)
    expect(o.getSFSObject('recPlain')!.getInt('q')).toBe(2)
    expect(o.getSFSArray('typedList')).toBe(list)
    expect([o.getByteArray('buffer'), o.getUtfString('big10')]).toEqual([new Uint8Array([5, 6]), '10'])
    expect([objectToSfs(null).size(), objectToSfs(undefined).size(), arrayToSfs(null).size(), arrayToSfs(undefined).size()]).toEqual([0, 0, 0, 0])
    const arr = o.getSFSArray('arr')!
    expect([arr.getType(0), arr.getType(1), arr.getType(2)]).toEqual([T.INT, T.NULL, T.UTF_STRING])
    expect(SFSObject.newFromBinaryData(o.toBinary()).getLong('big')).toBe(2 ** 32)
  })

  it('counts UTF-8 bytes for the TEXT switch', () => {
    expect(objectToSfs({ s: 'é'.repeat(16384) }).getType('s')).toBe(T.TEXT)
    expect(objectToSfs({ s: 'é'.repeat(16383) }).getType('s')).toBe(T.UTF_STRING)
    expect(arrayToSfs(['é'.repeat(16384)]).getType(0)).toBe(T.TEXT)
  })
})

describe('received JSON read in place', () => {
  const objectGetters = [
    'getBool', 'getByte', 'getShort', 'getInt', 'getLong', 'getFloat', 'getDouble', 'getUtfString', 'getText',
    'getByteArray', 'getSFSObject', 'getSFSArray', 'getDetails', 'getBoolArray', 'getShortArray', 'getIntArray',
    'getLongArray', 'getFloatArray', 'getDoubleArray', 'getUtfStringArray', 'getType', 'isNull', 'containsKey',
  ] as const
  const arrayGetters = [
    'getBool', 'getByte', 'getShort', 'getInt', 'getLong', 'getFloat', 'getDouble', 'getUtfString', 'getText',
    'getByteArray', 'getSFSObject', 'getSFSArray', 'getType', 'isNull',
  ] as const
  // Typed results are compared by their JSON form; everything else as it stands.
  const plain = (v: unknown) => (v instanceof SFSObject || v instanceof SFSArray ? sfsToJson(v) : v)
  const doc = () => ({
    n: 3, neg: -2.5, unsafe: 2 ** 53, nan: NaN, inf: -Infinity, t: true, f: false, nul: null, undef: undefined,
    s: 'Wanjiků', sNum: '12', sTrue: 'true', b64: 'AQID', long: 'x'.repeat(32768), empty: '',
    obj: { a: 1, details: { z: [1] } }, arr: [1, 'a', null, , 2.5, true, { k: 'v' }, [2], 'x'.repeat(32768)],
    nums: [1, 2.5, '3'], details: { note: 'n', items: [{ q: 1 }] },
  })
  const detailsShapes = [{ a: 1 }, '{"a":1}', '[1]', 'not json', [18, 0, 0], null, 5, true, '', { ['k'.repeat(300)]: 1 }]

  it('gives what the converted entries give, for every getter, key and index', () => {
    const docs: Record<string, unknown>[] = [doc(), ...detailsShapes.map((details) => ({ details }))]
    for (const json of docs) {
      const view = jsonToSfs(json)
      const converted = jsonToSfs(json)
      sfsToJsonText(converted) // walks every level, so every entry is converted
      const keys = [...Object.keys(json), 'absent', 'toString', 'constructor', '__proto__']
      for (const key of keys) {
        for (const g of objectGetters) {
          const call = (o: SFSObject) => plain((o as unknown as Record<string, (k: string) => unknown>)[g](key))
          expect(call(view), `${g}(${key}) of ${JSON.stringify(json).slice(0, 60)}`).toEqual(call(converted))
        }
      }
      expect(view.getKeysArray()).toEqual(converted.getKeysArray())
      expect(view.size()).toBe(converted.size())
    }
    const arrView = jsonToSfs(doc()).getSFSArray('arr')!
    const arrConverted = jsonToSfs(doc()).getSFSArray('arr')!
    arrConverted._items()
    expect(arrView.size()).toBe(9)
    for (const i of [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 1.5]) {
      for (const g of arrayGetters) {
        const call = (a: SFSArray) => plain((a as unknown as Record<string, (i: number) => unknown>)[g](i))
        expect(call(arrView), `${g}(${i})`).toEqual(call(arrConverted))
      }
    }
  })

  it('reads received text as its converted entries give it, the first time and again from what it kept', () => {
    // What a view converts on first read it keeps, and hands out again.
    const docs: Record<string, unknown>[] = [doc(), ...detailsShapes.map((details) => ({ details }))]
    for (const json of docs) {
      const text = JSON.stringify(json)
      const view = parseJsonToSfs(text)
      const converted = parseJsonToSfs(text)
      sfsToJsonText(converted)
      const keys = [...Object.keys(json), 'absent', 'toString', 'constructor', '__proto__']
      for (const round of ['first', 'kept']) {
        for (const key of keys) {
          for (const g of objectGetters) {
            const call = (o: SFSObject) => plain((o as unknown as Record<string, (k: string) => unknown>)[g](key))
            expect(call(view), `${round} ${g}(${key}) of ${text.slice(0, 60)}`).toEqual(call(converted))
          }
        }
      }
      expect([view.getKeysArray(), view.size()]).toEqual([converted.getKeysArray(), converted.size()])
      expect(sfsToJsonText(view)).toBe(sfsToJsonText(converted))
    }
    const arrView = parseJsonToSfs(JSON.stringify(doc())).getSFSArray('arr')!
    const arrConverted = parseJsonToSfs(JSON.stringify(doc())).getSFSArray('arr')!
    arrConverted._items()
    for (const round of ['first', 'kept']) {
      for (const i of [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1, 1.5]) {
        for (const g of arrayGetters) {
          const call = (a: SFSArray) => plain((a as unknown as Record<string, (i: number) => unknown>)[g](i))
          expect(call(arrView), `${round} ${g}(${i})`).toEqual(call(arrConverted))
        }
      }
    }
  })

  it('reads the edges of received text alike whether read in place, converted or sent again', () => {
    const deepest = '{"a":'.repeat(MAX_NESTING_DEPTH - 1) + '{"leaf":[]}' + '}'.repeat(MAX_NESTING_DEPTH - 1) // the array at depth 256
    const edges: [name: string, text: string, read: (o: SFSObject) => unknown, expected: unknown][] = [
      ['nesting exactly at the limit', deepest, (o) => { let x = o; while (x.containsKey('a')) x = x.getSFSObject('a')!; return x.getSFSArray('leaf')!.size() }, 0],
      ['a LONG at 2^63 - 1 (a double rounds it up to 2^63)', '{"n":9223372036854775807}', (o) => [o.getType('n'), o.getLong('n')], [T.DOUBLE, 2 ** 63]],
      ['a LONG at -2^63', '{"n":-9223372036854775808,"in":[-9223372036854775808]}', (o) => [o.getType('n'), o.getLong('n'), o.getSFSArray('in')!.getLong(0)], [T.DOUBLE, -(2 ** 63), -(2 ** 63)]],
      ['an empty object and array', '{"o":{},"a":[],"details":{}}', (o) => [o.getSFSObject('o')!.size(), o.getSFSArray('a')!.size(), o.getType('details'), o.getDetails()!.size()], [0, 0, T.BYTE_ARRAY, 0]],
      ['a string with astral characters', '{"s":"\\ud83d\\ude00 \u{1F600}","\u{10FFFF}":["\u{1F600}"]}', (o) => [o.getUtfString('s'), o.getSFSArray('\u{10FFFF}')!.getUtfString(0)], ['\u{1F600} \u{1F600}', '\u{1F600}']],
      ['"__proto__" as a field', '{"__proto__":{"x":1},"o":{"__proto__":[2]}}', (o) => [o.getSFSObject('__proto__')!.getInt('x'), o.getSFSObject('o')!.getSFSArray('__proto__')!.getInt(0), Object.getPrototypeOf(sfsToJson(o))], [1, 2, Object.prototype]],
      ['duplicate keys (the last one holds)', '{"a":{"x":1},"a":{"y":2},"d":1,"d":[3]}', (o) => [o.getKeysArray(), o.getSFSObject('a')!.containsKey('x'), o.getSFSObject('a')!.getInt('y'), o.getSFSArray('d')!.getInt(0)], [['a', 'd'], false, 2, 3]],
    ]
    for (const [name, text, read, expected] of edges) {
      const inPlace = parseJsonToSfs(text)
      const converted = parseJsonToSfs(text)
      sfsToJsonText(converted)
      const sent = parseJsonToSfs(sfsToJsonText(parseJsonToSfs(text)))
      const binary = SFSObject.newFromBinaryData(parseJsonToSfs(text).toBinary())
      for (const o of [inPlace, inPlace, converted, sent, binary]) expect(read(o), name).toEqual(expected)
      expect(sfsToJsonText(inPlace), name).toBe(sfsToJsonText(converted))
    }
  })

  it('hands out nested objects and arrays of received text at the edges as the converted form does', () => {
    // Nested objects and arrays of a view are read without the general conversion path: the same edges through it.
    const arrays = `{"a":${'['.repeat(MAX_NESTING_DEPTH)}${']'.repeat(MAX_NESTING_DEPTH)}}` // the innermost array at depth 256
    const edges: [name: string, text: string, read: (o: SFSObject) => unknown, expected: unknown][] = [
      ['arrays nested exactly to the limit, element by element', arrays, (o) => {
        let a = o.getSFSArray('a')!
        let levels = 1
        for (let next = a.getSFSArray(0); next; next = a.getSFSArray(0)) [a, levels] = [next, levels + 1]
        return [levels, a.size(), a.getSFSObject(0)]
      }, [MAX_NESTING_DEPTH, 0, null]],
      ['LONG bounds in array elements', '{"l":[{"n":9223372036854775807},{"n":-9223372036854775808}]}', (o) => {
        const l = o.getSFSArray('l')!
        return [0, 1].map((i) => [l.getSFSObject(i)!.getType('n'), l.getSFSObject(i)!.getLong('n')])
      }, [[T.DOUBLE, 2 ** 63], [T.DOUBLE, -(2 ** 63)]]],
      ['empty objects and arrays as fields and elements, and each read as the other', '{"a":[{},[]],"o":{},"e":[]}', (o) => {
        const a = o.getSFSArray('a')!
        return [a.getSFSObject(0)!.size(), a.getSFSArray(1)!.size(), o.getSFSObject('o')!.size(), o.getSFSArray('e')!.size(),
          a.getSFSArray(0), a.getSFSObject(1), o.getSFSArray('o'), o.getSFSObject('e')]
      }, [0, 0, 0, 0, null, null, null, null]],
      ['astral keys and text in nested objects, written as they are and escaped', '{"\u{1F600}":{"s":"\u{10FFFF}"},"l":[{"\\ud83d\\ude00":"\\udbff\\udfff"}]}', (o) =>
        [o.getSFSObject('\u{1F600}')!.getUtfString('s'), o.getSFSArray('l')!.getSFSObject(0)!.getUtfString('\u{1F600}')], ['\u{10FFFF}', '\u{10FFFF}']],
      ['"__proto__" only when the JSON has it', '{"o":{"__proto__":{"x":1}},"p":{}}', (o) => {
        const [own, none] = [o.getSFSObject('o')!, o.getSFSObject('p')!]
        return [own.getSFSObject('__proto__')!.getInt('x'), own.getSFSArray('__proto__'), none.getSFSObject('__proto__'), none.getSFSArray('__proto__'), none.getSFSObject('constructor')]
      }, [1, null, null, null, null]],
      ['"details" never handed out as a nested object or array', '{"details":{"a":1},"l":[{"details":{"b":2}}]}', (o) => {
        const element = o.getSFSArray('l')!.getSFSObject(0)!
        return [o.getSFSObject('details'), o.getSFSArray('details'), element.getSFSObject('details'), element.getDetails()!.getInt('b')]
      }, [null, null, null, 2]],
      ['missing keys, holes and indexes outside the array', '{"l":[null,1,"x"],"n":null}', (o) => {
        const l = o.getSFSArray('l')!
        return [o.getSFSObject('absent'), o.getSFSArray('n'), ...[0, 1, 2, 3, -1, 0.5].map((i) => [l.getSFSObject(i), l.getSFSArray(i)])]
      }, [null, null, ...Array.from({ length: 6 }, () => [null, null])]],
    ]
    for (const [name, text, read, expected] of edges) {
      const inPlace = parseJsonToSfs(text)
      const converted = parseJsonToSfs(text)
      sfsToJsonText(converted)
      const binary = SFSObject.newFromBinaryData(parseJsonToSfs(text).toBinary())
      for (const o of [inPlace, inPlace, converted, binary]) expect(read(o), name).toEqual(expected)
    }
  })

  it('types, reads and tells NULL by index in a received array, converted or not and after the binary form', () => {
    const json = [null, 0, 1.5, '', false, , [], {}, NaN] // index 5 is a hole
    const view = jsonToSfs({ a: json }).getSFSArray('a')!
    const converted = jsonToSfs({ a: json }).getSFSArray('a')!
    converted._items()
    const holder = jsonToSfs({ a: json })
    const binary = SFSObject.newFromBinaryData(holder.toBinary()).getSFSArray('a')!
    // index: [type, isNull, the entry's type, getLong]; a hole is NULL, an index outside the array has nothing
    const want: [number, [number | null, boolean, number | undefined, number | null]][] = [
      [0, [T.NULL, true, T.NULL, 0]],
      [1, [T.LONG, false, T.LONG, 0]],
      [2, [T.DOUBLE, false, T.DOUBLE, 1.5]],
      [3, [T.UTF_STRING, false, T.UTF_STRING, 0]],
      [4, [T.BOOL, false, T.BOOL, 0]],
      [5, [T.NULL, true, T.NULL, 0]],
      [6, [T.SFS_ARRAY, false, T.SFS_ARRAY, 0]],
      [7, [T.SFS_OBJECT, false, T.SFS_OBJECT, 0]],
      [8, [T.DOUBLE, false, T.DOUBLE, 0]],
      [9, [null, true, undefined, null]],
      [-1, [null, true, undefined, null]],
      [1.5, [null, true, undefined, null]],
    ]
    for (const [name, a] of [['view', view], ['view again', view], ['converted', converted], ['binary', binary]] as const) {
      for (const [i, expected] of want) {
        expect([a.getType(i), a.isNull(i), a.getEntry(i)?.t, a.getLong(i)], `${name} ${i}`).toEqual(expected)
      }
    }
  })

  it('keeps a write to a nested object of a received array while other elements are read', () => {
    const msg = jsonToSfs({ l: [{ x: 1 }, { y: 2 }, { z: 3 }] })
    const l = msg.getSFSArray('l')!
    const first = l.getSFSObject(0)!
    first.putInt('x', 5)
    expect(l.getSFSObject(2)!.getInt('z')).toBe(3)
    expect(l.getSFSObject(1)!.getInt('y')).toBe(2)
    expect(l.getSFSObject(0)).toBe(first)
    expect(sfsToJsonText(msg)).toBe('{"l":[{"x":5},{"y":2},{"z":3}]}')
  })

  it('hands out the same nested typed values, keeps them across writes and never writes to the JSON', () => {
    const json = JSON.parse('{"p":{"17":{"id":17,"details":{"note":"a"}},"18":{"id":18}},"list":[{"x":1}]}')
    const before = JSON.stringify(json)
    const msg = jsonToSfs(json)
    const p = msg.getSFSObject('p')!
    const r17 = p.getSFSObject('17')!
    expect(p.getSFSObject('17')).toBe(r17)
    expect(msg.getSFSArray('list')!.getSFSObject(0)).toBe(msg.getSFSArray('list')!.getSFSObject(0))
    const d = r17.getDetails()!
    d.putUtfString('note', 'b')
    expect(r17.getDetails()).toBe(d)
    r17.putInt('qty', 4)
    p.putInt('extra', 1) // p becomes its own object and keeps the records handed out
    expect(p.getSFSObject('17')).toBe(r17)
    msg.getSFSArray('list')!.getSFSObject(0)!.putBool('seen', true)
    msg.removeElement('none')
    expect(JSON.stringify(json)).toBe(before)
    expect(JSON.parse(sfsToJsonText(msg))).toEqual({
      p: { '17': { id: 17, details: { note: 'b' }, qty: 4 }, '18': { id: 18 }, extra: 1 },
      list: [{ x: 1, seen: true }],
    })
    expect(SFSObject.newFromBinaryData(r17.getByteArray('details')!).getUtfString('note')).toBe('b')
  })

  it('reads keys that name prototype members only when the JSON has them', () => {
    const o = parseJsonToSfs('{"__proto__":5,"constructor":"c"}')
    expect([o.getInt('__proto__'), o.getUtfString('constructor'), o.getInt('toString')]).toEqual([5, 'c', null])
    expect([o.containsKey('__proto__'), o.containsKey('hasOwnProperty'), o.size()]).toEqual([true, false, 2])
    expect(jsonToSfs({}).getSFSObject('__proto__')).toBeNull()
    // an object made with a prototype of its own is read by its own fields alone
    const made = Object.assign(Object.create({ inherited: 1, details: { x: 1 } }) as Record<string, unknown>, { own: 2 })
    const read = jsonToSfs({ made }).getSFSObject('made')!
    expect([read.getKeysArray(), read.getInt('own'), read.getInt('inherited'), read.getType('details')]).toEqual([['own'], 2, null, null])
    expect(jsonToSfs(made).getKeysArray()).toEqual(['own'])
  })

  it('keeps "details" as bytes exactly when its binary form can be built', () => {
    // The root of a detail is depth 0 and each object or array inside it one more, to 256; a key holds at most 255 bytes.
    const nest = (depth: number): Record<string, unknown> => (depth === 0 ? { leaf: 1 } : { n: nest(depth - 1) })
    const nestTo = (depth: number, leaf: unknown): Record<string, unknown> => ({ n: depth === 1 ? leaf : nestTo(depth - 1, leaf) })
    const longKey = 'k'.repeat(256)
    const shapes: [string, unknown, number][] = [
      ['256 levels', nest(256), T.BYTE_ARRAY],
      ['257 levels', nest(257), T.SFS_OBJECT],
      ['256 levels through an array', { a: [nest(254)] }, T.BYTE_ARRAY],
      ['257 levels through an array', { a: [nest(255)] }, T.SFS_OBJECT],
      ['too deep through an array', { a: [nest(256)] }, T.SFS_OBJECT],
      ['an array of values at level 256', nestTo(256, [1, 'x', null, true]), T.BYTE_ARRAY],
      ['an array at level 257', nestTo(257, []), T.SFS_OBJECT],
      ['long key in an array element', { a: [{ [longKey]: 1 }] }, T.SFS_OBJECT],
      ['long key in nested details', { details: { [longKey]: 1 } }, T.SFS_OBJECT],
      ['nested details counted from its own top', { n: { details: nest(256) } }, T.BYTE_ARRAY],
      ['long key in nested details text', { details: JSON.stringify({ [longKey]: 1 }) }, T.SFS_OBJECT],
      ['255-byte key', { ['é'.repeat(127) + 'k']: 1 }, T.BYTE_ARRAY],
      ['256-byte key', { ['é'.repeat(128)]: 1 }, T.SFS_OBJECT],
      ['JSON text of its own that fits', JSON.stringify(nest(256)), T.BYTE_ARRAY],
      ['JSON text of its own with a long key', JSON.stringify({ a: 1, [longKey]: 1 }), T.SFS_OBJECT],
    ]
    // held by plain JSON, and by an object with a prototype of its own (copied entry by entry)
    const ownPrototype = (fields: object) => Object.assign(Object.create({ inherited: true }) as object, fields)
    for (const [name, detail, type] of shapes) {
      for (const holder of [{ details: detail }, ownPrototype({ details: detail })]) expect(jsonToSfs(holder).getType('details'), name).toBe(type)
    }
  })

  it('keeps "details" as bytes from received text exactly when the walk of its JSON would', () => {
    // Text whose walk proves it fits skips the walk of each detail; text it cannot prove is walked: either way the same answer.
    const nest = (depth: number): Record<string, unknown> => (depth === 0 ? { leaf: 1 } : { n: nest(depth - 1) })
    const keyed = (key: string) => ({ [key]: 1 })
    const many = (n: number) => Object.fromEntries(Array.from({ length: n }, (_, i) => [`k${i}`, i]))
    const shapes: [string, unknown, number][] = [
      ['an empty object', {}, T.BYTE_ARRAY],
      ['an empty array inside', { a: [] }, T.BYTE_ARRAY],
      ['the deepest the whole message allows', nest(253), T.BYTE_ARRAY],
      ['LONG bounds and beyond', { min: -(2 ** 63), max: 2 ** 63 - 1, over: 2 ** 64, safe: Number.MAX_SAFE_INTEGER }, T.BYTE_ARRAY],
      ['astral characters in values', { s: '\u{1F600}'.repeat(100), t: 'a\u{10FFFF}b' }, T.BYTE_ARRAY],
      ['85-character key', keyed('k'.repeat(85)), T.BYTE_ARRAY],
      ['86-character key', keyed('k'.repeat(86)), T.BYTE_ARRAY],
      ['255-byte key of astral characters', keyed('\u{1F600}'.repeat(63) + 'abc'), T.BYTE_ARRAY],
      ['256-byte key of astral characters', keyed('\u{1F600}'.repeat(64)), T.SFS_OBJECT],
      ['256-byte key written with escapes', keyed('\u00e9'.repeat(128)), T.SFS_OBJECT],
      ['a long key in an array element', { a: [keyed('k'.repeat(256))] }, T.SFS_OBJECT],
      ['a long value, short keys', { note: 'n'.repeat(5000) }, T.BYTE_ARRAY],
      ['32767 entries', many(32767), T.BYTE_ARRAY],
      ['32768 entries', many(32768), T.SFS_OBJECT],
      ['32767 entries one level inside', { n: many(32767) }, T.BYTE_ARRAY],
      ['32768 entries one level inside', { n: many(32768) }, T.SFS_OBJECT],
      ['32767 elements', { a: new Array(32767).fill(0) }, T.BYTE_ARRAY],
      ['32768 elements', { a: new Array(32768).fill(0) }, T.SFS_OBJECT],
      ['nulls among values and elements', { n: null, a: [null, 1, [null]] }, T.BYTE_ARRAY],
      ['nested details that are no object', { n: { details: 5 }, l: [{ details: 'not json' }, { details: null }] }, T.BYTE_ARRAY],
      ['hundreds of objects and arrays side by side', { l: Array.from({ length: 600 }, (_, i) => (i % 2 ? [i] : { i })) }, T.BYTE_ARRAY],
      ['nested details text with a long key', { details: JSON.stringify(keyed('k'.repeat(256))) }, T.SFS_OBJECT],
      ['nested details text that fits', { details: JSON.stringify({ a: 1 }) }, T.BYTE_ARRAY],
      ['details text with a long key in a line', { items: [{ details: JSON.stringify(keyed('k'.repeat(256))) }] }, T.SFS_OBJECT],
      ['details text that fits in a line', { items: [{ details: JSON.stringify(keyed('k'.repeat(255))) }] }, T.BYTE_ARRAY],
      ['a quote inside a value', { q: 'say "hi"', [`${'k'.repeat(300)}`]: 1 }, T.SFS_OBJECT],
    ]
    for (const [name, detail, type] of shapes) {
      const text = JSON.stringify({ p: { '1': { id: 1, details: detail } } })
      const read = parseJsonToSfs(text).getSFSObject('p')!.getSFSObject('1')!
      const walked = jsonToSfs(JSON.parse(text)).getSFSObject('p')!.getSFSObject('1')!
      expect([read.getType('details'), walked.getType('details')], name).toEqual([type, type])
      // compared as buffers: an element-by-element compare of the largest shapes' bytes takes seconds
      const [readBytes, walkedBytes] = [read.getByteArray('details'), walked.getByteArray('details')].map((b) => Buffer.from(b ?? []))
      expect(readBytes.equals(walkedBytes), name).toBe(true)
    }
    // text in which every object holds more than 32767 entries, the detail's holder too
    const wide = JSON.stringify({ ...many(32767), details: many(32768) })
    expect([parseJsonToSfs(wide).getType('details'), jsonToSfs(JSON.parse(wide)).getType('details')]).toEqual([T.SFS_OBJECT, T.SFS_OBJECT])
  })

  it('tells a long key from received text with white space before its colon', () => {
    // The one pass sees a key by the colon after it; JSON allows white space between them.
    const key = 'k'.repeat(256)
    for (const ws of [' ', '\t', '\n', '\r', ' \r\n\t ']) {
      const text = `{"p":{"details":{"a":1,"${key}"${ws}:${ws}2}}}`
      const details = parseJsonToSfs(text).getSFSObject('p')!
      expect(details.getType('details'), JSON.stringify(ws)).toBe(T.SFS_OBJECT)
      expect(details.getSFSObject('details')!.getInt(key)).toBe(2)
    }
    // a long value followed by white space is no key, and the details still fit
    const value = `{"p":{"details":{"a":"${'v'.repeat(300)}" ,"b":1}}}`
    expect(parseJsonToSfs(value).getSFSObject('p')!.getType('details')).toBe(T.BYTE_ARRAY)
  })

  it('gives no typed object for "details" held as bytes, received or put', () => {
    const sent = new SFSObject()
    sent.putByteArray('details', objectToSfs({ a: 1 }).toBinary())
    for (const o of [jsonToSfs({ details: { a: 1 } }), sent]) {
      expect(o.getSFSObject('details')).toBeNull()
      expect(o.getDetails()!.getInt('a')).toBe(1)
    }
  })
})
