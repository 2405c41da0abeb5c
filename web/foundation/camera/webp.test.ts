// WebP out of a canvas: the platform's own encoding when it gives WebP,
// else the lossless file written here (its container and header; browser
// tests decode it and compare the pixels).
import { describe, expect, it } from 'vitest'
import { canvasToWebp, encodeLosslessWebp } from './webp'

describe('lossless WebP', () => {
  it.each([
    [1, 1],
    [800, 386],
    [3, 2],
  ])('writes a RIFF/WEBP/VP8L file of %i × %i with its sizes', (width, height) => {
    const file = encodeLosslessWebp(new Uint8ClampedArray(width * height * 4).fill(200), width, height)
    const text = (from: number, to: number) => String.fromCharCode(...file.subarray(from, to))
    const view = new DataView(file.buffer, file.byteOffset)
    expect([text(0, 4), text(8, 16)]).toEqual(['RIFF', 'WEBPVP8L'])
    expect(view.getUint32(4, true)).toBe(file.length - 8)
    expect(file.length % 2).toBe(0)
    expect(file[20]).toBe(0x2f)
    const bits = view.getUint32(21, true)
    expect([(bits & 0x3fff) + 1, ((bits >>> 14) & 0x3fff) + 1, (bits >>> 28) & 1]).toEqual([width, height, 0])
  })

  it('refuses sizes the format cannot hold and pixels that are missing', () => {
    expect(() => encodeLosslessWebp(new Uint8Array(0), 0, 1)).toThrow()
    expect(() => encodeLosslessWebp(new Uint8Array(4), 20000, 1)).toThrow()
    expect(() => encodeLosslessWebp(new Uint8Array(4), 2, 1)).toThrow()
  })
})

describe('a canvas as WebP', () => {
  const canvas = (native: string) =>
    ({
      width: 2,
      height: 1,
      toDataURL: () => native,
      getContext: () => ({ getImageData: () => ({ data: new Uint8ClampedArray([1, 2, 3, 255, 4, 5, 6, 255]) }) }),
    }) as unknown as HTMLCanvasElement

  it('keeps the platform\'s WebP, and writes its own where the platform gives PNG instead', () => {
    expect(canvasToWebp(canvas('data:image/webp;base64,UklGRg=='), 0.85)).toBe('data:image/webp;base64,UklGRg==')
    const own = canvasToWebp(canvas('data:image/png;base64,iVBORw0KGgo='), 0.85)
    expect(own.startsWith('data:image/webp;base64,')).toBe(true)
    expect(atob(own.slice(own.indexOf(',') + 1)).slice(8, 16)).toBe('WEBPVP8L')
  })
})
