// The typed object's own bookkeeping: removing keys, telling NULL from absence,
// and what a view of received JSON keeps of the values it has handed out.
import { describe, expect, it, vi } from 'vitest'
import { SFSArray, SFSDataType as T, SFSObject, jsonToSfs, parseJsonToSfs, sfsToJson, sfsToJsonText } from './index'

const hex = (b: Uint8Array) => Buffer.from(b).toString('hex')

/** The same fields as an object of its own, a view of JSON, a view of JSON text, a walked view and one read from bytes. */
const forms = (json: Record<string, unknown>, build: (o: SFSObject) => void): [string, () => SFSObject][] => [
  ['built', () => {
    const o = new SFSObject()
    build(o)
    return o
  }],
  ['view of JSON', () => jsonToSfs(structuredClone(json))],
  ['view of text', () => parseJsonToSfs(JSON.stringify(json))],
  ['walked view', () => {
    const o = parseJsonToSfs(JSON.stringify(json))
    sfsToJsonText(o) // converts every entry
    return o
  }],
  ['read from bytes', () => SFSObject.newFromBinaryData(parseJsonToSfs(JSON.stringify(json)).toBinary())],
]

describe('typed object', () => {
  it('has no keys and holds nothing before anything is put', () => {
    const o = new SFSObject()
    expect([o.getKeysArray(), o.size(), o.containsKey('a'), o.getType('a'), o.isNull('a'), o.getInt('a')]).toEqual([[], 0, false, null, true, null])
    expect(hex(o.toBinary())).toBe('120000')
    expect(sfsToJsonText(o)).toBe('{}')
  })

  it('removes a key and keeps the others in order, whatever form the object has', () => {
    const json = { a: 1, b: { x: 2 }, c: 'z' }
    const build = (o: SFSObject) => {
      o.putLong('a', 1)
      o.putSFSObject('b', jsonToSfs({ x: 2 }))
      o.putUtfString('c', 'z')
    }
    for (const [name, make] of forms(json, build)) {
      const o = make()
      o.removeElement('b')
      o.removeElement('absent')
      expect([o.getKeysArray(), o.size(), o.containsKey('b'), o.getType('b'), o.getSFSObject('b')], name).toEqual([['a', 'c'], 2, false, null, null])
      expect(sfsToJsonText(o), name).toBe('{"a":1,"c":"z"}')
      // LONG 1 under "a", then UTF_STRING "z" under "c"
      expect(hex(o.toBinary()), name).toBe('120002' + '000161' + '050000000000000001' + '000163' + '0800017a')
      o.removeElement('a')
      o.removeElement('c')
      expect([o.getKeysArray(), o.size(), hex(o.toBinary())], name).toEqual([[], 0, '120000'])
    }
  })

  it('tells NULL and a missing key apart from empty values', () => {
    const json = { nul: null, zero: 0, empty: '', no: false, obj: {}, arr: [], details: null }
    const build = (o: SFSObject) => {
      o.putNull('nul')
      o.putLong('zero', 0)
      o.putUtfString('empty', '')
      o.putBool('no', false)
      o.putSFSObject('obj', new SFSObject())
      o.putSFSArray('arr', new SFSArray())
      o.putNull('details')
    }
    // key: [isNull, containsKey, getType]
    const want: [string, boolean, boolean, number | null][] = [
      ['nul', true, true, T.NULL],
      ['details', true, true, T.NULL],
      ['zero', false, true, T.LONG],
      ['empty', false, true, T.UTF_STRING],
      ['no', false, true, T.BOOL],
      ['obj', false, true, T.SFS_OBJECT],
      ['arr', false, true, T.SFS_ARRAY],
      ['absent', true, false, null],
    ]
    for (const [name, make] of forms(json, build)) {
      const o = make()
      for (const [key, isNull, has, type] of want) expect([o.isNull(key), o.containsKey(key), o.getType(key)], `${name} ${key}`).toEqual([isNull, has, type])
    }
  })

  it('hands out the same nested object however many a view has handed out, and keeps a write to each', () => {
    const n = 20
    const keys = Array.from({ length: n }, (_, i) => `r${i}`)
    const view = parseJsonToSfs(JSON.stringify(Object.fromEntries(keys.map((k, i) => [k, { id: i }]))))
    const first = keys.map((k) => view.getSFSObject(k)!)
    keys.forEach((k, i) => expect(view.getSFSObject(k), k).toBe(first[i]))
    first.forEach((r, i) => r.putBool('seen', i % 2 === 0))
    expect(view.getSFSObject('r0')!.getBool('seen')).toBe(true)
    expect(view.getSFSObject('r7')!.getBool('seen')).toBe(false)
    expect(view.getSFSObject('r19')!.getBool('seen')).toBe(false)
    view.putInt('extra', 1) // the view becomes an object of its own, keeping every record handed out
    expect(sfsToJson(view)).toEqual({
      ...Object.fromEntries(keys.map((k, i) => [k, { id: i, seen: i % 2 === 0 }])),
      extra: 1,
    })
  })

  it('keeps the detail object handed out when the view had converted another value first', () => {
    const record = parseJsonToSfs('{"id":4,"lines":[{"q":1}],"details":{"a":1}}')
    expect(record.getSFSArray('lines')!.size()).toBe(1)
    const d = record.getDetails()!
    d.putInt('b', 2)
    expect(record.getDetails()).toBe(d)
    // the details now hold LONG 1 under "a" (as received) and INT 2 under "b"
    expect(hex(record.getByteArray('details')!)).toBe('120002' + '000161' + '050000000000000001' + '000162' + '0400000002')
    expect(sfsToJsonText(record)).toBe('{"id":4,"lines":[{"q":1}],"details":{"a":1,"b":2}}')
  })
})

// The array class in modules of its own, loaded without sfs/index: nothing
// has linked the codecs in. Loaded as the file loads, not inside the test, so
// that mutation runs take what the modules do as they load for load-time code,
// as they do everywhere else, rather than for code this one test runs.
vi.resetModules()
const { SFSArray: Bare } = await import('./array')

describe('a typed class imported on its own', () => {
  it('refuses what needs the codecs with an error that says where to import from', () => {
    for (const use of [() => new Bare().toBinary(), () => Bare.newFromBinaryData([0x11, 0, 0])]) {
      expect(use).toThrow(/^Typed-object codecs are not loaded; import typed objects from sfs\/index$/)
    }
  })
})
