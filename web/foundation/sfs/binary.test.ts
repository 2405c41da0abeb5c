import { describe, expect, it } from 'vitest'
import { SFSArray, SFSDataType as T, SFSObject, jsonToSfs, sfsToJson } from './index'

const hex = (b: Uint8Array) => Buffer.from(b).toString('hex')
const bytes = (h: string) => new Uint8Array(Buffer.from(h.replace(/\s+/g, ''), 'hex'))

/** An object holding one entry under key "k": 12 0001 | 0001 6b | value. */
const oneEntry = (valueHex: string) => `120001 00016b ${valueHex}`.replace(/\s+/g, '')

/** An object of n NULL entries under the keys "0" to "n-1". */
const objectOf = (n: number) => {
  const o = new SFSObject()
  for (let i = 0; i < n; i++) o.putNull(String(i))
  return o
}

const arr = (fill: (a: SFSArray) => void) => {
  const a = new SFSArray()
  fill(a)
  return a
}

// Golden vectors: the value part of each type as the service reads it.
const golden: [string, (o: SFSObject) => void, string][] = [
  ['NULL', (o) => o.putNull('k'), '00'],
  ['BOOL true', (o) => o.putBool('k', true), '01 01'],
  ['BOOL false', (o) => o.putBool('k', false), '01 00'],
  ['BYTE 200', (o) => o.putByte('k', 200), '02 c8'],
  ['BYTE 0', (o) => o.putByte('k', 0), '02 00'],
  ['BYTE 255', (o) => o.putByte('k', 255), '02 ff'],
  ['SHORT -2', (o) => o.putShort('k', -2), '03 fffe'],
  ['SHORT 32767', (o) => o.putShort('k', 32767), '03 7fff'],
  ['SHORT -32768', (o) => o.putShort('k', -32768), '03 8000'],
  ['INT 0x12345678', (o) => o.putInt('k', 0x12345678), '04 12345678'],
  ['INT -1', (o) => o.putInt('k', -1), '04 ffffffff'],
  ['INT 2^31-1, the largest kept as INT', (o) => o.putInt('k', 2 ** 31 - 1), '04 7fffffff'],
  ['INT -2^31, the smallest kept as INT', (o) => o.putInt('k', -(2 ** 31)), '04 80000000'],
  ['LONG -1', (o) => o.putLong('k', -1), '05 ffffffff ffffffff'],
  ['LONG 2^32', (o) => o.putLong('k', 2 ** 32), '05 00000001 00000000'],
  ['LONG -(2^32)-1', (o) => o.putLong('k', -(2 ** 32) - 1), '05 fffffffe ffffffff'],
  ['LONG 2^53-1', (o) => o.putLong('k', Number.MAX_SAFE_INTEGER), '05 001fffff ffffffff'],
  ['LONG -(2^53-1)', (o) => o.putLong('k', -Number.MAX_SAFE_INTEGER), '05 ffe00000 00000001'],
  ['FLOAT 1.5', (o) => o.putFloat('k', 1.5), '06 3fc00000'],
  ['DOUBLE 0.1', (o) => o.putDouble('k', 0.1), '07 3fb999999999999a'],
  ['UTF_STRING ascii', (o) => o.putUtfString('k', 'ab'), '08 0002 6162'],
  ['UTF_STRING two-byte', (o) => o.putUtfString('k', 'hé'), '08 0003 68c3a9'],
  ['UTF_STRING surrogate pair', (o) => o.putUtfString('k', '😀'), '08 0004 f09f9880'],
  ['UTF_STRING empty', (o) => o.putUtfString('k', ''), '08 0000'],
  ['TEXT', (o) => o.putText('k', 'ab€'), '14 00000005 6162e282ac'],
  ['TEXT empty', (o) => o.putText('k', ''), '14 00000000'],
  ['BOOL_ARRAY', (o) => o.putBoolArray('k', [true, false]), '09 0002 01 00'],
  ['BYTE_ARRAY', (o) => o.putByteArray('k', new Uint8Array([1, 2, 255])), '0a 00000003 0102ff'],
  ['SHORT_ARRAY', (o) => o.putShortArray('k', [1, -1, 32767, -32768]), '0b 0004 0001 ffff 7fff 8000'],
  ['INT_ARRAY', (o) => o.putIntArray('k', [1, -1, 2 ** 31 - 1, -(2 ** 31)]), '0c 0004 00000001 ffffffff 7fffffff 80000000'],
  ['LONG_ARRAY', (o) => o.putLongArray('k', [-1, 2 ** 32]), '0d 0002 ffffffffffffffff 0000000100000000'],
  ['FLOAT_ARRAY', (o) => o.putFloatArray('k', [1.5, -2]), '0e 0002 3fc00000 c0000000'],
  ['DOUBLE_ARRAY', (o) => o.putDoubleArray('k', [0.1, -2]), '0f 0002 3fb999999999999a c000000000000000'],
  ['UTF_STRING_ARRAY', (o) => o.putUtfStringArray('k', ['a', '€']), '10 0002 0001 61 0003 e282ac'],
  [
    'SFS_ARRAY with nested array and object',
    (o) =>
      o.putSFSArray(
        'k',
        arr((a) => {
          a.addInt(1)
          a.addNull()
          a.addSFSArray(arr((b) => b.addBool(true)))
          a.addSFSObject(new SFSObject())
        }),
      ),
    '11 0004 04 00000001 00 11 0001 01 01 12 0000',
  ],
  [
    'SFS_OBJECT nested two deep',
    (o) => {
      const inner = new SFSObject()
      const leaf = new SFSObject()
      leaf.putUtfString('z', 'é')
      inner.putSFSObject('y', leaf)
      o.putSFSObject('k', inner)
    },
    '12 0001 0001 79 12 0001 0001 7a 08 0002 c3a9',
  ],
]

