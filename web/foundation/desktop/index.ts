// The web client's side of the desktop shell.
import type { App } from 'vue'
import { saveDocument } from './downloadToast'
import './plugins'

export { invoke, listen, isDesktopShell, errorText } from './bridge'
export { isAndroidShell, isLinuxDesktopShell, nativePlatform, printsThroughShell } from './userAgent'
export { startAssetWatcher } from './assetWatcher'
export { startNativeUpdateWatcher, nativeUpdateState } from './nativeUpdateWatcher'
export { downloadToast, saveDocument } from './downloadToast'
export type { DocumentDownloadResult, SaveDocumentRequest, SaveOutcome } from './downloadToast'
export { KemvarPlugin, SpeechSynthesis } from './plugins'

declare module 'vue' {
  interface ComponentCustomProperties {
    /** Saves a document through the desktop shell (false outside it). */
    $saveDocument: typeof saveDocument
  }
}

/** Registers the shell's plug-ins and makes `$saveDocument` available to every component. */
export const desktopShell = {
  install(app: App): void {
    app.config.globalProperties.$saveDocument = saveDocument
  },
}
