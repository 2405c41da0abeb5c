// The meter photo: the centre of the picture, where the meter sits in the
// camera's frame, scaled to a width the bill and the service need, as WebP.
// The geometry is a plain function; drawing it is one canvas step.
import { canvasToWebp } from '../foundation/camera/webp'

export const METER_PHOTO_WIDTH = 800
export const METER_PHOTO_QUALITY = 0.85

export interface CropGeometry {
  /** Source crop. */
  sx: number
  sy: number
  sw: number
  sh: number
  /** Output size. */
  width: number
  height: number
}

/** The centre crop (70 % of the width from 15 %, 60 % of the height from 20 %) scaled to 800 px wide. */
export function meterPhotoGeometry(width: number, height: number): CropGeometry {
  const sx = Math.round(width * 0.15)
  const sy = Math.round(height * 0.2)
  const sw = Math.max(1, Math.round(width * 0.7))
  const sh = Math.max(1, Math.round(height * 0.6))
  return { sx, sy, sw, sh, width: METER_PHOTO_WIDTH, height: Math.max(1, Math.round((METER_PHOTO_WIDTH * sh) / sw)) }
}

/** The processed photo as a WebP data address. */
export function processMeterPhoto(
  source: CanvasImageSource,
  width: number,
  height: number,
  makeCanvas: () => HTMLCanvasElement = () => document.createElement('canvas'),
): string {
  const g = meterPhotoGeometry(width, height)
  const canvas = makeCanvas()
  canvas.width = g.width
  canvas.height = g.height
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('no 2d canvas')
  ctx.drawImage(source, g.sx, g.sy, g.sw, g.sh, 0, 0, g.width, g.height)
  return canvasToWebp(canvas, METER_PHOTO_QUALITY)
}

/** A chosen image file, loaded and processed the same way. */
export async function processMeterFile(file: Blob): Promise<string> {
  const url = URL.createObjectURL(file)
  try {
    const img = new Image()
    img.src = url
    await img.decode()
    return processMeterPhoto(img, img.naturalWidth, img.naturalHeight)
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
