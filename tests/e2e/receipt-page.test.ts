// The receipt page in Chromium, served under the policy the shell gives it:
// its one inline script allowed by hash, its style by the nonce that replaces
// the placeholder. Each payment mode is filled as a sale's copy would be; the
// screenshots are kept under build/test-reports/pos/ for people to look at.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { createHash } from 'node:crypto'
import { mkdir, readFile } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { launchChromium, type Chromium } from './support/chromium'
import { REPO_ROOT, WEB_BUILD_DIR, schemePolicy, startStaticServer, type StaticServer } from './support/static-server'
import { expectSampleLayout, expectSampleTotal, itemLayouts } from './support/receipt-lines'
import { RECEIPT_LINE_SAMPLE } from '../../web/dev/receiptLineSample'
import { screenshotTo } from './support/pages'

const SHOTS = join(REPO_ROOT, 'build/test-reports/pos')
const STYLE_NONCE = '__TILLRO_STYLE_NONCE__'

/** The exact text of every inline script, in document order (as the build's table hashes them). */
function inlineScripts(html: string): string[] {
  const out: string[] = []
  for (const m of html.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi)) if (!/\bsrc\s*=/i.test(m[1])) out.push(m[2])
  return out
}

/** Adds sources to one directive of a policy, as the shell does. */
function extendPolicy(policy: string, directive: string, sources: string[]): string {
  return policy
    .split(';')
    .map((part) => (part.trim().split(' ')[0] === directive ? `${part} ${sources.join(' ')}` : part))
    .join(';')
}

let server: StaticServer
let chromium: Chromium
let scriptCount = 0

beforeAll(async () => {
  const html = await readFile(join(WEB_BUILD_DIR, 'receipt.html'), 'utf8')
  const scripts = inlineScripts(html)
  scriptCount = scripts.length
  const hashes = scripts.map((s) => `'sha256-${createHash('sha256').update(s, 'utf8').digest('base64')}'`)
  // With a hash or nonce present, the base policy's 'unsafe-inline' no longer counts: only these run.
  const policy = extendPolicy(extendPolicy(schemePolicy(), 'script-src', hashes), 'style-src', [`'nonce-${STYLE_NONCE}'`])
  server = await startStaticServer({ policy })
  chromium = await launchChromium()
  await mkdir(SHOTS, { recursive: true })
})

afterAll(async () => {
  await chromium?.close()
  await server?.close()
})

interface Opened {
  page: Page
  problems: string[]
}

