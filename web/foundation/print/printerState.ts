// The `printer` slice: the running print job and the jobs waiting behind it.
import { reactive } from 'vue'
import { areaPrintTemplate } from '../areas/registry'

export const PageSize = { LETTER: 0, A4: 7 } as const
export type PageSize = (typeof PageSize)[keyof typeof PageSize]

export const PageOrientation = { Portrait: 0, Landscape: 1 } as const
export type PageOrientation = (typeof PageOrientation)[keyof typeof PageOrientation]

export const PrintJobState = { JOB_EMPTY: 0, JOB_ACTIVE: 1 } as const
export type PrintJobState = (typeof PrintJobState)[keyof typeof PrintJobState]

export interface PrintJob<T = unknown> {
  /** The job name its area declares with the template that renders it. */
  name: string
  /** The document's file name, ".pdf" included. */
  filename: string
  pageSize: PageSize
  pageOrientation: PageOrientation
  data: T
}

export function blankJob(): PrintJob<null> {
  return { name: '', filename: '', pageSize: PageSize.A4, pageOrientation: PageOrientation.Portrait, data: null }
}

export interface PrinterHooks {
  /** The info toast of the connection slice's queue. */
  postNotification(type: 'info', title: string, message: string): void
}

export interface PrinterState {
  currentPrintItem: string
  currentPrintJob: PrintJob
  currentJobState: PrintJobState
  printJobs: PrintJob[]
  printDocument(name: string, filename: string, pageSize: PageSize, pageOrientation: PageOrientation, data: unknown): void
  runJob(job: PrintJob): void
  finishJob(): void
}

export function createPrinterState(hooks: PrinterHooks): PrinterState {
  const s: PrinterState = reactive({
    currentPrintItem: '',
    currentPrintJob: blankJob(),
    currentJobState: PrintJobState.JOB_EMPTY,
    printJobs: [],

    printDocument(name, filename, pageSize, pageOrientation, data) {
      hooks.postNotification('info', 'Generating Document', 'Generating your document. We will notify you when its ready for download.')
      const job: PrintJob = { name, filename, pageSize, pageOrientation, data }
      if (s.currentJobState === PrintJobState.JOB_ACTIVE) s.printJobs.push(job)
      else s.runJob(job)
    },

    runJob(job) {
      s.currentJobState = PrintJobState.JOB_ACTIVE
      s.currentPrintJob = job
      s.currentPrintItem = job.name
    },

    finishJob() {
      s.currentJobState = PrintJobState.JOB_EMPTY
      s.currentPrintItem = ''
      const next = s.printJobs.shift()
      if (next) s.runJob(next)
      else s.currentPrintJob = blankJob()
    },
  }) as PrinterState
  return s
}

/** Whether a job prints on an 80 mm roll (its area's template says so) rather than on its page size. */
export function printsOnRoll(jobName: string): boolean {
  return areaPrintTemplate(jobName)?.roll === true
}

/** The print area's page box: a roll's is 80 mm wide whatever the page size; orientation never changes it. */
export function printAreaSize(job: Pick<PrintJob, 'name' | 'pageSize'>): { width: string; height: string } {
  if (printsOnRoll(job.name)) return { width: '80mm', height: 'auto' }
  if (job.pageSize === PageSize.A4) return { width: '210mm', height: '297mm' }
  return { width: '8.5in', height: '11in' }
}
