// The water utility's billing and collections in Chromium (with its fake
// camera) against the stand-in (company 4500, business 4, Maji Safi Water):
// the super user bills a customer from a photographed meter reading, assigns
// a paybill payment, deletes and restores a payment, reads the dashboard and
// messages chosen customers. Screenshots are kept under
// build/test-reports/utility/ for people to look at; nothing compares pixels.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { FIXED_NOW } from './support/fixed-clock'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, UPLOADS, clearScreenshotsOf, heldRecords, toastFrom, uploadsTo } from './support/pages'
import { UNASSIGNED, utilityOutbox } from '../../peer/areas/utility/index'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from '../../web/utility/records'
import { formatLocalDate } from '../../web/foundation/format/date'
import { encodeLosslessWebp } from '../../web/foundation/camera/webp'

const WATER = 4

const app = clientAgainstPeer({ clock: FIXED_NOW }, ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'])
const shot = clearScreenshotsOf('utility')

function held<R>(name: string, make: () => { decode(o: never): R }): R[] {
  return heldRecords(app.peer, WATER, name, make)
}
const customers = () => held('utilityCustomers', () => new UtilityCustomer())
const readings = () => held('utilityReadings', () => new UtilityReading())
const payments = () => held('utilityCustomerPayments', () => new UtilityCustomerPayment())

/** Paths the page stored pictures under. */
const puts: string[] = []

async function openWater(viewport = { width: 1600, height: 1000 }) {
  const opened = await openSignedIn(app, '2580', DEMO_STORAGE, {
    viewport,
    prepare: (page) => page.route(UPLOADS, uploadsTo(app.peer, (method, path) => method === 'PUT' && puts.push(path))),
  })
  await opened.page.locator(`[data-testid="menu-tile"][data-business="${WATER}"]`).click()
  return opened
}
async function sidebar(page: Page, id: string) {
  await page.locator(`[data-testid="sidebar-entry"][data-id="${id}"] button`).click()
}
/** The number in a figure's text, whatever the locale's grouping. */
const figure = async (page: Page, testId: string) => Number((await page.getByTestId(testId).textContent())!.replace(/[^0-9.]/g, ''))

describe('water billing and collections against the stand-in', () => {
  it('bills a customer from a photographed meter reading and lists the invoice under Today', async () => {
    const { page, errors } = await openWater()
    await sidebar(page, 'readings')
    await page.getByTestId('utility-readings-page').waitFor()
    await shot(page, 'readings-today')
    await page.getByTestId('reading-add').click()

    const grace = customers().find((c) => c.id === 42)!
    const last = readings().filter((r) => r.cid === 42).sort((a, b) => (a.created < b.created ? 1 : -1))[0]
    await page.getByTestId('customer-select-trigger').click()
    await page.getByTestId('customer-select-search').fill('Grace Wam')
    await page.getByTestId('customer-select-option').first().click()
    await expect.poll(() => page.getByTestId('reading-prev').inputValue()).toBe(String(last.reading))
    await page.getByTestId('reading-current').fill(String(last.reading + 12))
    await expect.poll(() => page.getByTestId('reading-units').textContent()).toBe('12')
    expect(Number(await page.getByTestId('reading-amount').inputValue())).toBe(12 * grace.rate)
    expect(await page.getByTestId('reading-save').isDisabled()).toBe(true)

    await page.getByTestId('reading-take-photo').click()
    await page.waitForFunction(() => (document.querySelector('[data-testid="reading-camera"]') as HTMLVideoElement | null)?.videoWidth)
    await shot(page, 'reading-camera')
    await page.getByTestId('reading-capture').click()
    await page.getByTestId('reading-photo-preview').waitFor()
    await page.getByTestId('reading-photo-upload').click()
    await page.getByTestId('reading-photo-stored').waitFor()
    expect(puts).toHaveLength(1)
    const stored = puts[0].replace(/^\/uploads\//, '')
    expect(app.peer.uploads.files.get(stored)?.subarray(8, 12).toString()).toBe('WEBP')
    await shot(page, 'reading-editor')

    const before = readings().length
    await page.getByTestId('reading-save').click()
    await page.getByTestId('readings-table').waitFor()
    expect(readings()).toHaveLength(before + 1)
    const saved = readings().find((r) => r.photo === puts[0])!
    expect(saved).toMatchObject({ cid: 42, prev: last.reading, reading: last.reading + 12, units: 12, amount: 12 * grace.rate })
    const row = page.locator(`[data-testid="reading-row"][data-id="${saved.id}"]`)
    await row.waitFor()
    expect(await row.textContent()).toContain('Grace Wambui')
    await shot(page, 'readings-new-invoice')

    await toastFrom(page, 'Water bill sent to printer', () => row.getByTestId('reading-print').click())
    expect(errors).toEqual([])
  })

  it('assigns a paybill payment to a customer, then deletes and restores it', async () => {
    const { page, errors } = await openWater()
    await sidebar(page, 'payments')
    await page.getByTestId('utility-payments-page').waitFor()
    await page.getByTestId('time-filter-week').click()
    await expect.poll(() => page.getByTestId('tab-unassigned').textContent()).toBe(`Unassigned (${UNASSIGNED.length})`)
    await page.getByTestId('tab-unassigned').click()
    await page.getByTestId('unassigned-row').first().waitFor()
    await shot(page, 'payments-unassigned')

    const code = (await page.getByTestId('unassigned-row').first().getAttribute('data-reference'))!
    await page.getByTestId('unassigned-assign').first().click()
    await expect.poll(() => page.getByTestId('payment-reference').inputValue()).toBe(code)
    await page.getByTestId('customer-select-trigger').click()
    await page.getByTestId('customer-select-search').fill('MS-0005')
    await page.getByTestId('customer-select-option').first().click()
    await page.getByTestId('payment-after').waitFor()
    await shot(page, 'payment-editor-assign')
    await page.getByTestId('payment-save').click()
    await page.getByTestId('payments-table').waitFor()
    await expect.poll(() => page.getByTestId('tab-unassigned').textContent()).toBe(`Unassigned (${UNASSIGNED.length - 1})`)
    const paid = payments().find((p) => p.reference === code)!
    expect(paid).toMatchObject({ cid: 5, deleted: false, method: 30 })

    const row = page.locator(`[data-testid="payment-row"][data-reference="${code}"]`)
    await row.getByTestId('payment-delete').click()
    await page.getByTestId('confirm-ok').click()
    await expect.poll(() => row.getByTestId('payment-status').textContent()).toBe('Deleted')
    expect(payments().find((p) => p.id === paid.id)!.deleted).toBe(true)
    await shot(page, 'payments-deleted')
    await row.getByTestId('payment-restore').click()
    await expect.poll(() => row.getByTestId('payment-status').textContent()).toBe('Active')
    expect(payments().find((p) => p.id === paid.id)!.deleted).toBe(false)
    expect(errors).toEqual([])
  })

  it('shows the dashboard\'s cards over the last 60 days, worked out from a small set of records', async () => {
    // The stand-in's water records are swapped for a few of our own, put back afterwards.
    const now = new Date()
    const day = (back: number, time: string) => `${formatLocalDate(new Date(now.getFullYear(), now.getMonth(), now.getDate() - back))} ${time}`
    const fixture: Record<string, { id: number; encode(): unknown }[]> = {
      utilityCustomers: [
        Object.assign(new UtilityCustomer(), { id: 1, name: 'Owes 1,019.99', account: 'FX-1', balance: -1019.99, enabled: true }),
        Object.assign(new UtilityCustomer(), { id: 2, name: 'Credit 0.29', account: 'FX-2', balance: 0.29, enabled: true }),
        Object.assign(new UtilityCustomer(), { id: 3, name: 'Settled', account: 'FX-3', balance: 0.0005, enabled: false }),
        Object.assign(new UtilityCustomer(), { id: 4, name: 'Owes 0.30', account: 'FX-4', balance: -(0.1 + 0.2), enabled: true }),
      ],
      utilityCustomerPayments: [
        Object.assign(new UtilityCustomerPayment(), { id: 1, cid: 1, amount: 19.99, method: 30, reference: 'FX1', completed: day(0, '09:00:00'), created: day(0, '09:00:00') }),
        // the first day of the period, from its midnight
        Object.assign(new UtilityCustomerPayment(), { id: 2, cid: 2, amount: 0.29, method: 30, reference: 'FX2', completed: day(59, '00:00:00'), created: day(59, '00:00:00') }),
        Object.assign(new UtilityCustomerPayment(), { id: 3, cid: 1, amount: 500, method: 30, reference: 'FX3', deleted: true, completed: day(0, '10:00:00'), created: day(0, '10:00:00') }),
        Object.assign(new UtilityCustomerPayment(), { id: 4, cid: 4, amount: 1000, method: 30, reference: 'FX4', completed: day(60, '23:59:59'), created: day(60, '23:59:59') }),
        // not completed: dated by its creation
        Object.assign(new UtilityCustomerPayment(), { id: 5, cid: 2, amount: 0.1, method: 30, reference: 'FX5', created: day(0, '11:00:00') }),
      ],
      utilityReadings: [
        Object.assign(new UtilityReading(), { id: 1, cid: 1, prev: 10, reading: 11, units: 1, rate: 2.675, amount: 2.68, rdate: day(0, '00:00:00'), created: day(0, '08:00:00') }),
        Object.assign(new UtilityReading(), { id: 2, cid: 4, prev: 0, reading: 1, units: 1, rate: 0.3, amount: 0.3, rdate: day(59, '00:00:00'), created: '' }),
        Object.assign(new UtilityReading(), { id: 3, cid: 1, prev: 9, reading: 10, units: 1, rate: 19.99, amount: 19.99, rdate: day(61, '00:00:00'), created: day(61, '08:00:00') }),
      ],
    }
    const saved = new Map<string, Map<string, unknown>>()
    for (const [name, list] of Object.entries(fixture)) {
      const col = app.peer.company.collectionsOf(WATER).get(name)
      if (col?.kind !== 'records') throw new Error(`no ${name} held`)
      saved.set(name, new Map(col.records))
      col.records.clear()
      for (const r of list) col.records.set(String(r.id), r.encode() as never)
    }
    try {
      const { page, errors } = await openWater()
      await sidebar(page, 'dashboard')
      await page.getByTestId('utility-dashboard').waitFor()
      await page.getByTestId('dashboard-loading').waitFor({ state: 'detached' })
      expect(await figure(page, 'card-customers')).toBe(4)
      // 19.99 + 0.29 + 0.10: the deleted 500 and the 1,000 of 60 days ago are left out
      expect(await figure(page, 'card-collected')).toBe(20.38)
      // owed: 1,019.99 + 0.30; credit: 0.29; the 0.0005 is settled
      expect(await figure(page, 'card-debt')).toBe(1020.29)
      expect(await figure(page, 'card-credit')).toBe(0.29)
      expect(await figure(page, 'card-invoices')).toBe(2)
      await page.locator('[data-testid="utility-chart"] canvas').first().waitFor()
      await shot(page, 'dashboard')
      expect(errors).toEqual([])
    } finally {
      for (const [name, records] of saved) {
        const col = app.peer.company.collectionsOf(WATER).get(name)
        if (col?.kind !== 'records') continue
        col.records.clear()
        for (const [k, v] of records) col.records.set(k, v as never)
      }
    }
  })

  it('sends one message to the customers chosen: a failed send keeps the form for a retry, a sent one clears it', async () => {
    const { page, errors } = await openWater()
    await sidebar(page, 'sms')
    await page.getByTestId('utility-sms-center').waitFor()
    await page.getByTestId('sms-search').fill('MS-001')
    const shown = await page.getByTestId('sms-recipient').count()
    expect(shown).toBeGreaterThan(1)
    await page.getByTestId('sms-select-all').click()
    await page.getByTestId('sms-message').fill('Dear {name}, water will be off on Saturday.')
    await expect.poll(() => page.getByTestId('sms-send').textContent()).toContain(`Send Message (${shown})`)
    await shot(page, 'sms-center')
    const ids = await page.getByTestId('sms-recipient').evaluateAll((els) => els.map((e) => Number(e.getAttribute('data-id'))))

    // The service refuses the send (a chosen customer is gone from its books):
    // the message and the selection stay for a retry.
    const col = app.peer.company.collectionsOf(WATER).get('utilityCustomers')
    if (col?.kind !== 'records') throw new Error('no water customers held')
    const gone = col.records.get(String(ids[0]))!
    col.records.delete(String(ids[0]))
    await toastFrom(page, 'A chosen customer does not belong to this business.', () => page.getByTestId('sms-send').click())
    expect(await page.getByTestId('sms-message').inputValue()).toBe('Dear {name}, water will be off on Saturday.')
    expect(await page.getByTestId('sms-recipients').textContent()).toBe(`${shown} recipients selected`)
    await expect.poll(() => page.getByTestId('sms-send').isEnabled()).toBe(true)
    expect(utilityOutbox(app.peer.company).filter((m) => m.type === 'custom')).toEqual([])
    col.records.set(String(ids[0]), gone)

    await page.getByTestId('sms-send').click()
    await expect.poll(() => page.getByTestId('sms-message').inputValue()).toBe('')
    expect(await page.getByTestId('sms-recipients').textContent()).toBe('0 recipients selected')
    const box = utilityOutbox(app.peer.company).filter((m) => m.type === 'custom')
    expect(box.map((m) => m.customerId).sort((a, b) => a - b)).toEqual(ids.sort((a, b) => a - b))
    expect(box[0].text).toMatch(/^Dear .+, water will be off on Saturday\.$/)
    expect(errors).toEqual([])
  })

  it('decodes the lossless WebP written where a canvas cannot encode WebP to the very pixels', async () => {
    const { page } = await app.open(DEMO_STORAGE)
    const [width, height] = [37, 5]
    const rgba = new Uint8ClampedArray(width * height * 4)
    for (let i = 0; i < width * height; i++) rgba.set([(i * 37) % 256, (i * 91 + 7) % 256, (i * 13 + 200) % 256, 255], i * 4)
    const file = [...encodeLosslessWebp(rgba, width, height)]
    const decoded = await page.evaluate(async ({ file, width, height }) => {
      const bitmap = await createImageBitmap(new Blob([new Uint8Array(file)], { type: 'image/webp' }))
      const canvas = new OffscreenCanvas(width, height)
      const ctx = canvas.getContext('2d')!
      ctx.drawImage(bitmap, 0, 0)
      return [bitmap.width, bitmap.height, ...ctx.getImageData(0, 0, width, height).data]
    }, { file, width, height })
    expect(decoded.slice(0, 2)).toEqual([width, height])
    expect(decoded.slice(2)).toEqual([...rgba])
  })
})
