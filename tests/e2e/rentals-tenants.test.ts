// The rental business's tenants in Chromium against the stand-in: the super
// user (PIN 2580) opens Riverside Apartments from the staff menu, finds a
// tenant, edits the profile, issues and cancels a vacation notice, prints a
// former tenant's statement, and creates a tenant through a unit's create
// page. Every change shows only once the stand-in pushes it. Screenshots go
// to build/test-reports/rentals/ for people to look at.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { dismissToasts, screenshotTo, toastFrom } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { RentalTenant } from '../../web/rentals/records'

const SHOTS = join(REPO_ROOT, 'build/test-reports/rentals')
const RENTALS = 3
const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }
const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })

/** The stand-in's record of a tenant. */
function heldTenant(id: number): RentalTenant {
  const col = app.peer.company.collectionsOf(RENTALS).get('tenants')
  const o = col?.kind === 'records' ? col.records.get(String(id)) : undefined
  if (!o) throw new Error(`tenant ${id} not held`)
  return new RentalTenant().decode(o)
}

/** Signs the super user in; with `route` stored, the app comes back to it once the businesses are loaded. */
async function signIn(route?: string, viewport = { width: 1440, height: 900 }) {
  const opened = await openSignedIn(app, '2580', route ? { ...STORED, currentRoute: route } : STORED, {
    viewport,
    prepare: (page) =>
      page.addInitScript(() => {
        // What the browser's print would print, read when it is called (the print area empties after).
        const w = window as unknown as { __printed: string[]; print: () => void }
        w.__printed = []
        w.print = () => void w.__printed.push(document.querySelector('[data-testid="print-tenant-statement"]')?.textContent ?? '')
      }),
  })
  return opened
}

