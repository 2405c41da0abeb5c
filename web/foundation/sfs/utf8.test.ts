// The hand-written UTF-8 paths (short texts skip the platform codec) must
// give exactly what the platform's encoder and decoder give, at every
// boundary of the encoding, whether the text takes the short path or not.
import { describe, expect, it } from 'vitest'
import { isLongText, utf8Length, utf8Read, utf8ReadStrict, utf8Write } from './utf8'

const encoder = new TextEncoder()
const decoder = new TextDecoder('utf-8')

const texts: [string, string][] = [
  ['last one-byte', 'a\x7f'],
  ['first two-byte', 'a\x80'],
  ['last two-byte', '\u07ff'],
  ['first three-byte', '\u0800'],
  ['last before the surrogates', '\ud7ff'],
  ['first after the surrogates', '\ue000'],
  ['last of the first plane', '\uffff'],
  ['first four-byte pair', '\ud800\udc00'],
  ['last four-byte pair', '\udbff\udfff'],
  ['lone high surrogate at the end', 'a\ud800'],
  ['lone high surrogate before a letter', '\udbff' + 'a'],
  ['two high surrogates, then a low one', '\ud800\ud800\udc00'],
  ['lone low surrogates', '\udc00\udfff'],
  ['high surrogate before a character past the lows', '\ud800\ue000'],
  ['high surrogate before a two-byte character', '\ud800\u00e9'],
  ['three-byte character before a lone low surrogate', '\u20ac\udc00'],
  ['mixed', 'Wanjiru é € 😀'],
]

// The same texts past the short-path length, so both paths are held to the platform.
const bothPaths = texts.flatMap(([name, t]): [string, string][] => [
  [name, t],
  [`${name}, long`, 'x'.repeat(60) + t],
])

describe('UTF-8 as the platform encodes it', () => {
  it.each(bothPaths)('%s: length and bytes', (_name, text) => {
    const expected = encoder.encode(text)
    expect(utf8Length(text)).toBe(expected.length)
    const out = new Uint8Array(3 + text.length * 3 + 2).fill(0xee)
    const n = utf8Write(text, out, 3)
    expect(n).toBe(expected.length)
    expect([...out.subarray(3, 3 + n)]).toEqual([...expected])
    // Nothing outside the written range is touched.
    expect([...out.subarray(0, 3), ...out.subarray(3 + n)].every((b) => b === 0xee)).toBe(true)
  })

  it.each(bothPaths)('%s: read back from within a larger buffer', (_name, text) => {
    const body = encoder.encode(text)
    const buf = new Uint8Array([0xc3, ...body, 0xa9])
    expect(utf8Read(buf, 1, body.length)).toBe(decoder.decode(body))
  })

  const badBytes: [string, number[]][] = [
    ['a lone continuation byte', [0x61, 0x80]],
    ['only a continuation byte', [0x80]],
    ['a sequence cut short', [0x61, 0xc3]],
    ['an overlong encoding', [0xc0, 0xaf]],
    ['a byte never used', [0xff, 0x61]],
  ]
  it.each(badBytes.flatMap(([name, b]): [string, number[]][] => [
    [name, b],
    [`${name}, long`, [...new Array(60).fill(0x61), ...b]],
  ]))('%s: read as the platform reads it, strictly refused', (_name, b) => {
    const buf = new Uint8Array([0x7a, ...b, 0x7a])
    expect(utf8Read(buf, 1, b.length)).toBe(decoder.decode(new Uint8Array(b)))
    expect(() => utf8ReadStrict(buf, 1, b.length)).toThrow()
  })

  it('reads strictly what is valid, a leading byte-order mark kept, only within its range', () => {
    for (const text of ['\ufeffkey', '\ufeff' + 'k'.repeat(60), 'hé', 'h'.repeat(60) + 'é', 'plain', 'p'.repeat(60)]) {
      const body = encoder.encode(text)
      // The bytes around the range are not valid UTF-8 on their own.
      const buf = new Uint8Array([0x80, ...body, 0xff])
      expect(utf8ReadStrict(buf, 1, body.length)).toBe(text)
    }
  })
})

describe('texts too long for a 16-bit length', () => {
  it.each([
    ['32,767 one-byte characters', 'a'.repeat(32767), false],
    ['32,768 one-byte characters', 'a'.repeat(32768), true],
    ['32,767 bytes of two-byte text', 'é'.repeat(16383) + 'a', false],
    ['32,768 bytes of two-byte text', 'é'.repeat(16384), true],
    ['32,767 bytes of three-byte text', '€'.repeat(10922) + 'a', false],
    ['32,768 bytes of three-byte text', '€'.repeat(10922) + 'aa', true],
    ['32,767 bytes of surrogate pairs', '😀'.repeat(8191) + 'aaa', false],
    ['32,768 bytes of surrogate pairs', '😀'.repeat(8192), true],
    ['lone surrogates, three bytes each, to 32,767', '\ud800'.repeat(10922) + 'a', false],
    ['lone surrogates, three bytes each, to 32,768', '\udc00'.repeat(10922) + 'aa', true],
    ['short multi-byte text', '€'.repeat(10), false],
  ])('%s', (_name, text, long) => {
    expect(encoder.encode(text).length >= 32768).toBe(long)
    expect(isLongText(text)).toBe(long)
  })
})
