// forEachObject: the records of a received object read one after another
// without a typed object kept per record. Whatever a record reader sees must
// be what getSFSObject would have given it, at every edge of the JSON form.
import { describe, expect, it } from 'vitest'
import { MAX_NESTING_DEPTH, SFSArray, SFSDataType as T, SFSObject, jsonToSfs, objectToSfs, parseJsonToSfs, sfsToJsonText } from './index'

const getters = [
  'getBool', 'getInt', 'getLong', 'getDouble', 'getUtfString', 'getText', 'getByteArray', 'getDetails',
  'getLongArray', 'getUtfStringArray', 'getType', 'isNull', 'containsKey', 'size', 'getKeysArray',
] as const

/** Everything a record reader could learn from o, nested objects and arrays by their JSON text. */
function reading(o: SFSObject): unknown[] {
  const keys = [...o.getKeysArray(), 'absent', 'toString', '__proto__']
  const out: unknown[] = []
  for (const k of keys) {
    for (const g of getters) {
      const v = (o[g] as (key: string) => unknown).call(o, k)
      out.push(v instanceof SFSObject || v instanceof SFSArray ? sfsToJsonText(v) : v instanceof Uint8Array ? [...v] : v)
    }
    const nested = o.getSFSObject(k) ?? o.getSFSArray(k)
    out.push(nested === null ? null : sfsToJsonText(nested))
  }
  return out
}

/** What forEachObject hands over, read during each call. */
function readEach(p: SFSObject): [string, unknown[]][] {
  const seen: [string, unknown[]][] = []
  p.forEachObject((key, o) => seen.push([key, reading(o)]))
  return seen
}

/** The same through getKeysArray and getSFSObject, on a parse of its own. */
function readByKey(p: SFSObject): [string, unknown[]][] {
  const seen: [string, unknown[]][] = []
  for (const key of p.getKeysArray()) {
    const o = p.getSFSObject(key)
    if (o !== null) seen.push([key, reading(o)])
  }
  return seen
}

const nest = (levels: number) => '{"n":'.repeat(levels) + '1' + '}'.repeat(levels)

/**
 * The text of n entries keyed by numbers out of order, most of them records
 * with details and lines, every fifth no record at all; seed makes the
 * values of one list differ from another's.
 */
function manyRecords(n: number, seed = 0): string {
  const entries = Array.from({ length: n }, (_, i) => {
    const v = i % 5 === 4 ? ['7', 'null', '[{"q":1}]', '"text"'][i % 4] : `{"id":${seed + i},"details":{"items":[{"q":${i}}]}}`
    return `"${(i * 37) % 101}":${v}`
  })
  return `{${entries.join(',')},"details":{"a":1}}`
}