describe('binary form', () => {
  it.each(golden)('%s is written as the golden bytes and reads back', (_name, fill, valueHex) => {
    const o = new SFSObject()
    fill(o)
    const bin = o.toBinary()
    expect(hex(bin)).toBe(oneEntry(valueHex))
    const back = SFSObject.newFromBinaryData(bin)
    expect(back.getType('k')).toBe(o.getType('k'))
    expect(back.toBinary()).toEqual(bin)
    expect(sfsToJson(back)).toEqual(sfsToJson(o))
  })

  it('writes entries in insertion order, integer-like keys included', () => {
    const o = new SFSObject()
    o.putInt('b', 1)
    o.putInt('10', 2)
    o.putInt('a', 3)
    expect(hex(o.toBinary())).toBe('120003' + '000162' + '0400000001' + '00023130' + '0400000002' + '000161' + '0400000003')
    expect(SFSObject.newFromBinaryData(o.toBinary()).getKeysArray()).toEqual(['b', '10', 'a'])
  })

  it('writes an INT outside 32 bits as LONG instead of wrapping it', () => {
    const cases: [number, string][] = [
      [2 ** 31, '05 00000000 80000000'],
      [-(2 ** 31) - 1, '05 ffffffff 7fffffff'],
      [2 ** 32, '05 00000001 00000000'],
    ]
    for (const [n, valueHex] of cases) {
      const o = new SFSObject()
      o.putInt('k', n)
      expect(hex(o.toBinary()), String(n)).toBe(oneEntry(valueHex))
      expect(SFSObject.newFromBinaryData(o.toBinary()).getInt('k'), String(n)).toBe(n)
    }
  })

  it('refuses a value its type cannot hold instead of wrapping it, naming the type and the value', () => {
    const cases: [string, (o: SFSObject) => void, string][] = [
      ['BYTE 256', (o) => o.putByte('k', 256), 'BYTE value out of range: 256'],
      ['BYTE -1', (o) => o.putByte('k', -1), 'BYTE value out of range: -1'],
      ['BYTE 1.5', (o) => o.putByte('k', 1.5), 'BYTE value out of range: 1.5'],
      ['SHORT 32768', (o) => o.putShort('k', 32768), 'SHORT value out of range: 32768'],
      ['SHORT -32769', (o) => o.putShort('k', -32769), 'SHORT value out of range: -32769'],
      ['SHORT_ARRAY holding 32768', (o) => o.putShortArray('k', [0, 32768]), 'SHORT value out of range: 32768'],
      ['SHORT_ARRAY holding -32769', (o) => o.putShortArray('k', [-32769]), 'SHORT value out of range: -32769'],
      ['INT_ARRAY holding 2^31', (o) => o.putIntArray('k', [1, 2 ** 31]), 'INT value out of range: 2147483648'],
      ['INT_ARRAY holding -2^31-1', (o) => o.putIntArray('k', [-(2 ** 31) - 1]), 'INT value out of range: -2147483649'],
      ['an unknown type id', (o) => o.putEntry('k', { t: 19 as typeof T.INT, v: 1 }), 'Unknown type id: 19'],
    ]
    for (const [name, fill, error] of cases) {
      const o = new SFSObject()
      fill(o)
      expect(() => o.toBinary(), name).toThrow(error)
    }
  })

  it('writes at most 32767 elements of any array, object or typed array, and says which is too long', () => {
    const max = 32767
    const filled = <V>(n: number, v: V) => new Array<V>(n).fill(v)
    const cases: [string, (o: SFSObject, n: number) => void][] = [
      ['BOOL_ARRAY', (o, n) => o.putBoolArray('k', filled(n, true))],
      ['SHORT_ARRAY', (o, n) => o.putShortArray('k', filled(n, -1))],
      ['INT_ARRAY', (o, n) => o.putIntArray('k', filled(n, -1))],
      ['LONG_ARRAY', (o, n) => o.putLongArray('k', filled(n, -1))],
      ['FLOAT_ARRAY', (o, n) => o.putFloatArray('k', filled(n, 1.5))],
      ['DOUBLE_ARRAY', (o, n) => o.putDoubleArray('k', filled(n, 0.1))],
      ['UTF_STRING_ARRAY', (o, n) => o.putUtfStringArray('k', filled(n, 'é'))],
      ['SFS_ARRAY', (o, n) => o.putSFSArray('k', arr((a) => { for (let i = 0; i < n; i++) a.addNull() }))],
      ['SFS_OBJECT', (o, n) => o.putSFSObject('k', objectOf(n))],
    ]
    for (const [name, fill] of cases) {
      const ok = new SFSObject()
      fill(ok, max)
      const bin = ok.toBinary()
      expect(hex(bin.subarray(7, 9)), name).toBe('7fff')
      // Read back and written again, the same bytes: every element was read.
      expect(Buffer.from(SFSObject.newFromBinaryData(bin).toBinary()).equals(bin), name).toBe(true)
      const over = new SFSObject()
      fill(over, max + 1)
      expect(() => over.toBinary(), name).toThrow(`${name} too long for the binary form: 32768 elements; expected max 32767`)
    }
  })

  it('writes a missing text as empty text, never as the word "null"', () => {
    const o = new SFSObject()
    o.putUtfString('u', null as unknown as string)
    o.putText('t', undefined as unknown as string)
    o.putUtfStringArray('a', ['x', null as unknown as string])
    expect(hex(o.toBinary())).toBe(hex(bytes('120003 000175 08 0000 000174 14 00000000 000161 10 0002 0001 78 0000')))
  })

  it('refuses an element of a UTF_STRING_ARRAY longer than its 16-bit length field allows', () => {
    const ok = new SFSObject()
    ok.putUtfStringArray('k', ['a'.repeat(32767), 'é'.repeat(16383) + 'a'])
    expect(SFSObject.newFromBinaryData(ok.toBinary()).getUtfStringArray('k')).toEqual(['a'.repeat(32767), 'é'.repeat(16383) + 'a'])
    for (const long of ['a'.repeat(32768), 'é'.repeat(16384)]) {
      const o = new SFSObject()
      o.putUtfStringArray('k', ['a', long])
      expect(() => o.toBinary()).toThrow('UTF_STRING_ARRAY element too long for the binary form; expected max 32767 bytes')
    }
  })

  it('switches between UTF_STRING and TEXT on UTF-8 bytes, not characters', () => {
    const cases: [string, number, string][] = [
      ['a'.repeat(32767), T.UTF_STRING, '08 7fff'],
      ['a'.repeat(32768), T.TEXT, '14 00008000'],
      ['é'.repeat(16383) + 'a', T.UTF_STRING, '08 7fff'], // 32,767 bytes, 16,384 characters
      ['é'.repeat(16384), T.TEXT, '14 00008000'], // 32,768 bytes, far fewer characters
      ['€'.repeat(12000), T.TEXT, '14 00008ca0'], // 36,000 bytes
    ]
    for (const [text, type, head] of cases) {
      const o = jsonToSfs({ k: text })
      expect(o.getType('k')).toBe(type)
      const bin = o.toBinary()
      expect(hex(bin.subarray(6, 6 + (type === T.TEXT ? 5 : 3)))).toBe(head.replace(' ', ''))
      const back = SFSObject.newFromBinaryData(bin)
      expect(back.getUtfString('k')).toBe(text)
      expect(back.getText('k')).toBe(text)
    }
  })

  it('writes a UTF_STRING too long for its length field as TEXT, losing nothing', () => {
    const o = new SFSObject()
    const long = 'ñ'.repeat(20000)
    o.putUtfString('k', long)
    const bin = o.toBinary()
    expect(bin[6]).toBe(T.TEXT)
    expect(SFSObject.newFromBinaryData(bin).getUtfString('k')).toBe(long)
  })

  it('refuses keys over 255 UTF-8 bytes with the key-size text', () => {
    const ok = new SFSObject()
    ok.putInt('k'.repeat(255), 1)
    expect(() => ok.toBinary()).not.toThrow()
    for (const key of ['k'.repeat(256), 'é'.repeat(128)]) {
      const o = new SFSObject()
      o.putInt(key, 1)
      expect(() => o.toBinary()).toThrow('Object key size: 256 bytes; expected max 255 bytes')
    }
  })

  it('refuses malformed binary data with a clear error', () => {
    const asArray = (h: string) => () => SFSArray.newFromBinaryData(bytes(h))
    const cases: [string, string | (() => unknown), string | RegExp][] = [
      ['too short', '1200', 'Binary data too short: 2 bytes; expected at least 3'],
      ['array where an object is expected', '110000', 'Invalid type byte for a typed object: 17'],
      ['object where an array is expected', asArray('120000'), 'Invalid type byte for a typed array: 18'],
      ['key length above 255', '120001 0100' + '61'.repeat(256) + '00', 'Object key size: 256 bytes; expected max 255 bytes'],
      ['negative key length', '120001 ffff 00', 'Object key size: -1 bytes'],
      ['BOOL byte other than 0 or 1', '120001 00016b 0102', 'Invalid BOOL value: 2'],
      ['BOOL_ARRAY byte other than 0 or 1', '120001 00016b 09 0002 01 02', 'Invalid BOOL value: 2'],
      ['unknown type id', '120001 00016b 13', 'Unknown type id: 19'],
      ['truncated INT', '120001 00016b 040000', 'Binary data ends early at byte 7'],
      ['truncated byte array', '120001 00016b 0a0000000501', 'Binary data ends early at byte 11'],
      ['negative byte array length', '120001 00016b 0affffffff 00', 'Binary data ends early at byte 11'],
      // A typed array's elements must all be there before any is read: the error names where the array's data starts.
      ['truncated SHORT_ARRAY', '120001 00016b 0b 0002 0001', 'Binary data ends early at byte 9'],
      ['truncated INT_ARRAY', '120001 00016b 0c 0002 00000001 0000', 'Binary data ends early at byte 9'],
      ['truncated LONG_ARRAY', '120001 00016b 0d 0002 ffffffffffffffff 00000000', 'Binary data ends early at byte 9'],
      ['truncated DOUBLE_ARRAY', '120001 00016b 0f 0002 c000000000000000 c0000000', 'Binary data ends early at byte 9'],
      ['negative UTF_STRING length', '120001 00016b 08ffff', 'Negative string length: -1'],
      ['negative TEXT length', '120001 00016b 14ffffffff', 'Negative text length: -1'],
      ['negative count', '12ffff', 'Negative element count: -1'],
    ]
    for (const [name, h, err] of cases) {
      expect(typeof h === 'string' ? () => SFSObject.newFromBinaryData(bytes(h)) : h, name).toThrow(err)
    }
  })

  it('reads a key only when its bytes are valid UTF-8, so every key read can be written back as the same bytes', () => {
    const keyed = (keyHex: string) => {
      const k = keyHex.replace(/\s+/g, '')
      return bytes(`120001 ${(k.length / 2).toString(16).padStart(4, '0')} ${k} 00`)
    }
    const bad: [string, string][] = [
      ['a lone continuation byte', '61 80'],
      ['a sequence cut short', '61 c3'],
      ['an overlong encoding', 'c0 af'],
      ['an encoded surrogate', 'ed a0 80'],
      ['a byte never used in UTF-8', 'ff'],
      ['a bad byte in a long key', '61'.repeat(100) + 'fe' + '61'.repeat(100)],
      ['255 bad bytes (three times the limit once replaced)', '80'.repeat(255)],
    ]
    for (const [name, keyHex] of bad) {
      expect(() => SFSObject.newFromBinaryData(keyed(keyHex)), name).toThrow(/Object key is not valid UTF-8/)
    }
    const good: [string, string, string][] = [
      ['ascii', '6b', 'k'],
      ['empty', '', ''],
      ['two-byte', '68 c3 a9', 'hé'],
      ['surrogate pair', 'f0 9f 98 80', '😀'],
      ['a leading byte-order mark is kept', 'ef bb bf 61', '\ufeffa'],
      ['255 bytes of multi-byte text', 'e2 82 ac'.repeat(85), '€'.repeat(85)],
    ]
    for (const [name, keyHex, key] of good) {
      const bin = keyed(keyHex)
      const back = SFSObject.newFromBinaryData(bin)
      expect(back.getKeysArray(), name).toEqual([key])
      expect(hex(back.toBinary()), name).toBe(hex(bin))
    }
  })

  it.each<[string, (a: SFSArray) => void, string]>([
    ['NULL', (a) => a.addNull(), '00'],
    ['BOOL', (a) => a.addBool(true), '01 01'],
    ['BYTE', (a) => a.addByte(255), '02 ff'],
    ['SHORT', (a) => a.addShort(-32768), '03 8000'],
    ['INT', (a) => a.addInt(-2), '04 fffffffe'],
    ['LONG', (a) => a.addLong(2 ** 32), '05 00000001 00000000'],
    ['FLOAT', (a) => a.addFloat(1.5), '06 3fc00000'],
    ['DOUBLE', (a) => a.addDouble(0.1), '07 3fb999999999999a'],
    ['UTF_STRING', (a) => a.addUtfString('é'), '08 0002 c3a9'],
    ['TEXT', (a) => a.addText('é'), '14 00000002 c3a9'],
    ['BOOL_ARRAY', (a) => a.addBoolArray([false, true]), '09 0002 00 01'],
    ['BYTE_ARRAY', (a) => a.addByteArray(new Uint8Array([0, 255])), '0a 00000002 00ff'],
    ['SHORT_ARRAY', (a) => a.addShortArray([-1]), '0b 0001 ffff'],
    ['INT_ARRAY', (a) => a.addIntArray([-1]), '0c 0001 ffffffff'],
    ['LONG_ARRAY', (a) => a.addLongArray([-1]), '0d 0001 ffffffffffffffff'],
    ['FLOAT_ARRAY', (a) => a.addFloatArray([-2]), '0e 0001 c0000000'],
    ['DOUBLE_ARRAY', (a) => a.addDoubleArray([-2]), '0f 0001 c000000000000000'],
    ['UTF_STRING_ARRAY', (a) => a.addUtfStringArray(['a']), '10 0001 0001 61'],
    ['SFS_ARRAY', (a) => a.addSFSArray(new SFSArray()), '11 0000'],
    ['SFS_OBJECT', (a) => a.addSFSObject(new SFSObject()), '12 0000'],
  ])('a typed array element %s is written as the golden bytes and reads back as the same type', (name, add, valueHex) => {
    const a = new SFSArray()
    add(a)
    a.addInt(7) // the next element is found where the first ends
    const bin = a.toBinary()
    expect(hex(bin)).toBe(hex(bytes(`110002 ${valueHex} 0400000007`)))
    const back = SFSArray.newFromBinaryData(bin)
    const type = bytes(valueHex)[0]
    expect([a.getType(0), back.getType(0), back.isNull(0), back.getInt(1)]).toEqual([type, type, name === 'NULL', 7])
    expect(back.toBinary()).toEqual(bin)
  })

  it('round trips a typed array on its own', () => {
    const a = new SFSArray()
    a.addLong(-1)
    a.addUtfString('x')
    a.addByteArray(new Uint8Array([9]))
    const bin = a.toBinary()
    expect(hex(bin)).toBe('110003' + '05ffffffffffffffff' + '08000178' + '0a0000000109')
    expect(SFSArray.newFromBinaryData(bin).toBinary()).toEqual(bin)
  })
})