async function openReceipt(): Promise<Opened> {
  const page = await chromium.newPage({ viewport: { width: 360, height: 900 } })
  const problems: string[] = []
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') problems.push(`${m.type()}: ${m.text()}`)
  })
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`))
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (e) => console.error(`policy: ${e.violatedDirective} ${e.blockedURI}`))
  })
  await page.goto(`${server.origin}/receipt.html`)
  return { page, problems }
}

const fill = (page: Page, data: Record<string, unknown>) =>
  page.evaluate((d) => (window as unknown as { setReceiptData(x: unknown): unknown }).setReceiptData(d), data)

const visibleText = (page: Page, selector: string) =>
  page.locator(selector).evaluate((e) => ((e as HTMLElement).hidden ? null : (e as HTMLElement).innerText.replace(/\s+/g, ' ').trim()))

const SALE = {
  businessName: 'Duka Kuu Supermarket',
  businessAddress: 'Moi Avenue, Nairobi',
  businessPhone: '0722 000 111',
  receiptNumber: '10234',
  date: '15/01/2026',
  time: '02:07 PM',
  name: 'Jane Wanjiru',
  address: 'Table 4',
  products: [
    { name: 'Fresh Milk 500ml', quantity: 2, unitPrice: 65, totalPrice: 130 },
    { name: 'Sugar 1kg', quantity: 1.5, unitPrice: 180, totalPrice: 0 },
    { name: 'Bread 400g', quantity: 1, unitPrice: 60, totalPrice: 60 },
  ],
  total: 460,
  cashier: 'Amina',
  mpesaAccount: '0712 345 678',
  mpesaPaybill: '247247',
}

const SECTIONS = ['#pay-send-money', '#pay-paybill', '#pay-till', '#pay-pochi']

describe('receipt page', () => {
  it('has one inline script and a style nonce placeholder, and defines setReceiptData under the shell policy', async () => {
    expect(scriptCount).toBe(1)
    const { page, problems } = await openReceipt()
    expect(await page.title()).toBe('Restaurant Receipt')
    expect(await page.evaluate(() => typeof (window as unknown as { setReceiptData?: unknown }).setReceiptData)).toBe('function')
    // the nonced style applies: the page is 80 mm wide
    expect(await page.evaluate(() => parseFloat(getComputedStyle(document.body).width))).toBeCloseTo((80 * 96) / 25.4, 1)
    expect(problems).toEqual([])
  })

  it.each([
    { how: 'send money', mode: 0, shown: '#pay-send-money', text: 'Send Money : 0712 345 678', shot: 'receipt-send-money' },
    { how: 'paybill', mode: 1, shown: '#pay-paybill', text: 'Paybill : 247247 Acc : 0712 345 678', shot: 'receipt-paybill' },
    { how: 'till', mode: 2, shown: '#pay-till', text: 'Till No : 0712 345 678', shot: 'receipt-till' },
    { how: 'Pochi', mode: 3, shown: '#pay-pochi', text: 'Pochi La Bishara : 0712 345 678', shot: 'receipt-pochi' },
    { how: 'no M-Pesa instruction', mode: undefined, shown: null, text: '', shot: 'receipt-no-instruction' },
  ])('a sale with $how shows that payment section only', async ({ mode, shown, text, shot }) => {
    const { page, problems } = await openReceipt()
    expect(await fill(page, { ...SALE, paymentMode: mode })).toBe(true)
    for (const s of SECTIONS) expect(await visibleText(page, s)).toBe(s === shown ? text : null)
    expect(await visibleText(page, '#business-name')).toBe('Duka Kuu Supermarket')
    expect(await visibleText(page, '#customer-name')).toBe('Jane Wanjiru')
    expect(await visibleText(page, '#customer-table')).toBe('Table 4')
    expect(await page.locator('#product-rows .item').allTextContents()).toEqual([
      '✓ Fresh Milk 500ml (2 × 65)KES 130',
      '✓ Sugar 1kg (1.5 × 180)KES 270',
      '✓ Bread 400g (1 × 60)KES 60',
    ])
    expect(await visibleText(page, '#total-section')).toBe('TOTAL: KES 460')
    expect(await visibleText(page, '#customer-footer')).toBe('Thank You! Visit us again ★★★★★')
    expect(await visibleText(page, '#reprint-footer')).toBeNull()
    expect(await visibleText(page, '.served-by')).toBe('Served by : Amina')
    await screenshotTo(page, { path: join(SHOTS, `${shot}.png`), fullPage: true })
    expect(problems).toEqual([])
  })

  it('a sale with a discount and tax shows both between the lines and the total; a kitchen copy shows neither', async () => {
    const { page, problems } = await openReceipt()
    await fill(page, { ...SALE, discount: 20, tax: 16, total: 456 })
    expect(await visibleText(page, '#discount-row')).toBe('Discount: KES -20')
    expect(await visibleText(page, '#tax-row')).toBe('Tax: KES 16')
    expect(await visibleText(page, '#total-section')).toBe('TOTAL: KES 456')
    await screenshotTo(page, { path: join(SHOTS, 'receipt-discount-tax.png'), fullPage: true })
    await fill(page, { ...SALE, discount: 20, tax: 0, total: 440 })
    expect([await visibleText(page, '#discount-row'), await visibleText(page, '#tax-row')]).toEqual(['Discount: KES -20', null])
    await fill(page, { ...SALE, discount: 20, tax: 16, showPrices: false })
    expect(await visibleText(page, '#charges')).toBeNull()
    await fill(page, SALE)
    expect(await visibleText(page, '#charges')).toBeNull()
    expect(problems).toEqual([])
  })

  it('a kitchen reprint shows quantities only, no total, no payment, and "REPRINTED"', async () => {
    const { page } = await openReceipt()
    await fill(page, {
      ...SALE,
      showPrices: false,
      isReprint: true,
      paymentMode: 2,
      adjustmentLines: [
        { type: '+', name: 'Soda 500ml', quantity: 2, unitPrice: 50, totalPrice: 100 },
        { type: '-', name: 'Bread 400g', quantity: 1, unitPrice: 60, totalPrice: 60 },
      ],
    })
    expect(await page.locator('#product-rows .item').allTextContents()).toEqual([
      '✓ Fresh Milk 500ml× 2',
      '✓ Sugar 1kg× 1.5',
      '✓ Bread 400g× 1',
    ])
    expect(await page.locator('#update-rows .item').allTextContents()).toEqual(['+ ADDED Soda 500ml× 2', '- RETURNED Bread 400g× 1'])
    expect(await visibleText(page, '#updates')).not.toBeNull()
    expect(await visibleText(page, '#total-section')).toBeNull()
    for (const s of SECTIONS) expect(await visibleText(page, s)).toBeNull()
    expect(await visibleText(page, '#customer-footer')).toBeNull()
    expect(await visibleText(page, '#reprint-footer')).toBe('REPRINTED')
    await screenshotTo(page, { path: join(SHOTS, 'receipt-kitchen-reprint.png'), fullPage: true })
  })

  it('a kitchen copy that is not a reprint has neither footer', async () => {
    const { page } = await openReceipt()
    await fill(page, { ...SALE, showPrices: false })
    expect(await visibleText(page, '#customer-footer')).toBeNull()
    expect(await visibleText(page, '#reprint-footer')).toBeNull()
    expect(await visibleText(page, '#updates')).toBeNull()
  })

  it('defaults: walk-in customer, N/A, today\'s date; a total of 0 shows as given, a missing one as the sum', async () => {
    const { page } = await openReceipt()
    await fill(page, { products: [{ name: 'Tea', quantity: 3, unitPrice: 19.99 }], total: 0 })
    expect(await visibleText(page, '#customer-name')).toBe('Walk-in Customer')
    expect(await visibleText(page, '#customer-table')).toBe('N/A')
    expect(await visibleText(page, '#receipt-number')).toBe('N/A')
    expect(await visibleText(page, '#receipt-date')).toMatch(/^\d{2}\/\d{2}\/\d{4}$/)
    expect(await visibleText(page, '#receipt-time')).toMatch(/^\d{2}:\d{2} (AM|PM)$/)
    expect(await visibleText(page, '#total-section')).toBe('TOTAL: KES 0')
    // the placeholders stay where the copy has no value
    expect(await visibleText(page, '#business-name')).toBe('Your Business')
    await fill(page, { products: [{ name: 'Tea', quantity: 3, unitPrice: 19.99 }] })
    expect(await page.locator('#product-rows .item').allTextContents()).toEqual(['✓ Tea (3 × 19.99)KES 59.97'])
    expect(await visibleText(page, '#total-section')).toBe('TOTAL: KES 59.97')
  })

  it('prints markup in names literally', async () => {
    const { page, problems } = await openReceipt()
    await fill(page, { ...SALE, name: '<img src=x onerror=alert(1)>', products: [{ name: '<b>Soda</b> & <i>', quantity: 1, unitPrice: 50 }] })
    expect(await page.locator('#product-rows .item').allTextContents()).toEqual(['✓ <b>Soda</b> & <i> (1 × 50)KES 50'])
    expect(await page.locator('#product-rows b, #product-rows i, img').count()).toBe(0)
    expect(await visibleText(page, '#customer-name')).toBe('<img src=x onerror=alert(1)>')
    expect(problems).toEqual([])
  })
})

describe('receipt page item lines', () => {
  it('a name that does not fit takes its own lines; the quantity × price and the amounts each stay whole', async () => {
    const { page, problems } = await openReceipt()
    await fill(page, { ...RECEIPT_LINE_SAMPLE })
    expectSampleLayout(await itemLayouts(page, '.item', { label: '.item-name', figures: '.item-qty', value: '.item-price' }))
    expectSampleTotal(await itemLayouts(page, '#total-section', { label: ':scope > :first-child', value: '#total-amount' }))
    expect(problems).toEqual([])
  })
})
