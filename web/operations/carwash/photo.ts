// The wash photo: scaled so that a phone's or webcam's picture stays small
// on the service, encoded as WebP (on every platform: where the canvas has
// no WebP encoder the foundation writes one), and turned into bytes for the
// upload.
import { canvasToWebp } from '../../foundation/camera/index'

export const WASH_PHOTO_MAX_WIDTH = 1280
export const WASH_PHOTO_MAX_HEIGHT = 720
export const WASH_PHOTO_QUALITY = 0.35

/** The size a wash photo is scaled to: landscape to at most 1280 wide, portrait or square to at most 720 high. */
export function washPhotoSize(w: number, h: number): { width: number; height: number } {
  if (w > h && w > WASH_PHOTO_MAX_WIDTH) return { width: WASH_PHOTO_MAX_WIDTH, height: Math.round((h * WASH_PHOTO_MAX_WIDTH) / w) }
  if (h >= w && h > WASH_PHOTO_MAX_HEIGHT) return { width: Math.round((w * WASH_PHOTO_MAX_HEIGHT) / h), height: WASH_PHOTO_MAX_HEIGHT }
  return { width: w, height: h }
}

/** The picture scaled for a wash and encoded as WebP, as a data address. */
export function scaleWashPhoto(
  source: CanvasImageSource,
  w: number,
  h: number,
  makeCanvas: () => HTMLCanvasElement = () => document.createElement('canvas'),
): string {
  const size = washPhotoSize(w, h)
  const canvas = makeCanvas()
  canvas.width = size.width
  canvas.height = size.height
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('no 2d canvas')
  ctx.drawImage(source, 0, 0, size.width, size.height)
  return canvasToWebp(canvas, WASH_PHOTO_QUALITY)
}

/** A chosen image file scaled the same way. */
export async function scaleWashFile(file: Blob): Promise<string> {
  const url = URL.createObjectURL(file)
  try {
    const img = new Image()
    img.src = url
    await img.decode()
    return scaleWashPhoto(img, img.naturalWidth, img.naturalHeight)
  } finally {
    URL.revokeObjectURL(url)
  }
}

/** The bytes of a base64 data address. */
export function dataUrlBytes(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(',')
  if (!dataUrl.startsWith('data:') || comma < 0 || !dataUrl.slice(0, comma).endsWith(';base64')) throw new Error('not a base64 data address')
  const bin = atob(dataUrl.slice(comma + 1))
  const out = new Uint8Array(bin.length)
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i)
  return out
}
