// Byte arrays travel as standard, padded Base64; text that is not Base64
// reads as no bytes rather than an error.
import { describe, expect, it } from 'vitest'
import { base64ToBytes, bytesToBase64 } from './base64'

describe('Base64', () => {
  it.each([0, 1, 2, 3, 32767, 32768, 32769, 65537])('writes %i bytes as the standard alphabet does, and reads them back', (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => (i * 31 + 7) & 255)
    const text = bytesToBase64(bytes)
    expect(text).toBe(Buffer.from(bytes).toString('base64'))
    expect(base64ToBytes(text)).toEqual(bytes)
  })

  it.each([
    ['one byte, padded', 'QQ==', [65]],
    ['two bytes, padded', 'QUI=', [65, 66]],
    ['three bytes', 'QUJD', [65, 66, 67]],
    ['one byte without its padding', 'QQ', [65]],
    ['the top of the alphabet', '+/8=', [251, 255]],
    ['wrapped over lines', ' QU\nJD\r\nRA==\t', [65, 66, 67, 68]],
    ['empty', '', []],
    ['only spaces', ' \n ', []],
    ['a lone character', 'Q', []],
    ['five characters', 'QUJDR', []],
    ['padding where none fits', 'QQ=', []],
    ['too much padding', 'QQ===', []],
    ['a character outside the alphabet', 'Q!==', []],
    ['the URL-safe alphabet', '-_8=', []],
    ['padding in the middle', 'QQ==QQ==', []],
  ])('reads %s', (_name, text, bytes) => {
    expect([...base64ToBytes(text)]).toEqual(bytes)
  })
})
