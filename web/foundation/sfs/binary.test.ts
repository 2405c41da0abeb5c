import { describe, expect, it } from 'vitest'
import { SFSArray, SFSDataType as T, SFSObject, jsonToSfs, sfsToJson } from './index'

const hex = (b: Uint8Array) => Buffer.from(b).toString('hex')
const bytes = (h: string) => new Uint8Array(Buffer.from(h.replace(/\s+/g, ''), 'hex'))

/** An object holding one entry under key "k": 12 0001 | 0001 6b | value. */
const oneEntry = (valueHex: string) => `120001 00016b ${valueHex}`.replace(/\s+/g, '')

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
  ['SHORT -2', (o) => o.putShort('k', -2), '03 fffe'],
  ['INT 0x12345678', (o) => o.putInt('k', 0x12345678), '04 12345678'],
  ['INT -1', (o) => o.putInt('k', -1), '04 ffffffff'],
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
  ['BOOL_ARRAY', (o) => o.putBoolArray('k', [true, false]), '09 0002 01 00'],
  ['BYTE_ARRAY', (o) => o.putByteArray('k', new Uint8Array([1, 2, 255])), '0a 00000003 0102ff'],
  ['SHORT_ARRAY', (o) => o.putShortArray('k', [1, -1]), '0b 0002 0001 ffff'],
  ['INT_ARRAY', (o) => o.putIntArray('k', [1, -1]), '0c 0002 00000001 ffffffff'],
  ['LONG_ARRAY', (o) => o.putLongArray('k', [-1, 2 ** 32]), '0d 0002 ffffffffffffffff 0000000100000000'],
  ['FLOAT_ARRAY', (o) => o.putFloatArray('k', [1.5]), '0e 0001 3fc00000'],
  ['DOUBLE_ARRAY', (o) => o.putDoubleArray('k', [-2]), '0f 0001 c000000000000000'],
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
    const o = new SFSObject()
    o.putInt('k', 2 ** 32)
    expect(hex(o.toBinary())).toBe(oneEntry('0500000001 00000000'.replace(' ', '')))
    expect(SFSObject.newFromBinaryData(o.toBinary()).getInt('k')).toBe(2 ** 32)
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
    const cases: [string, string, RegExp][] = [
      ['too short', '1200', /too short/],
      ['array where an object is expected', '110000', /Invalid type byte/],
      ['key length above 255', '120001 0100' + '61'.repeat(256) + '00', /Object key size: 256 bytes/],
      ['BOOL byte other than 0 or 1', '120001 00016b 0102', /Invalid BOOL value: 2/],
      ['unknown type id', '120001 00016b 13', /Unknown type id: 19/],
      ['truncated INT', '120001 00016b 040000', /ends early/],
      ['truncated byte array', '120001 00016b 0a0000000501', /ends early/],
      ['negative count', '12ffff', /Negative/],
    ]
    for (const [name, h, err] of cases) {
      expect(() => SFSObject.newFromBinaryData(bytes(h)), name).toThrow(err)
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