describe('rental tenants against the stand-in', () => {
  it('finds a tenant, edits the profile, issues and cancels a notice, and prints a former tenant\'s statement', async () => {
    const { page, errors } = await signIn()
    await page.locator(`[data-testid="menu-tile"][data-business="${RENTALS}"]`).click()
    await page.locator('[data-testid="sidebar-entry"][data-id="tenants"] button').click()
    await page.getByTestId('rental-tenants').waitFor()
    await page.getByTestId('tenant-row').first().waitFor()
    await shot(page, 'tenants')

    await page.getByTestId('tenant-search').fill('0711222')
    await expect.poll(() => page.getByTestId('tenant-row').count()).toBe(1)
    await page.getByTestId('tenant-search').fill('peter')
    await expect.poll(() => page.getByTestId('tenant-row').count()).toBe(1)
    await page.getByTestId('view-4').click()
    await page.getByTestId('tenant-profile').waitFor()
    await expect.poll(() => page.getByTestId('fact-Name').textContent()).toBe('Peter Kamau')
    await page.getByTestId('statement-row').first().waitFor()
    await shot(page, 'profile')

    // Edit: the password starts empty and an empty one keeps the tenant's.
    await page.getByTestId('edit-profile').click()
    await page.getByTestId('tenant-form').waitFor()
    expect(await page.getByTestId('t-password').inputValue()).toBe('')
    await page.getByTestId('t-occupation').fill('Senior Accountant')
    await page.getByTestId('t-firstname').fill('Petro')
    await shot(page, 'edit-profile')
    await page.getByTestId('t-submit').click()
    await expect.poll(() => heldTenant(4).occupation).toBe('Senior Accountant')
    await page.getByTestId('back-to-profile').click()
    await expect.poll(() => page.getByTestId('fact-Name').textContent()).toBe('Petro Kamau')

    // Notice: the card shows once the notice comes back by push, and goes with the cancel.
    await page.getByTestId('open-notice').click()
    await page.getByTestId('notice-date').fill('2099-01-31')
    await page.getByTestId('notice-reason').fill('Moving closer to work')
    await page.getByTestId('notice-submit').click()
    await page.getByTestId('notice-card').waitFor()
    expect(await page.getByTestId('notice-card').textContent()).toContain('Moving closer to work')
    expect(await page.getByTestId('notice-form').count()).toBe(0)
    // The toasts dismissed, so that the screenshot shows the card.
    await dismissToasts(page)
    await shot(page, 'notice')
    await page.getByTestId('notice-cancel').click()
    await page.getByTestId('notice-card').waitFor({ state: 'detached' })
    expect(heldTenant(4).ncancel).toBe(true)

    // The former tenant's statement reaches the browser's print with its figures.
    await page.getByTestId('back-to-tenants').click()
    await page.getByTestId('tenant-search').fill('Atieno')
    await page.getByTestId('tenant-status').click()
    await page.getByRole('option', { name: 'Vacated' }).click()
    await page.getByTestId('view-15').click()
    await page.getByTestId('statement-row').first().waitFor()
    expect(await page.getByTestId('statement-row').allTextContents()).toHaveLength(4)
    expect(await page.getByTestId('pf-Balance').textContent()).toContain('Ksh 22,500')
    await shot(page, 'former-tenant')
    await page.getByTestId('print-statement').click()
    const printedTexts = () => page.evaluate(() => (window as unknown as { __printed: string[] }).__printed)
    await expect.poll(async () => (await printedTexts()).length).toBe(1)
    const [printed] = await printedTexts()
    for (const text of ['TENANT STATEMENT', 'Mar 2024', 'AMOUNT DUE', 'KES 22,500']) expect(printed).toContain(text)
    expect(errors).toEqual([])
    await page.close()
  })

  it('creates a tenant through a unit\'s create page, and the form stays bound to that unit', async () => {
    const { page, errors } = await signIn(`/rental/${RENTALS}/premises/building/1/unit/11/tenant/create`)
    await page.getByTestId('tenant-create-page').waitFor()
    await page.getByTestId('t-submit').click()
    expect(await page.getByTestId('tenant-form').textContent()).toContain('Phone number is required')
    const fill = async (values: Record<string, string>) => {
      for (const [k, v] of Object.entries(values)) await page.getByTestId(`t-${k}`).fill(v)
    }
    await page.getByTestId('t-reset').click()
    await fill({ username: '0722333444', password: 'karibu-2026', firstname: 'Wanjiku', lastname: 'Mwangi', kid: '34567890', occupation: 'Chef', nok: 'Paul Mwangi', noc: '0711999888' })
    await page.getByTestId('t-rdate').click()
    await page.getByRole('option', { name: 'Day 5', exact: true }).click()
    await shot(page, 'create-tenant')
    await page.getByTestId('t-submit').click()
    const created = () => {
      const col = app.peer.company.collectionsOf(RENTALS).get('tenants')
      return col?.kind === 'records' ? [...col.records.values()].map((o) => new RentalTenant().decode(o)).find((t) => t.firstname === 'Wanjiku') : undefined
    }
    await expect.poll(() => created()?.hid).toBe(11)
    // The renewed form is still the unit's: a second tenant there is refused by the stand-in, as the unit is taken.
    await expect.poll(() => page.getByTestId('t-firstname').inputValue()).toBe('')
    await fill({ username: '0722333555', password: 'karibu-2026', firstname: 'Second', lastname: 'Tenant', kid: '34567891', occupation: 'Chef', nok: 'Paul', noc: '0711999888' })
    await page.getByTestId('t-rdate').click()
    await page.getByRole('option', { name: 'Day 5', exact: true }).click()
    await toastFrom(page, 'That unit already has a tenant.', () => page.getByTestId('t-submit').click())
    expect(await page.getByTestId('t-firstname').inputValue()).toBe('Second')
    expect(errors).toEqual([])
    await page.close()
  })

  it('shows tenants as cards on a phone', async () => {
    const { page, errors } = await signIn(`/rental/${RENTALS}/tenants`, { width: 390, height: 844 })
    await page.getByTestId('tenant-card').first().waitFor()
    expect(await page.getByTestId('tenants-table').isVisible()).toBe(false)
    await shot(page, 'tenants-phone')
    expect(errors).toEqual([])
    await page.close()
  })
})
