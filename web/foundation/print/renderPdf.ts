// The Android shell's PDF: the print area rendered in the page with
// html2pdf.js (loaded on demand), then saved through the shell.
import type { DownloadToast } from '../desktop/downloadToast'
import { PageOrientation, PageSize, type PrintJob } from './printerState'

type Toast = Pick<DownloadToast, 'showBusy' | 'reportFailure' | 'saveDocument'>

/** The renderer's options for a job (the clone's print area is laid out statically at the page width). */
export function html2pdfOptions(job: PrintJob) {
  const landscape = job.pageOrientation === PageOrientation.Landscape
  return {
    margin: 0,
    filename: job.filename,
    image: { type: 'jpeg' as const, quality: 0.98 },
    html2canvas: {
      scale: 2,
      useCORS: true,
      backgroundColor: '#ffffff',
      logging: false,
      onclone: (doc: Document) => {
        const area = doc.getElementById('printMe')
        if (!area) return
        area.style.position = 'static'
        area.style.left = '0'
        area.style.top = '0'
        area.style.display = 'block'
        area.style.minHeight = 'auto'
        area.style.width = landscape ? '297mm' : '210mm'
      },
    },
    jsPDF: { unit: 'mm', format: job.pageSize === PageSize.LETTER ? 'letter' : 'a4', orientation: landscape ? 'landscape' : 'portrait' },
    pagebreak: { mode: ['css', 'legacy'] },
  }
}

export async function renderPdf(job: PrintJob, toast: Toast, doc: Document = document): Promise<void> {
  const area = doc.getElementById('printMe')
  if (!area) {
    toast.reportFailure('The document is not ready to save.')
    return
  }
  toast.showBusy('Preparing document…')
  try {
    const { default: html2pdf } = await import('html2pdf.js')
    const worker = html2pdf()
    const options = html2pdfOptions(job) as Parameters<typeof worker.set>[0]
    const blob: Blob = await worker.set(options).from(area).outputPdf('blob')
    const bytes = new Uint8Array(await blob.arrayBuffer())
    await toast.saveDocument({ fileName: job.filename, data: bytes, mimeType: 'application/pdf' })
  } catch (e) {
    toast.reportFailure(e)
  }
}
