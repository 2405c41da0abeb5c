// The web client's side of the desktop shell.
export { invoke, listen, isDesktopShell, errorText } from './bridge'
export { isAndroidShell, isLinuxDesktopShell, nativePlatform, printsThroughShell } from './userAgent'
export { startAssetWatcher } from './assetWatcher'
export { startNativeUpdateWatcher, nativeUpdateState } from './nativeUpdateWatcher'
export { downloadToast, saveDocument } from './downloadToast'
export type { DocumentDownloadResult, SaveDocumentRequest } from './downloadToast'
export { KemvarPlugin, SpeechSynthesis } from './plugins'
