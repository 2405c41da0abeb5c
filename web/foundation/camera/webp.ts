// WebP out of a canvas on every platform. Where the canvas cannot encode
// WebP (WebKitGTK falls back to PNG, labelled as such), the pixels are
// written as a lossless WebP here: no transforms, one Huffman group of
// fixed codes, every pixel a literal. Larger than a lossy image, but a true
// WebP that every decoder reads, never PNG bytes under a WebP name.

/** Writes bits least significant first, as the lossless format reads them. */
class BitWriter {
  private bytes: Uint8Array
  private length = 0
  private acc = 0
  private used = 0

  constructor(capacity: number) {
    this.bytes = new Uint8Array(Math.max(16, capacity))
  }

  put(value: number, bits: number): void {
    for (let i = 0; i < bits; i++) {
      this.acc |= ((value >>> i) & 1) << this.used
      if (++this.used === 8) this.flush()
    }
  }

  private flush(): void {
    if (this.length === this.bytes.length) {
      const grown = new Uint8Array(this.bytes.length * 2)
      grown.set(this.bytes)
      this.bytes = grown
    }
    this.bytes[this.length++] = this.acc
    this.acc = 0
    this.used = 0
  }

  finish(): Uint8Array {
    if (this.used > 0) this.flush()
    return this.bytes.subarray(0, this.length)
  }
}

const reverse = (code: number, bits: number) => {
  let out = 0
  for (let i = 0; i < bits; i++) out |= ((code >>> i) & 1) << (bits - 1 - i)
  return out
}

/**
 * A Huffman code given by its lengths alone, as the format sends it: the
 * code-length code uses symbols 8 and 9 (one bit each); every length is 8
 * or 9. Returns each symbol's code, bit-reversed for the writer.
 */
function putLengths(w: BitWriter, lengths: readonly number[]): { code: number[]; bits: number[] } {
  w.put(0, 1) // a normal code, not a simple one
  // Code length code lengths in their sending order 17, 18, 0..5, 16, 6, 7, 8, 9: thirteen of them.
  w.put(13 - 4, 4)
  for (let i = 0; i < 13; i++) w.put(i >= 11 ? 1 : 0, 3)
  w.put(0, 1) // every symbol's length follows
  for (const len of lengths) w.put(len === 8 ? 0 : 1, 1)
  // Canonical codes: shorter first, then by symbol.
  const code: number[] = new Array(lengths.length)
  let next = 0
  let prevLen = 0
  for (const len of [8, 9]) {
    next <<= len - prevLen
    prevLen = len
    lengths.forEach((l, s) => {
      if (l === len) code[s] = reverse(next++, len)
    })
  }
  return { code, bits: [...lengths] }
}

/** The lossless WebP file of RGBA pixels (alpha taken as opaque). */
export function encodeLosslessWebp(rgba: Uint8ClampedArray | Uint8Array, width: number, height: number): Uint8Array {
  if (width < 1 || height < 1 || width > 16384 || height > 16384 || rgba.length < width * height * 4) throw new Error('bad image size')
  const w = new BitWriter(width * height * 4 + 1024)
  w.put(0x2f, 8)
  w.put(width - 1, 14)
  w.put(height - 1, 14)
  w.put(0, 1) // no alpha
  w.put(0, 3) // version
  w.put(0, 1) // no transform
  w.put(0, 1) // no colour cache
  w.put(0, 1) // one Huffman group
  // Green and lengths: 280 symbols, 232 of 8 bits and 48 of 9 bits make a complete code.
  const green = putLengths(w, Array.from({ length: 280 }, (_, s) => (s < 232 ? 8 : 9)))
  const red = putLengths(w, new Array(256).fill(8))
  const blue = putLengths(w, new Array(256).fill(8))
  // Alpha: one symbol, 255; distance: one symbol, never used.
  w.put(1, 1), w.put(0, 1), w.put(1, 1), w.put(255, 8)
  w.put(1, 1), w.put(0, 1), w.put(0, 1), w.put(0, 1)
  for (let i = 0, n = width * height * 4; i < n; i += 4) {
    const g = rgba[i + 1]
    w.put(green.code[g], green.bits[g])
    w.put(red.code[rgba[i]], 8)
    w.put(blue.code[rgba[i + 2]], 8)
  }
  const body = w.finish()
  const padded = body.length + (body.length & 1)
  const file = new Uint8Array(20 + padded)
  const view = new DataView(file.buffer)
  file.set([0x52, 0x49, 0x46, 0x46], 0)
  view.setUint32(4, 12 + padded, true)
  file.set([0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x4c], 8)
  view.setUint32(16, body.length, true)
  file.set(body, 20)
  return file
}

function base64(bytes: Uint8Array): string {
  let s = ''
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000))
  return btoa(s)
}

/** The canvas as a WebP data address: the platform's encoder when it has one, else lossless here. */
export function canvasToWebp(canvas: HTMLCanvasElement, quality: number): string {
  const native = canvas.toDataURL('image/webp', quality)
  if (native.startsWith('data:image/webp')) return native
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('no 2d canvas')
  const { data } = ctx.getImageData(0, 0, canvas.width, canvas.height)
  return `data:image/webp;base64,${base64(encodeLosslessWebp(data, canvas.width, canvas.height))}`
}
