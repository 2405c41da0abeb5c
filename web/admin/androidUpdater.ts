// The Android app's full-screen updater: where the new package comes from,
// and the states it goes through (ready, downloading, complete, error) over
// the Android shell's plug-in. The plug-in is reached only through the
// foundation's wrappers, which never reject; the one here is replaceable for
// tests.
import { reactive } from 'vue'
import { kemvarAttempt, kemvarListen, type KemvarAttempt } from '../foundation/native/kemvarPlugin'

export type UpdaterState = 'ready' | 'downloading' | 'complete' | 'error'

export const INVALID_UPDATE_FILE = 'Download failed: invalid update file'
export const UNKNOWN_ERROR = 'Unknown error'
export const INSTALL_FALLBACK = 'File not found or permissions denied'

const APK_NAME = /^[A-Za-z0-9._-]+\.apk$/

/**
 * The package's address: the tenant's download base (or the service's
 * origin when it has none) without trailing slashes, the device's site and
 * the file name. Null when the file name or the address is not one to
 * download from: only plain ".apk" names, only over https.
 */
export function updateAddress(downloadBase: string | undefined, fallbackBase: string, site: number, name: string): string | null {
  if (!APK_NAME.test(name)) return null
  const base = (downloadBase?.trim() || fallbackBase.trim()).replace(/\/+$/, '')
  let url: URL
  try {
    url = new URL(`${base}/${site}/apps/${name}`)
  } catch {
    return null
  }
  return url.protocol === 'https:' && url.hostname !== '' ? url.href : null
}

export interface UpdaterPlugin {
  checkFileExists(filename: string): Promise<KemvarAttempt<{ exists: boolean }>>
  getDownloadProgress(filename: string): Promise<KemvarAttempt<{ isActive: boolean; progress: number }>>
  downloadUpdate(url: string, filename: string): Promise<KemvarAttempt<void>>
  installUpdate(filename: string): Promise<KemvarAttempt<void>>
  /** Subscribes to the download's progress events; resolves with the unsubscription. */
  onProgress(fn: (progress: number) => void): Promise<() => void>
}

export const kemvarUpdaterPlugin: UpdaterPlugin = {
  checkFileExists: (filename) => kemvarAttempt('checkFileExists', { filename }),
  getDownloadProgress: (filename) => kemvarAttempt('getDownloadProgress', { filename }),
  downloadUpdate: (url, filename) => kemvarAttempt('downloadUpdate', { url, filename }),
  installUpdate: (filename) => kemvarAttempt('installUpdate', { filename }),
  onProgress: async (fn) => {
    const handle = await kemvarListen('progress', ((e: { progress?: unknown }) => fn(Number(e?.progress))) as (d: never) => void)
    return () => void handle?.remove()
  },
}

export interface UpdaterModel {
  state: UpdaterState
  progress: number
  message: string
}

/** The updater for one package: `address` is null when it may not be downloaded. */
export function createAndroidUpdater(plugin: UpdaterPlugin, filename: string, address: string | null) {
  const model = reactive<UpdaterModel>({ state: 'ready', progress: 0, message: '' })
  let stopListening: (() => void) | null = null
  let gone = false

  function fail(message: string): void {
    model.state = 'error'
    model.message = message
  }

  function takeProgress(p: number): void {
    if (!Number.isFinite(p)) return
    model.progress = Math.min(100, Math.max(0, p))
    if (model.progress >= 100) model.state = 'complete'
  }

  async function download(): Promise<void> {
    if (address === null) return fail(INVALID_UPDATE_FILE)
    model.state = 'downloading'
    model.progress = 0
    const result = await plugin.downloadUpdate(address, filename)
    if (!result.ok) fail(`Download failed: ${result.error || UNKNOWN_ERROR}`)
  }

  return {
    model,
    percent: () => Math.round(model.progress),

    /** The package already there, a download running, or ready; plug-in failures here leave it ready. */
    async mount(): Promise<void> {
      const unsubscribe = await plugin.onProgress(takeProgress)
      if (gone) return unsubscribe()
      stopListening = unsubscribe
      const exists = await plugin.checkFileExists(filename)
      if (exists.ok && exists.value?.exists) {
        model.state = 'complete'
        return
      }
      const running = await plugin.getDownloadProgress(filename)
      if (running.ok && running.value?.isActive) {
        model.state = 'downloading'
        takeProgress(Number(running.value.progress))
      }
    },

    unmount(): void {
      gone = true
      stopListening?.()
      stopListening = null
    },

    download,

    async install(): Promise<void> {
      const result = await plugin.installUpdate(filename)
      if (!result.ok) fail(`Install failed: ${result.error || INSTALL_FALLBACK}`)
    },

    retry(): Promise<void> {
      model.message = ''
      return download()
    },
  }
}

export type AndroidUpdater = ReturnType<typeof createAndroidUpdater>
