// The wash photo: scaled so that a phone's or webcam's picture stays small
// on the service, encoded as WebP (on every platform: where the canvas has
// no WebP encoder the foundation writes one), and turned into bytes for the
// upload.
import { dataUrlBytes, drawWebp, withImageFile } from '../../foundation/camera/index'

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
  return drawWebp(source, size.width, size.height, WASH_PHOTO_QUALITY, null, makeCanvas)
}

/** A chosen image file scaled the same way. */
export const scaleWashFile = (file: Blob): Promise<string> => withImageFile(file, (img, w, h) => scaleWashPhoto(img, w, h))

export { dataUrlBytes }
