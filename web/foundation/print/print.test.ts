// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { mount, type VueWrapper } from '@vue/test-utils'
import { defineComponent, h, nextTick, type Component } from 'vue'
import { createPinia, setActivePinia, type Pinia } from 'pinia'
import { useTlrState } from '../state/tlrState'
import { FakeClock } from '../../testing/fakeClock'
import { DeviceType } from '../device/deviceType'
import { createPrinterState, PageOrientation, PageSize, PrintJobState, printAreaSize } from './printerState'
import { registerArea, type PrintTemplateDecl } from '../areas/registry'
import { TEMPLATE_FAILED, printRoute, type PrintHostDeps } from './printHost'
import PrinterManager from './PrinterManager.vue'

const LINUX_SHELL_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)'

/** An area of the test's own declaring these templates, in place of the last test's. */
function declareTemplates(...templates: PrintTemplateDecl[]): void {
  registerArea({ name: 'print test', modules: [], routes: [], printTemplates: templates })
}

/** A template already built, as an area's loader gives it. */
const built = (component: Component) => () => Promise.resolve({ default: component })

const RECEIPT: PrintTemplateDecl = { name: 'PrintReceipt', jobs: ['receipt'], roll: true }

describe('printer slice', () => {
  beforeEach(() => declareTemplates(RECEIPT))

  it('runs the first job at once, queues the rest in order, and posts the info toast each time', () => {
    const toasts: string[][] = []
    const p = createPrinterState({ postNotification: (...a) => void toasts.push(a) })
    p.printDocument('invoice', 'INV-1.pdf', PageSize.LETTER, PageOrientation.Portrait, { n: 1 })
    p.printDocument('stocksheet', 'Sheet.pdf', PageSize.A4, PageOrientation.Landscape, { n: 2 })
    p.printDocument('waterBill', 'Bill.pdf', PageSize.A4, PageOrientation.Portrait, { n: 3 })
    expect(toasts).toEqual(
      Array(3).fill(['info', 'Generating Document', 'Generating your document. We will notify you when its ready for download.']),
    )
    expect([p.currentJobState, p.currentPrintItem, p.currentPrintJob.filename]).toEqual([PrintJobState.JOB_ACTIVE, 'invoice', 'INV-1.pdf'])
    expect(p.printJobs.map((j) => j.filename)).toEqual(['Sheet.pdf', 'Bill.pdf'])
    p.finishJob()
    expect([p.currentPrintItem, p.currentPrintJob.pageOrientation]).toEqual(['stocksheet', PageOrientation.Landscape])
    p.finishJob()
    p.finishJob()
    expect([p.currentJobState, p.currentPrintItem, p.printJobs.length]).toEqual([PrintJobState.JOB_EMPTY, '', 0])
    expect(p.currentPrintJob).toEqual({ name: '', filename: '', pageSize: PageSize.A4, pageOrientation: PageOrientation.Portrait, data: null })
  })

  it.each([
    { name: 'invoice', pageSize: PageSize.LETTER, size: { width: '8.5in', height: '11in' } },
    { name: 'stocksheet', pageSize: PageSize.A4, size: { width: '210mm', height: '297mm' } },
    { name: 'receipt', pageSize: PageSize.A4, size: { width: '80mm', height: 'auto' } },
    { name: 'receipt', pageSize: PageSize.LETTER, size: { width: '80mm', height: 'auto' } },
    // a roll only because its area declares it one
    { name: 'undeclared', pageSize: PageSize.A4, size: { width: '210mm', height: '297mm' } },
  ])('print area of $name on page size $pageSize', ({ name, pageSize, size }) => {
    expect(printAreaSize({ name, pageSize })).toEqual(size)
  })

  it.each([
    { deviceType: DeviceType.DEVICE_ANDROID, inShell: false, userAgent: 'Android', route: 'android-app' },
    { deviceType: DeviceType.DEVICE_WEB, inShell: true, userAgent: LINUX_SHELL_UA, route: 'shell' },
    { deviceType: DeviceType.DEVICE_WEB, inShell: true, userAgent: 'Mozilla/5.0 (Linux; Android 14)', route: 'shell' },
    { deviceType: DeviceType.DEVICE_WEB, inShell: true, userAgent: 'Mozilla/5.0 (Windows NT 10.0)', route: 'browser' },
    { deviceType: DeviceType.DEVICE_WEB, inShell: false, userAgent: LINUX_SHELL_UA, route: 'browser' },
    { deviceType: DeviceType.DEVICE_DESKTOP, inShell: false, userAgent: LINUX_SHELL_UA, route: 'browser' },
  ] as const)('host for device $deviceType, shell $inShell, $userAgent → $route', (c) => {
    expect(printRoute(c)).toBe(c.route)
  })
})

