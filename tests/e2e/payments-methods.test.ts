// Payment methods and paybills in Chromium against the stand-in (company
// 4500): the super user (PIN 2580) opens Payments → Payment methods, adds a
// till linked to a phone with its PIN typed and sees the card come back from
// the service with the PIN nowhere on the page, edits it without touching
// the PIN (which the service keeps), then opens the apartments' Paybills and
// retries a failed payment, whose row changes when the service pushes it.
// Screenshots are kept under build/test-reports/payments/; nothing compares
// pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { openMethodSecret } from '../../peer/areas/payments/methodSecrets'
import { dismissToasts, screenshotTo, toastFrom, watchToast } from './support/pages'

const SHOTS = join(REPO_ROOT, 'build/test-reports/payments')
const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }
const PIN = '9051'

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

async function shot(page: Page, name: string, fullPage = false) {
  if (fullPage) await page.evaluate(() => window.scrollTo(0, 0))
  await screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage })
}

async function signIn(viewport = { width: 1500, height: 950 }) {
  const opened = await openSignedIn(app, '2580', STORED, { viewport })
  return opened
}


async function choose(page: Page, trigger: string, option: string) {
  await page.getByTestId(trigger).click()
  await page.getByRole('option', { name: option, exact: true }).click()
}

describe('payment methods and paybills against the stand-in', () => {
  it('adds a till linked to a phone with its PIN, sees it come back without the PIN, and edits it keeping the PIN', async () => {
    const { page, errors } = await signIn()
    await page.locator('[data-testid="menu-tile"][data-business="1"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="methods"] button').click()
    await page.getByTestId('methods-page').waitFor()
    const names = await page.getByTestId('method-name').allInnerTexts()
    expect(names.length).toBeGreaterThan(5)
    expect(names).toEqual([...names].sort((a, b) => a.localeCompare(b)))
    await shot(page, 'methods', true)

    await page.getByTestId('add-method').click()
    await page.getByTestId('method-editor').waitFor()
    // Cash first: no phone, SIM or accounts to fill.
    expect(await page.getByTestId('method-device').count()).toBe(0)
    await page.getByTestId('method-name-input').fill('Till A')
    await choose(page, 'method-category', 'Mpesa Till')
    await choose(page, 'method-device', 'Duka Kuu till phone (ID 1)')
    await page.getByTestId('method-sim-input').fill('1')
    await page.getByTestId('method-account1').fill('TILL A')
    await page.getByTestId('method-account3').fill('5550123')
    await page.getByTestId('method-account4').fill(PIN)
    expect(await page.getByTestId('method-account4').getAttribute('type')).toBe('password')
    await shot(page, 'method-editor')
    const ready = await watchToast(page, '\u201cTill A\u201d is ready to use.')
    await page.getByTestId('method-save').click()

    const card = page.getByTestId('method-card').filter({ has: page.getByTestId('method-name').getByText('Till A', { exact: true }) })
    await card.waitFor()
    await ready.shown()
    expect(await page.getByTestId('method-editor').count()).toBe(0)
    expect(await card.innerText()).toMatch(/Mpesa Till[\s\S]*Money in[\s\S]*Duka Kuu till phone[\s\S]*SIM 1[\s\S]*Account 1\s+TILL A[\s\S]*Account 3\s+5550123/)
    expect(await page.content()).not.toContain(PIN)
    const id = Number(await card.getAttribute('data-method-id'))
    expect(openMethodSecret(app.peer.company.businesses.get(1)!, id, 'account4')).toBe(PIN)
    await dismissToasts(page)
    await shot(page, 'method-added', true)

    // Editing: the PIN field starts empty and blank keeps what the service holds.
    await card.getByTestId('edit-method').click()
    await page.getByTestId('method-editor').waitFor()
    expect(await page.getByTestId('method-account4').inputValue()).toBe('')
    expect(await page.getByTestId('method-account4').getAttribute('placeholder')).toBe('Leave blank to keep current')
    expect(await page.getByTestId('method-account3').inputValue()).toBe('5550123')
    await page.getByTestId('method-description').fill('Front counter till')
    await shot(page, 'method-edit')
    await toastFrom(page, 'Payment method updated', () => page.getByTestId('method-save').click())
    await page.getByTestId('method-editor').waitFor({ state: 'detached' })
    await card.getByTestId('method-description-text').filter({ hasText: 'Front counter till' }).waitFor()
    expect(openMethodSecret(app.peer.company.businesses.get(1)!, id, 'account4')).toBe(PIN)
    expect(await page.content()).not.toContain(PIN)
    expect(errors).toEqual([])
    await page.close()
  })

  it("opens the apartments' paybill and retries a failed payment", async () => {
    const { page, errors } = await signIn()
    await page.locator('[data-testid="menu-tile"][data-business="3"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="paybills"] button').click()
    // With one paybill the chooser goes straight to it (also once its accounts arrive); with more, pick it.
    const view = page.getByTestId('paybill-view')
    await expect
      .poll(async () => {
        if ((await view.count()) > 0) return true
        const card = page.getByTestId('manager-provider').filter({ hasText: 'Riverside Paybill' })
        if ((await card.count()) > 0) await card.click({ timeout: 2000 }).catch(() => {})
        return (await view.count()) > 0
      }, { timeout: 30_000 })
      .toBe(true)
    expect(await page.getByTestId('paybill-heading').innerText()).toBe('Riverside Paybill - Manage credits')
    await page.getByTestId('transactions-loading').waitFor({ state: 'detached' })
    await page.getByTestId('paybill-row').first().waitFor()
    await shot(page, 'paybill', true)

    await page.getByTestId('transactions-search').fill('zawadi')
    const row = page.getByTestId('paybill-row').filter({ hasText: 'ZAWADI CHERONO' })
    await expect.poll(() => page.getByTestId('paybill-row').count()).toBe(1)
    expect(await row.getByTestId('row-status').innerText()).toBe('failed')
    expect(await row.getByTestId('cancel-row').count()).toBe(0)
    await toastFrom(page, 'Transaction started retry succesfully!', () => row.getByTestId('retry-row').click())
    await expect.poll(() => row.getByTestId('row-status').innerText()).toBe('processing')
    expect(await row.getByTestId('retry-row').count()).toBe(0)
    expect(await row.getByTestId('cancel-row').isEnabled()).toBe(true)
    await dismissToasts(page)
    await shot(page, 'paybill-retried')

    await page.getByTestId('tab-pending').click()
    await page.getByTestId('pending-panel').waitFor()
    await shot(page, 'paybill-pending')
    expect(errors).toEqual([])
    await page.close()
  })

  it("on a phone the supermarket's bank payments are cards that name the bank", async () => {
    const { page, errors } = await signIn({ width: 390, height: 844 })
    await page.locator('[data-testid="menu-tile"][data-business="2"]').click()
    const group = page.locator('[data-testid="sidebar-entry"][data-id="payments"] button').first()
    await group.waitFor({ state: 'attached' })
    if (!(await group.isVisible())) await page.getByTestId('toggle-sidebar').click()
    await group.click()
    await page.locator('[data-testid="sidebar-child"][data-id="payments/paybills"] button').click()
    await page.getByTestId('manager-provider').filter({ hasText: 'Duka Kuu Bank Account' }).click()
    await page.getByTestId('paybill-view').waitFor()
    const family = page.getByTestId('paybill-card').filter({ hasText: 'KAMAU HARDWARE' })
    await family.waitFor()
    expect((await family.innerText()).replace(/\s+/g, ' ')).toMatch(/Family Cheque .*Phone\/Account: CHQ 000431/)
    await shot(page, 'paybill-bank-phone', true)
    expect(errors).toEqual([])
    await page.close()
  })
})
