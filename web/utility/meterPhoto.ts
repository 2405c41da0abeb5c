// The meter photo: the centre of the picture, where the meter sits in the
// camera's frame, scaled to a width the bill and the service need, as WebP.
// The geometry is a plain function; drawing it is one canvas step.
import { dataUrlBytes, drawWebp, withImageFile } from '../foundation/camera/index'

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
  return drawWebp(source, g.width, g.height, METER_PHOTO_QUALITY, g, makeCanvas)
}

/** A chosen image file, loaded and processed the same way. */
export const processMeterFile = (file: Blob): Promise<string> => withImageFile(file, (img, w, h) => processMeterPhoto(img, w, h))

export { dataUrlBytes }
