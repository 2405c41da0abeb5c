// The device camera for pages that photograph something (meter readings,
// washed cars): open a stream into a video element, list the video inputs,
// switch to the next one, take a snapshot, stop. Desktop webcams report no
// facing, so an exact facing that cannot be met is dropped rather than
// leaving the page without a camera.
import { canvasToWebp } from './webp'

export { canvasToWebp, encodeLosslessWebp } from './webp'

export type Facing = 'user' | 'environment'

/** A camera choice as stores keep it. */
export type CameraChoice = { facingMode: 'user' } | { facingMode: { exact: 'environment' } } | { deviceId: { exact: string } }

export const SNAPSHOT_WIDTH = 1920
export const SNAPSHOT_HEIGHT = 1080
export const SNAPSHOT_QUALITY = 0.9

/** What the camera needs of the platform; the browser's by default. */
export interface MediaDevicesLike {
  getUserMedia(constraints: MediaStreamConstraints): Promise<MediaStream>
  enumerateDevices(): Promise<MediaDeviceInfo[]>
}

const browserDevices = (): MediaDevicesLike => {
  const md = globalThis.navigator?.mediaDevices
  if (!md) throw new Error('camera not available')
  return md
}

const isOverconstrained = (e: unknown) => e instanceof Error && (e.name === 'OverconstrainedError' || e.name === 'ConstraintNotSatisfiedError')

/**
 * Opens a video stream at the requested size with the choice given; when
 * the choice's exact constraint cannot be met, opens without it. Video only.
 */
export async function openCamera(choice: CameraChoice | null, size = { width: 1280, height: 720 }, devices: MediaDevicesLike = browserDevices()): Promise<MediaStream> {
  const base = { width: { ideal: size.width }, height: { ideal: size.height } }
  try {
    return await devices.getUserMedia({ video: { ...base, ...(choice ?? {}) }, audio: false })
  } catch (e) {
    if (choice === null || !isOverconstrained(e)) throw e
    return devices.getUserMedia({ video: base, audio: false })
  }
}

/** The device's video inputs. */
export async function listVideoInputs(devices: MediaDevicesLike = browserDevices()): Promise<MediaDeviceInfo[]> {
  return (await devices.enumerateDevices()).filter((d) => d.kind === 'videoinput')
}

/** The input after the current one in the list, wrapping round; null with fewer than two. */
export function nextVideoInput(inputs: readonly Pick<MediaDeviceInfo, 'deviceId'>[], currentId: string | undefined): string | null {
  if (inputs.length < 2) return null
  const i = inputs.findIndex((d) => d.deviceId === currentId)
  return inputs[(i + 1) % inputs.length].deviceId
}

/** The device id a stream's video track comes from. */
export function streamDeviceId(stream: MediaStream | null): string | undefined {
  return stream?.getVideoTracks()[0]?.getSettings().deviceId
}

export function stopCamera(stream: MediaStream | null): void {
  for (const t of stream?.getTracks() ?? []) t.stop()
}

/** A still of the video at 1920 × 1080, on a canvas for the caller to process or encode. */
export function snapshot(video: HTMLVideoElement, makeCanvas: () => HTMLCanvasElement = () => document.createElement('canvas')): HTMLCanvasElement {
  if (video.videoWidth === 0 || video.videoHeight === 0) throw new Error('the camera has no picture yet')
  const canvas = makeCanvas()
  canvas.width = SNAPSHOT_WIDTH
  canvas.height = SNAPSHOT_HEIGHT
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('no 2d canvas')
  ctx.drawImage(video, 0, 0, SNAPSHOT_WIDTH, SNAPSHOT_HEIGHT)
  return canvas
}

/** A snapshot as a WebP data address, as it is kept unprocessed. */
export const snapshotWebp = (canvas: HTMLCanvasElement): string => canvasToWebp(canvas, SNAPSHOT_QUALITY)

/** The part of a picture to draw; the whole picture when absent. */
export interface SourceRegion {
  sx: number
  sy: number
  sw: number
  sh: number
}

/** A picture (or a region of it) drawn at `width` × `height` and encoded as WebP, as a data address. */
export function drawWebp(
  source: CanvasImageSource,
  width: number,
  height: number,
  quality: number,
  region: SourceRegion | null = null,
  makeCanvas: () => HTMLCanvasElement = () => document.createElement('canvas'),
): string {
  const canvas = makeCanvas()
  canvas.width = width
  canvas.height = height
  const ctx = canvas.getContext('2d')
  if (!ctx) throw new Error('no 2d canvas')
  if (region) ctx.drawImage(source, region.sx, region.sy, region.sw, region.sh, 0, 0, width, height)
  else ctx.drawImage(source, 0, 0, width, height)
  return canvasToWebp(canvas, quality)
}

/** A chosen image file, decoded and handed to `process` with its natural size. */
export async function withImageFile<T>(file: Blob, process: (image: HTMLImageElement, width: number, height: number) => T): Promise<T> {
  const url = URL.createObjectURL(file)
  try {
    const img = new Image()
    img.src = url
    await img.decode()
    return process(img, img.naturalWidth, img.naturalHeight)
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
