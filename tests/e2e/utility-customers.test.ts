// The water utility's customers in Chromium against the stand-in (company
// 4500, business 4, Maji Safi Water): the super user (PIN 2580) opens
// Customers from the staff menu, filters those with debt, sends them the
// billing SMS, adds a customer, and reads one customer's statement and meter
// photo. Screenshots are kept under build/test-reports/utility/ for people
// to look at; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { screenshotTo, watchToast } from './support/pages'
import { utilityOutbox } from '../../peer/areas/utility/index'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { UtilityCustomer } from '../../web/utility/records'

const SHOTS = join(REPO_ROOT, 'build/test-reports/utility')
const WATER = 4

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }

async function shot(page: Page, name: string) {
  await screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })
}

/** The customers the stand-in holds, as the client reads them. */
function heldCustomers(): UtilityCustomer[] {
  const col = app.peer.company.collectionsOf(WATER).get('utilityCustomers')
  return col?.kind === 'records' ? [...col.records.values()].map((o) => new UtilityCustomer().decode(o)) : []
}

/**
 * The client is served from the service's own host in production, so stored
 * photo paths load from the page's origin; here the static server stands in
 * for that host, and its /uploads/ answers come from the stand-in's store.
 */
async function servePhotos(page: Page) {
  await page.route('**/uploads/**', async (route) => {
    const m = /\/uploads\/(\d+\/[^/?]+)$/.exec(new URL(route.request().url()).pathname)
    const file = m ? app.peer.uploads.files.get(m[1]) : undefined
    if (file) await route.fulfill({ status: 200, contentType: 'image/webp', body: file })
    else await route.fulfill({ status: 404, body: '' })
  })
}

async function openCustomers(viewport: { width: number; height: number }) {
  const opened = await openSignedIn(app, '2580', STORED, { viewport, prepare: servePhotos })
  const { page } = opened
  await page.locator(`[data-testid="menu-tile"][data-business="${WATER}"]`).click()
  await page.locator('[data-testid="sidebar-entry"][data-id="customers"] button').click()
  await page.getByTestId('utility-customer-list').waitFor()
  return opened
}

