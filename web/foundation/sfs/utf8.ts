// Small strings dominate the traffic (keys, names, codes); for them a plain
// loop beats the TextEncoder/TextDecoder call overhead by a wide margin.
const encoder = new TextEncoder()
const decoder = new TextDecoder('utf-8')
// Keys must survive being written back byte for byte: a bad byte turned into
// U+FFFD grows from one byte to three (and may push the key past its limit),
// and a leading byte-order mark would silently vanish from the key.
const strictDecoder = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true })
const SHORT = 48

/** UTF-8 byte length, counting a lone surrogate as U+FFFD (3 bytes) like TextEncoder. */
export function utf8Length(s: string): number {
  let n = 0
  for (let i = 0; i < s.length; i++) {
    const c = s.charCodeAt(i)
    if (c < 0x80) n += 1
    else if (c < 0x800) n += 2
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < s.length) {
      const d = s.charCodeAt(i + 1)
      if (d >= 0xdc00 && d <= 0xdfff) {
        n += 4
        i++
      } else n += 3
    } else n += 3
  }
  return n
}

/**
 * True when the text needs 32,768 UTF-8 bytes or more, i.e. it cannot travel
 * as a UTF_STRING. Counting bytes rather than characters keeps multi-byte
 * text (Swahili names with accents, emoji) from overflowing the 16-bit length.
 */
export function isLongText(s: string): boolean {
  if (s.length >= 32768) return true
  if (s.length * 3 < 32768) return false
  return utf8Length(s) >= 32768
}

/** Writes s as UTF-8 into out at pos (out must have room for 3 bytes per code unit); returns bytes written. */
export function utf8Write(s: string, out: Uint8Array, pos: number): number {
  if (s.length > SHORT) return encoder.encodeInto(s, out.subarray(pos)).written
  let p = pos
  for (let i = 0; i < s.length; i++) {
    let c = s.charCodeAt(i)
    if (c < 0x80) {
      out[p++] = c
    } else if (c < 0x800) {
      out[p++] = 0xc0 | (c >> 6)
      out[p++] = 0x80 | (c & 63)
    } else {
      if (c >= 0xd800 && c <= 0xdfff) {
        const d = i + 1 < s.length ? s.charCodeAt(i + 1) : 0
        if (c <= 0xdbff && d >= 0xdc00 && d <= 0xdfff) {
          const cp = 0x10000 + ((c - 0xd800) << 10) + (d - 0xdc00)
          out[p++] = 0xf0 | (cp >> 18)
          out[p++] = 0x80 | ((cp >> 12) & 63)
          out[p++] = 0x80 | ((cp >> 6) & 63)
          out[p++] = 0x80 | (cp & 63)
          i++
          continue
        }
        c = 0xfffd
      }
      out[p++] = 0xe0 | (c >> 12)
      out[p++] = 0x80 | ((c >> 6) & 63)
      out[p++] = 0x80 | (c & 63)
    }
  }
  return p - pos
}

export function utf8Encode(s: string): Uint8Array {
  return encoder.encode(s)
}

/** Decodes bytes[start, start+len) as UTF-8 (invalid sequences become U+FFFD). */
export function utf8Read(bytes: Uint8Array, start: number, len: number): string {
  if (len <= SHORT) {
    const end = start + len
    for (let i = start; i < end; i++) if (bytes[i] >= 0x80) return decoder.decode(bytes.subarray(start, end))
    // One call makes a flat string; adding a character at a time leaves a
    // chain of pieces that every later read of the text walks again.
    return String.fromCharCode.apply(null, bytes.subarray(start, end) as unknown as number[])
  }
  return decoder.decode(bytes.subarray(start, start + len))
}

/**
 * Decodes bytes[start, start+len) as UTF-8, throwing on any invalid sequence
 * and keeping a leading byte-order mark, so the text writes back as the same
 * bytes. Same single pass as utf8Read.
 */
export function utf8ReadStrict(bytes: Uint8Array, start: number, len: number): string {
  const end = start + len
  if (len <= SHORT) {
    for (let i = start; i < end; i++) if (bytes[i] >= 0x80) return strictDecoder.decode(bytes.subarray(start, end))
    return String.fromCharCode.apply(null, bytes.subarray(start, end) as unknown as number[])
  }
  return strictDecoder.decode(bytes.subarray(start, end))
}
