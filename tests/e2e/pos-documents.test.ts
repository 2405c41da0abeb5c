// The point of sale's print templates in Chromium with the app's styles and
// the shell's policy, each on its paper's width with sample data of the demo
// shop. The screenshots are kept under build/test-reports/pos/ for people to
// look at; nothing here compares pixels.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import { build } from 'vite'
import type { Page } from 'playwright-core'
import { launchChromium, type Chromium } from './support/chromium'
import { REPO_ROOT, startStaticServer, type StaticServer } from './support/static-server'
import { expectSampleLayout, expectSampleTotal, itemLayouts } from './support/receipt-lines'
import { screenshotTo } from './support/pages'

const CONFIG = join(REPO_ROOT, 'web/dev/vite.posPrint.config.ts')
const BUILD_DIR = join(REPO_ROOT, 'build/dev-pos-print')
const SHOTS = join(REPO_ROOT, 'build/test-reports/pos')

let server: StaticServer
let chromium: Chromium
let page: Page
const problems: string[] = []

beforeAll(async () => {
  await build({ configFile: CONFIG, logLevel: 'warn' })
  await mkdir(SHOTS, { recursive: true })
  server = await startStaticServer({ root: BUILD_DIR })
  chromium = await launchChromium()
  page = await chromium.newPage({ viewport: { width: 1300, height: 900 } })
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`)
  })
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`))
  await page.goto(`${server.origin}/dev/pos-print.html`)
  await page.waitForSelector('[data-testid="doc-receipt"]')
})

afterAll(async () => {
  await chromium?.close()
  await server?.close()
})

const textOf = (testId: string) => page.locator(`[data-testid="${testId}"]`).evaluate((e) => (e as HTMLElement).innerText.replace(/\s+/g, ' ').trim())

describe('point-of-sale documents', () => {
  it.each([
    { id: 'doc-invoice', texts: ['Duka Kuu Supermarket', 'INVOICE', 'Invoice No: INV-42', 'BILL TO:', 'Subtotal: KES 6,480.00', 'Tax (16%): KES 0.00', 'Discount: KES 180.00', 'TOTAL: KES 6,300.00', 'Till Number: 5123456', 'Authorized Signature'] },
    { id: 'doc-statement-detailed', texts: ['DETAILED STATEMENT', 'SALE', 'Paid: M-Pesa: 1,000.00', 'Outstanding 1,300.50', 'AMOUNT DUE', 'KES 1,001', 'Closing Balance: 1,000.50 DR'] },
    { id: 'doc-statement-customer', texts: ['CUSTOMER STATEMENT', 'Total Purchases: 2,500.50', 'Notes: Deliveries on Tuesdays and Fridays.'] },
    { id: 'doc-stocksheet', texts: ['STOCKSHEET', 'Session: 30', '1 9 Fresh Milk 500ml 65.00 40 0', '2 7 Sugar 1kg 180.00 12.5 2'] },
    { id: 'doc-delivery', texts: ['DELIVERY NOTE', 'Supplier: Highland Dairy Co-op', 'Delivery #: 12 | Session: #30', 'TOTALS', '3,480.00', 'Received By: _______________________'] },
    { id: 'doc-receipt', texts: ['Tel : 0722 000 111', 'TOTAL: KES 400', 'Till No :', '5123456', 'Served by : Akinyi'], absent: ['REPRINTED'] },
    { id: 'doc-receipt-lines', texts: ['✓ Sugar 1kg', '(250000 × 999999.99)', 'KES 249999997500', 'TOTAL: KES 250000023496'] },
  ])('$id renders with its texts', async ({ id, texts, absent }) => {
    const shown = await textOf(id)
    for (const t of texts) expect(shown).toContain(t)
    for (const t of absent ?? []) expect(shown).not.toContain(t)
    await screenshotTo(page.locator(`[data-testid="${id}"]`), { path: join(SHOTS, `${id}.png`) })
    expect(problems).toEqual([])
  })

  it('the invoice keeps its rows in the paper width, the total under the amount column', async () => {
    const box = await page.locator('[data-testid="doc-invoice"]').boundingBox()
    const totals = await page.locator('[data-testid="invoice-totals"]').boundingBox()
    expect(box && totals && totals.x + totals.width <= box.x + box.width).toBe(true)
  })

  it('the receipt keeps each line\'s quantity × price and amounts whole, a long name on lines of its own', async () => {
    const receipt = '[data-testid="doc-receipt-lines"]'
    const rows = `${receipt} [data-testid="receipt-line"], ${receipt} [data-testid="receipt-update"]`
    expectSampleLayout(await itemLayouts(page, rows, { label: '[data-part="label"]', figures: '[data-part="figures"]', value: '[data-part="value"]' }))
    expectSampleTotal(await itemLayouts(page, `${receipt} [data-testid="receipt-total"]`, { label: ':scope > :first-child', value: ':scope > :last-child' }))
  })
})