describe('water utility customers against the stand-in', () => {
  it('lists customers, filters those with debt and sends them the billing SMS, exactly those', async () => {
    // Laid over the seed: balances at the bound of −0.001 and past it, a debt carried over, and a credit.
    const seeded = heldCustomers()
    const edge = (id: number, balance: number, debt: number) => Object.assign(new UtilityCustomer(), { id, name: `Edge ${id}`, account: `ED-${id}`, phone: `+25470000${id}`, balance, debt, enabled: true })
    const edges = [edge(9001, -0.29, 0), edge(9002, -0.001, 0), edge(9003, -0.002, 0), edge(9004, 0, 19.99), edge(9005, 0.29, 0), edge(9006, -0.0005, 0.001)]
    const col = app.peer.company.collectionsOf(WATER).get('utilityCustomers')
    if (col?.kind !== 'records') throw new Error('no water customers held')
    for (const c of edges) col.records.set(String(c.id), c.encode())
    const { page, errors } = await openCustomers({ width: 1600, height: 1000 })
    await page.getByTestId('customer-row').first().waitFor()
    const total = heldCustomers().length
    expect(await page.getByTestId('billing-sms').textContent()).toContain(`Send Billing SMS (${total})`)
    expect(await page.getByTestId('customer-pager').textContent()).toContain(`Showing 1 to 20 of ${total} customers`)
    await shot(page, 'customers-list')

    await page.getByTestId('filter-withDebt').click()
    // Owing more than 0.001, or carrying a debt of more than 0.001: 9001, 9003 and 9004 of ours.
    const owing = [...seeded.filter((c) => c.balance < -0.001 || c.debt > 0.001), ...edges.filter((c) => [9001, 9003, 9004].includes(c.id))]
    expect(owing.length).toBeGreaterThan(3)
    await expect.poll(() => page.getByTestId('billing-sms').textContent()).toContain(`Send Billing SMS (${owing.length})`)
    expect(await page.getByTestId('customer-row').count()).toBe(Math.min(20, owing.length))
    await shot(page, 'customers-with-debt')

    const queued = await watchToast(page, 'Billing SMS queued successfully!')
    await page.getByTestId('billing-sms').click()
    await expect.poll(() => page.getByTestId('billing-sms').textContent()).toContain('Sending...')
    expect(await page.getByTestId('billing-sms').isDisabled()).toBe(true)
    await expect.poll(() => utilityOutbox(app.peer.company).length).toBe(owing.length)
    const box = utilityOutbox(app.peer.company)
    expect(box.every((m) => m.type === 'billing' && m.businessId === WATER)).toBe(true)
    expect(box.map((m) => m.customerId).sort((a, b) => a - b)).toEqual(owing.map((c) => c.id).sort((a, b) => a - b))
    await queued.shown()
    // the button comes back by itself
    await expect.poll(() => page.getByTestId('billing-sms').textContent(), { timeout: 15_000 }).toContain(`Send Billing SMS (${owing.length})`)
    expect(errors).toEqual([])
    await page.close()
    for (const c of edges) col.records.delete(String(c.id))
  })

  it('adds a customer that arrives by sync, and reads a customer\'s statement and meter photo', async () => {
    const { page, errors } = await openCustomers({ width: 1600, height: 1000 })
    await page.getByTestId('customer-add').click()
    await page.getByTestId('utility-customer-editor').waitFor()
    await page.getByTestId('field-account').fill('MS-0500')
    await page.getByTestId('field-name').fill('Wairimu Kinyanjui')
    await page.getByTestId('field-address').fill('Plot 7, Milimani Estate, off Namanga Road')
    await page.getByTestId('field-phone').fill('+254733456789')
    await page.getByTestId('field-debt').fill('800')
    await page.getByTestId('field-rate').fill('135')
    await page.getByTestId('field-enabled').click()
    await shot(page, 'customer-new')
    await page.getByTestId('customer-save').click()
    await page.getByTestId('utility-customer-list').waitFor()
    await page.getByTestId('customer-search').fill('wairimu')
    const row = page.getByTestId('customer-row').filter({ hasText: 'Wairimu Kinyanjui' })
    await row.waitFor()
    // the service's balance: the opening debt owed, shown in red without a sign
    expect(await row.getByTestId('customer-balance').textContent()).toBe('KSh 800.00')
    expect(heldCustomers().find((c) => c.account === 'MS-0500')).toMatchObject({ name: 'Wairimu Kinyanjui', balance: -800, enabled: true })

    // customer 6 brings an opening debt from the old system
    const six = heldCustomers().find((c) => c.id === 6)!
    await page.getByTestId('customer-search').fill(six.account)
    await page.getByTestId('customer-row').filter({ hasText: six.name }).getByTestId('customer-view').click()
    await page.getByTestId('utility-customer-detail').waitFor()
    expect(await page.getByTestId('detail-name').textContent()).toBe(six.name)
    await page.getByTestId('invoice-table').waitFor()
    await shot(page, 'customer-invoices')

    await page.getByTestId('invoice-photo').first().click()
    await page.getByTestId('photo-viewer').waitFor()
    expect(await page.getByTestId('photo-viewer-image').getAttribute('src')).toMatch(/^\/uploads\/4\/reading-\d+-[0-9a-f]{32}\.webp$/)
    await expect.poll(() => page.getByTestId('photo-viewer-image').evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBeGreaterThan(0)
    await shot(page, 'customer-photo')
    await page.getByTestId('photo-viewer').click({ position: { x: 5, y: 5 } })
    await page.getByTestId('photo-viewer').waitFor({ state: 'detached' })

    await page.getByTestId('tab-statement').click()
    await page.getByTestId('statement-table').waitFor()
    const rows = page.getByTestId('statement-row')
    expect(await rows.first().textContent()).toContain('Opening Balance (Previous System)')
    expect((await rows.first().locator('td').first().textContent())?.trim()).toBe('-')
    // the running balance ends where the service's balance stands
    const last = (await page.getByTestId('statement-running').last().textContent())!.replace(/[^\d.]/g, '')
    expect(Number(last)).toBeCloseTo(Math.abs(six.balance), 2)
    expect(await page.getByTestId('statement-closing').textContent()).toBe(`KSh ${Math.abs(six.balance).toLocaleString('en-KE', { minimumFractionDigits: 2 })}`)
    await shot(page, 'customer-statement')

    await page.getByTestId('detail-back').click()
    await page.getByTestId('utility-customer-list').waitFor()
    expect(errors).toEqual([])
    await page.close()
  })

  it('shows customers as cards on a phone', async () => {
    const { page, errors } = await openCustomers({ width: 390, height: 844 })
    await page.getByTestId('customer-card').first().waitFor()
    await shot(page, 'customers-phone')
    expect(errors).toEqual([])
    await page.close()
  })
})
