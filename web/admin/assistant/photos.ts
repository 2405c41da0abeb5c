// Photos sent to the assistant: decoded, scaled so that the longer side is at
// most 1,600 pixels, encoded as WebP and uploaded for the chosen business.
// Where the canvas cannot write WebP (WebKitGTK hands back PNG), the pixels
// are written as a lossless WebP by the foundation: never PNG bytes under a
// WebP name.
import { uploadImage } from '../../foundation/format/media'
import { encodeLosslessWebp } from '../../foundation/camera/index'
import { scaledSize } from './chatView'

export const CANVAS_UNAVAILABLE = 'Canvas is not available'
export const COULD_NOT_PREPARE = 'Could not prepare image'
export const WEBP_QUALITY = 0.86

export interface Drawing {
  /** Decodes the image: its size and a way to draw it. */
  decode(file: Blob): Promise<{ width: number; height: number; source: CanvasImageSource; close?: () => void }>
  /** A canvas of that size, or null when there is none. */
  canvas(width: number, height: number): { context: CanvasRenderingContext2D | null; toBlob(type: string, quality: number): Promise<Blob | null> } | null
  /** The lossless encoder for a canvas without WebP. */
  lossless?: (rgba: Uint8ClampedArray, width: number, height: number) => Uint8Array
}

export const browserDrawing: Drawing = {
  async decode(file) {
    const bitmap = await createImageBitmap(file)
    return { width: bitmap.width, height: bitmap.height, source: bitmap, close: () => bitmap.close() }
  },
  canvas(width, height) {
    if (typeof document === 'undefined') return null
    const canvas = document.createElement('canvas')
    canvas.width = width
    canvas.height = height
    return {
      context: canvas.getContext('2d'),
      toBlob: (type, quality) => new Promise((resolve) => canvas.toBlob(resolve, type, quality)),
    }
  },
}

/** The photo as a WebP of at most 1,600 pixels on its longer side. */
export async function preparePhoto(file: Blob, drawing: Drawing = browserDrawing): Promise<Blob> {
  let image
  try {
    image = await drawing.decode(file)
  } catch {
    throw new Error(COULD_NOT_PREPARE)
  }
  try {
    const size = scaledSize(image.width, image.height)
    const canvas = drawing.canvas(size.width, size.height)
    if (!canvas || !canvas.context) throw new Error(CANVAS_UNAVAILABLE)
    canvas.context.drawImage(image.source, 0, 0, size.width, size.height)
    const blob = await canvas.toBlob('image/webp', WEBP_QUALITY)
    if (blob && blob.type === 'image/webp') return blob
    // Another type is no photo to send as it is: its pixels go as a lossless WebP.
    const encode = drawing.lossless ?? encodeLosslessWebp
    let webp: Uint8Array
    try {
      webp = encode(canvas.context.getImageData(0, 0, size.width, size.height).data, size.width, size.height)
    } catch {
      throw new Error(COULD_NOT_PREPARE)
    }
    return new Blob([webp as Uint8Array<ArrayBuffer>], { type: 'image/webp' })
  } finally {
    image.close?.()
  }
}

/** Prepares and uploads a photo for a business; the stored path to send. */
export async function uploadPhoto(file: Blob, businessId: number, drawing: Drawing = browserDrawing, upload: typeof uploadImage = uploadImage): Promise<string> {
  const webp = await preparePhoto(file, drawing)
  return upload({ businessId, prefix: 'mcp', image: webp })
}
