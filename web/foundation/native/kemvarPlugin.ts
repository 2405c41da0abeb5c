// The Android shell's native plug-in. It is absent in the desktop shell and
// in browsers: every call there rejects, and callers carry on as if the
// feature did not exist. Go through `kemvarCall`/`kemvarListen` so that a
// rejection never goes unhandled.
import { registerPlugin, type PluginListenerHandle } from '@capacitor/core'

export interface KemvarBuild {
  osName: string
  build: string
  version: number
  versionName: string
  businessId: number
}

export interface KemvarPluginApi {
  getBuild(options?: Record<string, never>): Promise<KemvarBuild>
  /** Base64 of a typed object in binary form. */
  processWebPayload(options: { payload: string }): Promise<void>
  startPrint(options: { filename: string; pageSize: string; pageOrientation: string }): Promise<void>
  shareFile(options: { filePath: string; mimeType: string; title: string }): Promise<void>
  /** ESC/POS bytes in Base64, to the chosen phone printer. */
  sendToPrinter(options: { printer: string; payload: string }): Promise<void>
  startRecording(): Promise<void>
  stopRecording(): Promise<void>
  checkFileExists(options: { filename: string }): Promise<{ exists: boolean }>
  getDownloadProgress(options: { filename: string }): Promise<{ isActive: boolean; progress: number }>
  downloadUpdate(options: { url: string; filename: string }): Promise<void>
  installUpdate(options: { filename: string }): Promise<void>

  addListener(event: 'printFinished', fn: (e: { filePath: string }) => void): Promise<PluginListenerHandle>
  addListener(event: 'recorderStarted' | 'recorderStopped', fn: () => void): Promise<PluginListenerHandle>
  addListener(event: 'recorderError', fn: (e: { error?: string; message?: string }) => void): Promise<PluginListenerHandle>
  addListener(
    event: 'audioCaptured',
    fn: (e: { audioData: number[] | Float32Array; sampleRate: number; duration: number }) => void,
  ): Promise<PluginListenerHandle>
  addListener(event: 'progress', fn: (e: { progress: number }) => void): Promise<PluginListenerHandle>
}

export const KemvarPlugin = registerPlugin<KemvarPluginApi>('KemvarPlugin')

type Methods = {
  [K in keyof KemvarPluginApi as K extends 'addListener' ? never : K]: KemvarPluginApi[K]
}

export type KemvarAttempt<T> = { ok: true; value: T } | { ok: false; error: string }

/** The text of a plug-in failure: its message, or "" when it has none. */
function failureText(e: unknown): string {
  if (typeof e === 'string') return e
  const message = (e as { message?: unknown } | null)?.message
  return typeof message === 'string' ? message : ''
}

/**
 * Calls a plug-in operation and settles with its result or its failure's
 * text (empty when it gave none), for callers that report what went wrong.
 * Never rejects.
 */
export async function kemvarAttempt<K extends keyof Methods>(
  name: K,
  ...args: Parameters<Methods[K]>
): Promise<KemvarAttempt<Awaited<ReturnType<Methods[K]>>>> {
  try {
    const fn = KemvarPlugin[name] as (...a: unknown[]) => Promise<Awaited<ReturnType<Methods[K]>>>
    return { ok: true, value: await fn.apply(KemvarPlugin, args) }
  } catch (e) {
    return { ok: false, error: failureText(e) }
  }
}

/**
 * Calls a plug-in operation and settles with its result, or with undefined
 * when the plug-in is absent or the call fails. Never rejects.
 */
export async function kemvarCall<K extends keyof Methods>(
  name: K,
  ...args: Parameters<Methods[K]>
): Promise<Awaited<ReturnType<Methods[K]>> | undefined> {
  const result = await kemvarAttempt(name, ...args)
  return result.ok ? result.value : undefined
}

/** Subscribes to a plug-in event; undefined when the plug-in is absent. Never rejects. */
export type KemvarEvent = 'printFinished' | 'recorderStarted' | 'recorderStopped' | 'recorderError' | 'audioCaptured' | 'progress'

export async function kemvarListen(
  event: KemvarEvent,
  fn: (data: never) => void,
): Promise<PluginListenerHandle | undefined> {
  try {
    return await (KemvarPlugin.addListener as (e: string, f: (d: never) => void) => Promise<PluginListenerHandle>)(event, fn)
  } catch {
    return undefined
  }
}
