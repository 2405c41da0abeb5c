// Hands a rendered print job to the host: the desktop shell prints the page
// to a PDF, the Android shell renders one in the page, the Android app
// prints natively, and a browser opens its print dialog.
import { DeviceType } from '../device/deviceType'
import type { DocumentDownloadResult, DownloadToast } from '../desktop/downloadToast'
import type { Invoke } from '../desktop/bridge'
import { isAndroidShell, printsThroughShell } from '../desktop/userAgent'
import { PageOrientation, PageSize, type PrintJob } from './printerState'

export const ACTIVITY_EVENT = 'velto:activity'
export const PRINT_START_DELAY_MS = 100
/** The download toast's text for a document whose template could not be drawn. */
export const TEMPLATE_FAILED = 'The document could not be prepared for printing.'

export interface PrintHostDeps {
  deviceType: DeviceType
  inShell: boolean
  userAgent: string
  invoke: Invoke
  toast: Pick<DownloadToast, 'ensureProgressListener' | 'showBusy' | 'reportSuccess' | 'reportFailure'>
  /** The browser's print dialog for the page. */
  browserPrint(): void
  /** The Android shell's in-page PDF. */
  renderPdf(job: PrintJob): Promise<void>
  /** The Android app's native print; the job finishes on its "printFinished" report. */
  startAndroidPrint(job: PrintJob): Promise<void>
  activity(): void
}

/** How a job reaches paper or PDF on this host. */
export type PrintRoute = 'android-app' | 'shell' | 'browser'

export function printRoute(deps: Pick<PrintHostDeps, 'deviceType' | 'inShell' | 'userAgent'>): PrintRoute {
  if (deps.deviceType === DeviceType.DEVICE_ANDROID) return 'android-app'
  if (printsThroughShell(deps.inShell, deps.userAgent)) return 'shell'
  return 'browser'
}

/** The shell's print of the page; the outcome goes to the download toast, never to the caller. */
export async function printThroughShell(job: PrintJob, deps: PrintHostDeps): Promise<void> {
  if (isAndroidShell(deps.inShell, deps.userAgent)) return deps.renderPdf(job)
  await deps.toast.ensureProgressListener()
  deps.toast.showBusy('Preparing document…')
  try {
    const result = await deps.invoke<DocumentDownloadResult>('print_document', {
      fileName: job.filename,
      pageSize: job.pageSize ?? PageSize.A4,
      pageOrientation: job.pageOrientation ?? PageOrientation.Portrait,
    })
    deps.toast.reportSuccess(result)
  } catch (e) {
    deps.toast.reportFailure(e)
  }
}

/**
 * Prints the current job. Resolves with true when the job is done and the
 * caller should finish it, false when the host finishes it later (the
 * Android app's "printFinished" report).
 */
export async function printJob(job: PrintJob, deps: PrintHostDeps): Promise<boolean> {
  deps.activity()
  const route = printRoute(deps)
  if (route === 'android-app') {
    try {
      await deps.startAndroidPrint(job)
    } catch {
      return true // the plug-in refused: nothing will report, so the queue must move on
    }
    return false
  }
  if (route === 'shell') await printThroughShell(job, deps)
  else {
    try {
      deps.browserPrint()
    } catch {
      // a refused dialog leaves nothing to wait for
    }
  }
  return true
}