describe('forEachObject on received text', () => {
  // Each text is the "p" of a push: the records are its entries.
  it.each<[string, string]>([
    ['records with details and lines', '{"1":{"id":1,"details":{"note":"gate","items":[{"q":1,"name":"Chai"},{"q":2}]}},"2":{"id":2,"paid":true}}'],
    ['no entries at all', '{}'],
    ['empty records, objects and arrays', '{"1":{},"2":{"o":{},"a":[]},"3":{"details":{}}}'],
    ['entries that are no objects', '{"1":5,"2":[{"a":1}],"3":null,"4":"text","5":true,"6":{"a":1}}'],
    ['a record nested to the limit exactly (its innermost object at the deepest depth allowed)', `{"1":${nest(MAX_NESTING_DEPTH - 1)}}`],
    ['LONGs at the bounds and beyond', '{"1":{"min":-9223372036854775808,"max":9223372036854775807,"past":18446744073709551616,"ints":[-9223372036854775808,9223372036854775807]}}'],
    ['"__proto__" as a record key and as a field', '{"__proto__":{"a":1},"2":{"__proto__":{"polluted":true},"x":2},"3":{"__proto__":null}}'],
    ['prototype member names as keys', '{"toString":{"a":1},"constructor":{"b":2},"hasOwnProperty":{"c":3}}'],
    // what a key read past the last one would be taken for: the record is handed over once
    ['"undefined" and "null" as keys, after a record of an integer key', '{"undefined":{"a":1},"null":{"b":2},"1":{"c":3}}'],
    ['"details" as an entry of the holder', '{"details":{"a":1},"1":{"a":2}}'],
    ['"details" of every shape', '{"1":{"details":"{\\"a\\":1}"},"2":{"details":[18,0,0]},"3":{"details":null},"4":{"details":"not json"},"5":{"details":5}}'],
    ['"details" too big for the binary form', `{"1":{"details":{"${'k'.repeat(300)}":1}}}`],
    ['text with astral characters and escapes', '{"1":{"name":"Mkate 🍞 \\ud83c\\udf5e","note":"a\\"b\\\\"},"😀":{"x":"𝄞"}}'],
    ['integer-like keys out of order', '{"10":{"a":1},"2":{"a":2},"x":{"a":3},"1":{"a":4}}'],
    ['more entries than the walk of the text keeps a list of, not all of them records', manyRecords(90)],
  ])('hands over what getSFSObject gives: %s', (_name, p) => {
    const text = `{"c":16,"p":${p}}`
    const each = readEach(parseJsonToSfs(text).getSFSObject('p')!)
    expect(each).toEqual(readByKey(parseJsonToSfs(text).getSFSObject('p')!))
  })

  it.each<[string, string, (m: SFSObject) => SFSObject]>([
    ['under the message', '{"p":P}', (m) => m.getSFSObject('p')!],
    ['in an update, as a sync push holds them', '{"c":16,"updates":[{"k":"t","p":P}]}', (m) => m.getSFSArray('updates')!.getSFSObject(0)!.getSFSObject('p')!],
    ['one level deeper', '{"m":{"updates":[{"p":P}]}}', (m) => m.getSFSObject('m')!.getSFSArray('updates')!.getSFSObject(0)!.getSFSObject('p')!],
  ])('hands over what getSFSObject gives wherever the records sit: %s', (_name, shape, records) => {
    const text = shape.replace('P', manyRecords(90))
    expect(readEach(records(parseJsonToSfs(text)))).toEqual(readByKey(records(parseJsonToSfs(text))))
  })

  it('reads a long list of records the same after other text was read, on a second walk, and when the holder is written', () => {
    const first = parseJsonToSfs(manyRecords(90))
    const expected = readByKey(parseJsonToSfs(manyRecords(90)))
    parseJsonToSfs(manyRecords(90, 1000))
    expect(readEach(first)).toEqual(expected)
    expect(readEach(first)).toEqual(expected)
    // a record removed during the walk is no longer there to hand over
    const p = parseJsonToSfs(manyRecords(90))
    const seen: string[] = []
    p.forEachObject((key) => {
      seen.push(key)
      if (seen.length === 1) p.removeElement('100')
    })
    expect(seen).toEqual(expected.map(([k]) => k).filter((k) => k !== '100'))
  })

  it('is never reached past the nesting limit: the text is refused whole', () => {
    expect(() => parseJsonToSfs(`{"p":{"1":${nest(MAX_NESTING_DEPTH - 1)}}}`)).not.toThrow()
    expect(() => parseJsonToSfs(`{"p":{"1":${nest(MAX_NESTING_DEPTH)}}}`)).toThrow(/nested too deeply/)
  })

  it('lends nested objects, arrays and details for the call: the same one for the same key, one of its own for each line', () => {
    // Lines of varying number and shape from one record to the next: what a
    // record held must never show through in the next.
    const text =
      '{"1":{"details":{"note":"a","items":[{"q":1,"n":"x"},{"q":2},{"q":3,"n":"\ud83c\udf5e"}]},"o":{"k":1}},' +
      '"2":{"details":{"note":"b","items":[5,{"q":4}]},"o":{"k":2}},"3":{"details":{"items":[]}},"4":{"o":{}}}'
    /** The lines of a record, every line's reader taken before any is read. */
    const lines = (o: SFSObject) => {
      const items = o.getDetails()?.getSFSArray('items')
      if (!items) return null
      const held = Array.from({ length: items.size() + 1 }, (_, i) => items.getSFSObject(i))
      return held.map((it) => (it === null ? null : [it.getInt('q'), it.getUtfString('n'), it.size()]))
    }
    const each: unknown[] = []
    parseJsonToSfs(text).forEachObject((key, o) => {
      const d = o.getDetails()
      expect(o.getDetails()).toBe(d)
      expect(d?.getSFSArray('items') ?? null).toBe(d?.getSFSArray('items') ?? null)
      expect(o.getSFSObject('o')).toBe(o.getSFSObject('o'))
      each.push([key, d?.getUtfString('note') ?? null, lines(o), o.getSFSObject('o')?.getInt('k') ?? null])
    })
    const byKey: unknown[] = []
    const p = parseJsonToSfs(text)
    for (const key of p.getKeysArray()) {
      const o = p.getSFSObject(key)!
      byKey.push([key, o.getDetails()?.getUtfString('note') ?? null, lines(o), o.getSFSObject('o')?.getInt('k') ?? null])
    }
    expect(each).toEqual(byKey)
  })

  it('hands the next record the readers the one before had: its own, its details\', its lists\' and its lines\'', () => {
    // One set serves the whole walk; a reader of its own for every record of a push would be garbage for nothing.
    const record = (n: number) =>
      `"${n}":{"details":{"items":[{"q":${2 * n - 1},"details":{"n":${n}}},{"q":${2 * n}}]},"o":{"k":${n}},"l":[${n}]}`
    const readers: unknown[][] = []
    const values: unknown[] = []
    parseJsonToSfs(`{${[1, 2, 3].map(record).join(',')}}`).forEachObject((_key, o) => {
      const d = o.getDetails()!
      const items = d.getSFSArray('items')!
      const lines = [items.getSFSObject(0)!, items.getSFSObject(1)!]
      const lineDetails = lines[0].getDetails()!
      const [nested, list] = [o.getSFSObject('o')!, o.getSFSArray('l')!]
      // the entry of a "details" holds what its bytes are made from, lent like the rest
      readers.push([o, d, o.getEntry('details')!.v, items, ...lines, lineDetails, lines[0].getEntry('details')!.v, nested, list])
      values.push([lines.map((line) => line.getInt('q')), lineDetails.getInt('n'), nested.getInt('k'), list.getInt(0)])
    })
    expect(values).toEqual([[[1, 2], 1, 1, 1], [[3, 4], 2, 2, 2], [[5, 6], 3, 3, 3]])
    const [first, ...later] = readers
    expect(new Set(first).size).toBe(first.length)
    for (const [r, rs] of later.entries()) rs.forEach((reader, i) => expect(reader, `record ${r + 2}, reader ${i}`).toBe(first[i]))
  })

  it('fails clearly when a reader it lent, or anything read from one, is used after the walk', () => {
    const p = parseJsonToSfs('{"1":{"id":7,"details":{"note":"a","items":[{"q":1}]},"o":{"k":1},"l":[1,2]},"2":{"id":8}}')
    const kept: { o: SFSObject; d: SFSObject; items: SFSArray; line: SFSObject; nested: SFSObject; list: SFSArray }[] = []
    const values: unknown[] = []
    p.forEachObject((_key, o) => {
      const d = o.getDetails()
      if (d === null) return
      const items = d.getSFSArray('items')!
      kept.push({ o, d, items, line: items.getSFSObject(0)!, nested: o.getSFSObject('o')!, list: o.getSFSArray('l')! })
      // what the getters give is the caller's own to keep
      values.push(o.getLong('id'), d.getUtfString('note'), o.getLongArray('l'), o.getByteArray('details'))
    })
    const [{ o, d, items, line, nested, list }] = kept
    const uses: [string, () => unknown][] = [
      ['a getter of the record', () => o.getLong('id')],
      ['the keys of the record', () => o.getKeysArray()],
      ['a write to the record', () => o.putInt('id', 1)],
      ['the binary form of the record', () => o.toBinary()],
      ['the details', () => d.getUtfString('note')],
      ['the size of the lines', () => items.size()],
      ['a line', () => line.getInt('q')],
      ['a nested object', () => nested.containsKey('k')],
      ['a nested array', () => list.getLong(0)],
    ]
    for (const [what, use] of uses) expect(use, what).toThrow(/used after that call/)
    expect(values).toEqual([7, 'a', [1, 2], parseJsonToSfs('{"note":"a","items":[{"q":1}]}').toBinary()])
  })

  it('walks a map inside a record it lent, the record still readable after the inner walk', () => {
    const p = parseJsonToSfs('{"1":{"id":1,"m":{"a":{"x":1},"b":{"x":2}}},"2":{"id":2,"m":{"c":{"x":3}}},"3":{"id":3}}')
    const seen: unknown[] = []
    p.forEachObject((key, o) => {
      const inner: unknown[] = []
      let kept: SFSObject | null = null
      o.getSFSObject('m')?.forEachObject((k, v) => {
        kept = v
        inner.push([k, v.getInt('x')])
      })
      if (kept !== null) expect(() => kept!.getInt('x')).toThrow(/used after that call/)
      seen.push([key, o.getLong('id'), inner])
    })
    expect(seen).toEqual([['1', 1, [['a', 1], ['b', 2]]], ['2', 2, [['c', 3]]], ['3', 3, []]])
  })

  it('closes what it lent when the reader of a record throws', () => {
    const p = parseJsonToSfs('{"1":{"id":1},"2":{"id":2}}')
    let kept: SFSObject | null = null
    expect(() =>
      p.forEachObject((_key, o) => {
        kept = o
        throw new Error('bad record')
      }),
    ).toThrow('bad record')
    expect(() => kept!.getLong('id')).toThrow(/used after that call/)
  })

  it('hands over entries read before as the objects getSFSObject gave, writes included', () => {
    // the first entry read and a later one are kept apart in the view: each is handed over as it was given
    const p = parseJsonToSfs('{"1":{"a":1},"2":{"a":2},"3":{"a":3},"4":{"a":4}}')
    const second = p.getSFSObject('2')!
    const fourth = p.getSFSObject('4')!
    second.putInt('a', 20)
    fourth.putInt('a', 40)
    const handed: [string, SFSObject, number | null][] = []
    p.forEachObject((key, o) => handed.push([key, o, o.getInt('a')]))
    expect(handed.map(([k, , a]) => [k, a])).toEqual([['1', 1], ['2', 20], ['3', 3], ['4', 40]])
    expect(handed[1][1]).toBe(second)
    expect(handed[3][1]).toBe(fourth)
  })

  it('follows the holder when it is written during the walk', () => {
    const p = parseJsonToSfs('{"1":{"a":1},"2":{"a":2},"3":{"a":3}}')
    const seen: [string, number | null][] = []
    p.forEachObject((key, o) => {
      seen.push([key, o.getInt('a')])
      if (key === '1') {
        p.putInt('4', 4) // not an object: never handed over
        p.removeElement('3')
      }
    })
    // the keys are those at the start; a removed one is no longer there to hand over
    expect(seen).toEqual([['1', 1], ['2', 2]])
    expect(sfsToJsonText(p)).toBe('{"1":{"a":1},"2":{"a":2},"4":4}')
  })

  it('never writes to the JSON, even when a reader is written to', () => {
    const freeze = (v: unknown): unknown => {
      if (typeof v === 'object' && v !== null) Object.values(Object.freeze(v)).forEach(freeze)
      return v
    }
    const json = freeze(JSON.parse('{"1":{"a":1,"details":{"x":1}},"2":{"a":2}}')) as Record<string, unknown>
    const p = jsonToSfs(json)
    const seen: unknown[] = []
    p.forEachObject((key, o) => {
      o.putInt('a', 9)
      o.getDetails()?.putInt('x', 9)
      seen.push([key, o.getInt('a')])
    })
    expect(seen).toEqual([['1', 9], ['2', 9]])
    // nothing written to a reader stays: the holder still reads the JSON
    expect(sfsToJsonText(p)).toBe('{"1":{"a":1,"details":{"x":1}},"2":{"a":2}}')
  })

  it('copies an entry that is no plain JSON object rather than reading it in place', () => {
    class Shaped {
      a = 1
      get b() {
        return 2
      }
    }
    const p = jsonToSfs({ 1: new Shaped(), 2: Object.assign(Object.create(null) as object, { a: 3 }) })
    const seen: [string, number | null, string][] = []
    // an inherited member is no entry: read in place, getInt would find it through the prototype
    p.forEachObject((key, o) => seen.push([key, o.getInt('b'), sfsToJsonText(o)]))
    expect(seen).toEqual([['1', null, '{"a":1}'], ['2', null, '{"a":3}']])
  })
})

describe('forEachObject on an object of its own', () => {
  it('hands over the objects getSFSObject gives, in order, and skips the rest', () => {
    const a = objectToSfs({ x: 1 })
    const p = new SFSObject()
    p.putSFSObject('2', a)
    p.putInt('n', 1)
    p.putSFSArray('list', new SFSArray())
    p.putEntry('typed', { t: T.SFS_OBJECT, v: jsonToSfs({ y: 2 }) })
    p.putByteArray('details', objectToSfs({ z: 3 }).toBinary())
    const seen: [string, SFSObject][] = []
    p.forEachObject((key, o) => seen.push([key, o]))
    expect(seen.map(([k]) => k)).toEqual(['2', 'typed'])
    expect(seen[0][1]).toBe(a)
    expect(seen[1][1].getInt('y')).toBe(2)
  })
})
