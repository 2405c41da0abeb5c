// Starting the wash camera: the rear camera is asked for, a desktop webcam
// (which reports no facing) is taken instead, and a start that fails or has
// not settled in time counts as no camera, so the page never waits forever
// on a permission prompt or a device that does not answer.
import { openCamera, stopCamera, type MediaDevicesLike } from '../../foundation/camera/index'

export const CAMERA_START_LIMIT_MS = 10_000
export const CAMERA_FAILED = 'Failed to access camera. Please check permissions.'

export interface CameraTimers {
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(id: unknown): void
}

const realTimers: CameraTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (id) => globalThis.clearTimeout(id as ReturnType<typeof setTimeout>),
}

/** The started stream; rejects when the camera cannot start or does not start within the limit (a late stream is stopped). */
export function startWashCamera(devices?: MediaDevicesLike, timers: CameraTimers = realTimers, limitMs = CAMERA_START_LIMIT_MS): Promise<MediaStream> {
  return new Promise((resolve, reject) => {
    let settled = false
    const timer = timers.setTimeout(() => {
      if (settled) return
      settled = true
      reject(new Error('the camera did not start in time'))
    }, limitMs)
    let opening: Promise<MediaStream>
    try {
      opening = openCamera({ facingMode: { exact: 'environment' } }, { width: 1280, height: 720 }, devices)
    } catch (e) {
      opening = Promise.reject(e)
    }
    opening.then(
      (stream) => {
        if (settled) return stopCamera(stream)
        settled = true
        timers.clearTimeout(timer)
        resolve(stream)
      },
      (e: unknown) => {
        if (settled) return
        settled = true
        timers.clearTimeout(timer)
        reject(e instanceof Error ? e : new Error(String(e)))
      },
    )
  })
}
