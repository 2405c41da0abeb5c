// Saving a meter photo. In the desktop shell the photo is fetched by the
// shell into ~/tillro with the download toast: the app has one window, and
// a link that navigated would take it away from the app. In a browser the
// link downloads as links do.
import { downloadToast, invoke, isDesktopShell } from '../foundation/desktop/index'

export interface PhotoDownloadEnv {
  inShell(): boolean
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>
  toast: Pick<typeof downloadToast, 'showBusy' | 'reportSuccess' | 'reportFailure' | 'ensureProgressListener'>
}

const shellEnv = (): PhotoDownloadEnv => ({ inShell: isDesktopShell, invoke: (cmd, args) => invoke(cmd, args), toast: downloadToast })

/** The file name a photo is saved under: its own, or one made from the customer's name. */
export function photoFileName(url: string, customerName: string): string {
  const own = url.split('?')[0].split('/').pop() ?? ''
  if (/^[\w.-]+\.webp$/.test(own)) return own
  return `Meter_${customerName.replace(/[^\p{L}\p{N}]/gu, '_').slice(0, 30) || 'photo'}.webp`
}

/** True when the shell took the download; false leaves it to the link. */
export async function downloadPhoto(url: string, customerName: string, env: PhotoDownloadEnv = shellEnv()): Promise<boolean> {
  if (!env.inShell()) return false
  await env.toast.ensureProgressListener()
  env.toast.showBusy('Saving photo…')
  try {
    const result = (await env.invoke('download_document', { url, fileName: photoFileName(url, customerName) })) as Record<string, unknown> | null
    env.toast.reportSuccess(result ?? {})
  } catch (e) {
    env.toast.reportFailure(e)
  }
  return true
}