describe('PrinterManager', () => {
  let pinia: Pinia
  let wrapper: VueWrapper | undefined
  let clock: FakeClock
  let calls: { cmd: string; args: Record<string, unknown> }[]
  let settle: ((v: unknown) => void)[]
  let browserPrints: number
  let toastLog: string[]
  let activity: number

  beforeEach(() => {
    pinia = createPinia()
    setActivePinia(pinia)
    clock = new FakeClock()
    calls = []
    settle = []
    browserPrints = 0
    toastLog = []
    activity = 0
    declareTemplates(RECEIPT)
  })

  afterEach(() => {
    wrapper?.unmount()
    wrapper = undefined
  })

  function deps(inShell: boolean): Partial<PrintHostDeps> {
    return {
      inShell,
      userAgent: LINUX_SHELL_UA,
      invoke: ((cmd: string, args: Record<string, unknown> = {}) => {
        calls.push({ cmd, args })
        return new Promise<unknown>((resolve, reject) => settle.push((v) => (v instanceof Error ? reject(v.message) : resolve(v))))
      }) as PrintHostDeps['invoke'],
      toast: {
        ensureProgressListener: async () => {},
        showBusy: (m) => void toastLog.push(`busy: ${m}`),
        reportSuccess: (r) => void toastLog.push(`saved to ${r?.folder}`),
        reportFailure: (e) => void toastLog.push(`failed: ${String(e)}`),
      },
      browserPrint: () => void browserPrints++,
      activity: () => void activity++,
    }
  }

  function mountManager(inShell = true) {
    const store = useTlrState()
    wrapper = mount(PrinterManager, { props: { deps: deps(inShell), timers: clock }, global: { plugins: [pinia] }, attachTo: document.body })
    return store
  }

  async function flush(ms = 0) {
    await nextTick()
    clock.advance(ms)
    for (let i = 0; i < 10; i++) await Promise.resolve()
    await nextTick()
  }

  const area = () => document.getElementById('printMe')

  it('prints queued jobs one at a time, in order, each after its template had 100 ms to render', async () => {
    const store = mountManager()
    store.printer.printDocument('invoice', 'INV-7.pdf', PageSize.LETTER, PageOrientation.Portrait, {})
    store.printer.printDocument('stocksheet', 'Stock.pdf', PageSize.A4, PageOrientation.Landscape, {})
    await flush(99)
    expect(calls).toEqual([])
    expect(area()?.dataset.job).toBe('invoice')
    expect(area()?.style.getPropertyValue('--print-width')).toBe('8.5in')
    expect(area()?.style.getPropertyValue('--print-height')).toBe('11in')
    await flush(1)
    expect(calls).toEqual([{ cmd: 'print_document', args: { fileName: 'INV-7.pdf', pageSize: 0, pageOrientation: 0 } }])
    // the second waits for the first's answer, however long it takes
    await flush(60_000)
    expect(calls).toHaveLength(1)
    settle[0]({ folder: '~/tillro', platform: 'desktop', shared: false })
    await flush()
    expect(area()?.dataset.job).toBe('stocksheet')
    expect(area()?.style.getPropertyValue('--print-width')).toBe('210mm')
    await flush(100)
    expect(calls[1]).toEqual({ cmd: 'print_document', args: { fileName: 'Stock.pdf', pageSize: 7, pageOrientation: 1 } })
    // a failed print still finishes the job, so the queue never stalls
    settle[1](new Error('print failed: no file printer'))
    await flush()
    expect(area()).toBeNull()
    expect(store.printer.currentJobState).toBe(PrintJobState.JOB_EMPTY)
    expect(toastLog).toEqual([
      'busy: Preparing document…',
      'saved to ~/tillro',
      'busy: Preparing document…',
      'failed: print failed: no file printer',
    ])
    expect(activity).toBe(4)
  })

  it('renders the declared template with the job data, and an empty area for a name without one', async () => {
    declareTemplates({
      name: 'PrintWaterBill',
      jobs: ['waterBill'],
      load: built(defineComponent({ props: { printData: { type: Object, required: true } }, setup: (p) => () => h('p', { class: 'bill' }, `Bill ${p.printData.no}`) })),
    })
    const store = mountManager()
    store.printer.printDocument('waterBill', 'Bill.pdf', PageSize.A4, PageOrientation.Portrait, { no: 42 })
    store.printer.printDocument('advocateInvoice', 'Adv.pdf', PageSize.A4, PageOrientation.Portrait, { no: 1 })
    await flush()
    expect(area()?.querySelector('.bill')?.textContent).toBe('Bill 42')
    expect(area()?.className).toBe('w-screen')
    await flush(100)
    settle[0]({ folder: '~/tillro' })
    await flush()
    expect(area()?.dataset.job).toBe('advocateInvoice')
    expect(area()?.innerHTML).toBe('<!--v-if-->')
    await flush(100)
    expect(calls.map((c) => c.args.fileName)).toEqual(['Bill.pdf', 'Adv.pdf'])
  })

  it('ends a job whose template throws with the toast failure, prints nothing of it, and goes on with the next', async () => {
    declareTemplates({
      name: 'PrintAdvocatePaymentReceipt',
      jobs: ['advocatePaymentReceipt'],
      load: built(defineComponent({ props: { printData: { type: Object, required: true } }, setup: (p) => () => h('p', Object.keys(p.printData.missing).join()) })),
    })
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    const store = mountManager()
    store.printer.printDocument('advocatePaymentReceipt', 'Broken.pdf', PageSize.A4, PageOrientation.Portrait, {})
    store.printer.printDocument('advocateInvoice', 'Next.pdf', PageSize.A4, PageOrientation.Portrait, {})
    // the template's code arrives first, then it renders and fails
    await flush()
    await flush(100)
    expect(toastLog).toEqual([`failed: ${TEMPLATE_FAILED}`])
    expect(area()?.dataset.job).toBe('advocateInvoice')
    await flush(100)
    expect(calls.map((c) => c.args.fileName)).toEqual(['Next.pdf'])
    expect(errors).toHaveBeenCalled()
    errors.mockRestore()
  })

  /** A template declared as code still to fetch; the test settles the fetch. */
  function fetchedTemplate(name: string, job: string) {
    let settleFetch!: { resolve: (m: { default: Component }) => void; reject: (e: unknown) => void }
    let fetches = 0
    declareTemplates(RECEIPT, {
      name,
      jobs: [job],
      load: () => {
        fetches++
        return new Promise((resolve, reject) => (settleFetch = { resolve, reject }))
      },
    })
    return { fetches: () => fetches, settle: () => settleFetch }
  }

  it('lets a job whose template is still being fetched wait for it, and starts the print delay only once it rendered', async () => {
    const statement = fetchedTemplate('PrintTenantStatement', 'tenant-statement')
    const store = mountManager()
    store.printer.printDocument('tenant-statement', 'Statement.pdf', PageSize.A4, PageOrientation.Portrait, { tenant: 'Wanjiru' })
    await flush(60_000)
    expect(statement.fetches()).toBe(1)
    expect(calls).toEqual([])
    expect(area()?.dataset.job).toBe('tenant-statement')
    statement.settle().resolve({
      default: defineComponent({ props: { printData: { type: Object, required: true } }, setup: (p) => () => h('p', { class: 'stmt' }, p.printData.tenant) }),
    })
    await flush()
    expect(area()?.querySelector('.stmt')?.textContent).toBe('Wanjiru')
    await flush(99)
    expect(calls).toEqual([])
    await flush(1)
    expect(calls.map((c) => c.args.fileName)).toEqual(['Statement.pdf'])
    // Fetched once: the next job of the template renders at once.
    settle[0]({ folder: '~/tillro' })
    await flush()
    store.printer.printDocument('tenant-statement', 'Again.pdf', PageSize.A4, PageOrientation.Portrait, { tenant: 'Otieno' })
    await flush(100)
    expect(calls.map((c) => c.args.fileName)).toEqual(['Statement.pdf', 'Again.pdf'])
    expect(statement.fetches()).toBe(1)
  })

  it('ends a job whose template cannot be fetched with the template failure, and goes on with the next', async () => {
    const receipt = fetchedTemplate('PrintRentalPaymentReceipt', 'rentalPaymentReceipt')
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    const store = mountManager()
    store.printer.printDocument('rentalPaymentReceipt', 'Receipt.pdf', PageSize.A4, PageOrientation.Portrait, {})
    store.printer.printDocument('advocateInvoice', 'Next.pdf', PageSize.A4, PageOrientation.Portrait, {})
    await flush(100)
    receipt.settle().reject(new TypeError('Failed to fetch dynamically imported module'))
    await flush()
    expect(toastLog).toEqual([`failed: ${TEMPLATE_FAILED}`])
    expect(area()?.dataset.job).toBe('advocateInvoice')
    await flush(100)
    expect(calls.map((c) => c.args.fileName)).toEqual(['Next.pdf'])
    expect(errors).toHaveBeenCalled()
    // A later job of the template fetches it again.
    settle[0]({ folder: '~/tillro' })
    store.printer.printDocument('rentalPaymentReceipt', 'Retry.pdf', PageSize.A4, PageOrientation.Portrait, {})
    await flush()
    expect(receipt.fetches()).toBe(2)
    errors.mockRestore()
  })

  it('marks a receipt job and sizes it 80 mm wide', async () => {
    const store = mountManager()
    store.printer.printDocument('receipt', 'R.pdf', PageSize.LETTER, PageOrientation.Portrait, {})
    await flush()
    expect(area()?.classList.contains('receipt-job')).toBe(true)
    expect(area()?.style.getPropertyValue('--print-width')).toBe('80mm')
    expect(area()?.style.getPropertyValue('--print-height')).toBe('auto')
  })

  it('outside the shell opens the browser print dialog and makes no shell call', async () => {
    const store = mountManager(false)
    store.printer.printDocument('invoice', 'A.pdf', PageSize.LETTER, PageOrientation.Portrait, {})
    store.printer.printDocument('invoice', 'B.pdf', PageSize.LETTER, PageOrientation.Portrait, {})
    await flush(100)
    await flush(100)
    expect(browserPrints).toBe(2)
    expect(calls).toEqual([])
    expect(area()).toBeNull()
  })
})
