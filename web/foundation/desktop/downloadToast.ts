// The download toast's state and the operations that drive it: shell
// progress events, busy, success and failure. `saveDocument` hands bytes
// to the shell, which stores them in the documents folder.
import { reactive } from 'vue'
import { pageEnv, type ShellEnv } from './env'
import { isAndroidShell } from './userAgent'

export const DOWNLOAD_PROGRESS_EVENT = 'tillro-download-progress'
export const FALLBACK_FAILURE = 'Could not download this document.'
/** Where the desktop shell stores documents, as the person reads it. */
export const SHELL_DOCUMENTS_FOLDER = '~/tillro'

export interface DownloadToastState {
  visible: boolean
  busy: boolean
  error: boolean
  message: string
  /** null: no bar. */
  percent: number | null
}

/** What the shell answers for a stored, printed or downloaded document. */
export interface DocumentDownloadResult {
  path: string
  fileName: string
  folder: string
  platform: string
  shared: boolean
}

export interface DownloadProgress {
  fileName: string
  downloaded: number
  total: number | null
  percent: number | null
  state: 'preparing' | 'downloading' | 'done'
}

export type DocumentData = Uint8Array | ArrayBuffer | ArrayBufferView | ArrayLike<number>

export interface SaveDocumentRequest {
  fileName: string
  data: DocumentData
  mimeType?: string | null
}

/**
 * What became of a save: the shell stored the document ("saved"), the
 * shell refused it or failed (the toast shows why: "failed"), or there is
 * no shell to save through and nothing was shown ("no-shell").
 */
export type SaveOutcome = 'saved' | 'failed' | 'no-shell'

export interface DownloadToast {
  readonly state: DownloadToastState
  showBusy(message: string): void
  reportSuccess(result: Partial<DocumentDownloadResult> | null | undefined): void
  reportFailure(error: unknown): void
  hide(): void
  ensureProgressListener(): Promise<void>
  saveDocument(request: SaveDocumentRequest): Promise<SaveOutcome>
}

export const HIDE_AFTER_MS = { shared: 3500, savedInApp: 4500, saved: 7000, failed: 9000 } as const

/** The document's bytes; a list must hold byte values only. */
export function documentBytes(data: DocumentData): Uint8Array {
  if (data instanceof Uint8Array) return data
  if (data instanceof ArrayBuffer) return new Uint8Array(data)
  if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength)
  const list = data as ArrayLike<number>
  const out = new Uint8Array(list.length)
  for (let i = 0; i < list.length; i++) {
    const v = list[i]
    if (!Number.isInteger(v) || v < 0 || v > 255) throw new Error(`document data holds a value that is not a byte at ${i}`)
    out[i] = v
  }
  return out
}

export function createDownloadToast(env: ShellEnv): DownloadToast {
  const state: DownloadToastState = reactive({ visible: false, busy: false, error: false, message: '', percent: null })
  let hideTimer: unknown = null
  let listening = false
  // The shell's last progress events of a command can arrive after its
  // answer; while that answer shows, they would turn it back into progress.
  let settled = false
  // A command (a save, a print) is showing its progress; its answer ends the
  // toast. Without one, the shell is storing a download the page started
  // (a link with `download`) and its "done" is the outcome.
  let commandOwns = false

  function cancelHide(): void {
    if (hideTimer !== null) env.timers.clearTimeout(hideTimer)
    hideTimer = null
  }

  function hideAfter(ms: number): void {
    cancelHide()
    hideTimer = env.timers.setTimeout(() => {
      hideTimer = null
      settled = false
      state.visible = false
    }, ms)
  }

  function onProgress(p: Partial<DownloadProgress> | null | undefined): void {
    if (!p) return
    if (p.state === 'preparing') {
      settled = false
      commandOwns = true
    } else if (settled) return
    state.visible = true
    state.error = false
    if (p.state === 'preparing') {
      state.busy = true
      state.percent = null
      state.message = 'Preparing document…'
    } else if (p.state === 'downloading') {
      const percent = typeof p.percent === 'number' ? p.percent : null
      state.busy = true
      state.percent = percent
      state.message = `Downloading ${p.fileName ?? ''}${percent !== null ? ` · ${percent}%` : ''}`
    } else if (p.state === 'done') {
      if (!commandOwns) reportSuccess({ folder: SHELL_DOCUMENTS_FOLDER })
      else state.percent = 100
    }
  }

  async function ensureProgressListener(): Promise<void> {
    if (listening || !env.inShell()) return
    listening = true
    try {
      await env.listen<DownloadProgress>(DOWNLOAD_PROGRESS_EVENT, (e) => onProgress(e.payload))
    } catch {
      listening = false // not fatal: the toast still shows busy and the outcome
    }
  }

  function showBusy(message: string): void {
    cancelHide()
    settled = false
    commandOwns = true
    state.visible = true
    state.busy = true
    state.error = false
    state.percent = null
    state.message = message
  }

  function reportSuccess(result: Partial<DocumentDownloadResult> | null | undefined): void {
    settled = true
    commandOwns = false
    state.visible = true
    state.busy = false
    state.error = false
    state.percent = 100
    if (result?.platform === 'android' && result.shared === true) {
      state.message = 'Document ready to share.'
      hideAfter(HIDE_AFTER_MS.shared)
    } else if (result?.platform === 'android') {
      state.message = 'Document saved in the app.'
      hideAfter(HIDE_AFTER_MS.savedInApp)
    } else {
      state.message = `Saved to ${result?.folder ?? ''}`
      hideAfter(HIDE_AFTER_MS.saved)
    }
  }

  function reportFailure(error: unknown): void {
    settled = true
    commandOwns = false
    state.visible = true
    state.busy = false
    state.error = true
    state.percent = null
    const text = typeof error === 'string' ? error : (error as { message?: unknown } | null)?.message
    state.message = typeof text === 'string' && text !== '' ? text : FALLBACK_FAILURE
    hideAfter(HIDE_AFTER_MS.failed)
  }

  function hide(): void {
    cancelHide()
    settled = false
    commandOwns = false
    state.visible = false
  }

  async function saveDocument(request: SaveDocumentRequest): Promise<SaveOutcome> {
    if (!env.inShell()) return 'no-shell'
    await ensureProgressListener()
    showBusy(isAndroidShell(true, env.userAgent()) ? 'Preparing document to share…' : 'Saving document…')
    try {
      const bytes = documentBytes(request.data)
      const result = await env.invoke<DocumentDownloadResult>('save_document', {
        fileName: request.fileName,
        data: Array.from(bytes),
        mimeType: request.mimeType ?? null,
      })
      reportSuccess(result)
      return 'saved'
    } catch (e) {
      reportFailure(e)
      return 'failed'
    }
  }

  return { state, showBusy, reportSuccess, reportFailure, hide, ensureProgressListener, saveDocument }
}

/** The page's one download toast. */
export const downloadToast = createDownloadToast(pageEnv())

/** Saves a document through the shell and answers what became of it; "no-shell" at once outside it. */
export function saveDocument(request: SaveDocumentRequest): Promise<SaveOutcome> {
  return downloadToast.saveDocument(request)
}
