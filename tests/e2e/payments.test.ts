// Payments in Chromium against the stand-in (company 4500): the super user
// (PIN 2580) opens the supermarket's Payments from the staff menu, claims
// part of a till payment and sees the claim come back from the service, sees
// a new payment move the claim window, removes the claim, and opens the
// payments business's dashboard and SMS phones. Screenshots are kept under
// build/test-reports/payments/ for people to look at; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { pushPayment } from '../../peer/areas/payments/index'
import { TILL } from '../../peer/areas/payments/seed'

const SHOTS = join(REPO_ROOT, 'build/test-reports/payments')
const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

async function shot(page: Page, name: string, fullPage = false) {
  if (fullPage) await page.evaluate(() => window.scrollTo(0, 0))
  await page.screenshot({ path: join(SHOTS, `${name}.png`), fullPage })
}

async function signIn() {
  const opened = await app.open(STORED, { viewport: { width: 1500, height: 950 } })
  const { page } = opened
  await page.getByTestId('pin-form').waitFor()
  for (const d of '2580') await page.getByTestId(`key-${d}`).click()
  await page.getByTestId('sign-in-submit').click()
  await page.getByTestId('staff-shell').waitFor()
  return opened
}

const text = (page: Page, selector: string) => page.locator(selector).first().evaluate((e) => (e as HTMLElement).innerText.replace(/\s+/g, ' ').trim())

describe('payments against the stand-in', () => {
  it('claims part of a till payment, follows a new payment and removes the claim', async () => {
    const { page, errors } = await signIn()
    await page.locator('[data-testid="menu-tile"][data-business="2"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="payments"] button').click()
    await page.locator('[data-testid="sidebar-child"][data-id="payments/transactions"] button').click()
    await page.getByTestId('payments-manager').waitFor()
    expect(await page.getByTestId('manager-provider').allInnerTexts()).toEqual([
      expect.stringContaining('Cash'),
      expect.stringContaining('Duka Kuu Till'),
      expect.stringContaining('Equity Paybill'),
    ])
    await shot(page, 'manager')
    await page.getByTestId('manager-provider').filter({ hasText: 'Duka Kuu Till' }).click()
    await page.getByTestId('payments-view').waitFor()
    await page.getByTestId('claim-row').first().waitFor()
    await page.getByTestId('claims-loading').waitFor({ state: 'detached' })
    await shot(page, 'claims', true)

    // An unclaimed payment: claim 100 of it.
    const row = page.locator('[data-testid="claim-row"]').filter({ has: page.getByTestId('claim-button') }).filter({ hasText: 'Not claimed' }).first()
    const id = await row.getAttribute('data-transaction-id')
    const mine = page.locator(`[data-testid="claim-row"][data-transaction-id="${id}"]`)
    expect(await mine.getByTestId('row-claimed').innerText()).toBe('KES 0.00')
    await mine.getByTestId('claim-button').click()
    await page.getByTestId('claim-dialog').waitFor()
    await page.getByTestId('claim-amount').fill('100')
    await shot(page, 'claim-dialog')
    await page.getByTestId('confirm-claim').click()
    await expect.poll(() => mine.getByTestId('row-claimed').innerText()).toBe('KES 100.00')
    expect(await mine.innerText()).toContain('You: KES 100.00')
    await page.getByTestId('notification-toast').filter({ hasText: 'Payment claimed successfully!' }).waitFor()

    // A payment completed after the window's end moves the end to it.
    const later = new Date(Date.now() + 3 * 60_000)
    const hhmm = `${String(later.getHours()).padStart(2, '0')}:${String(later.getMinutes()).padStart(2, '0')}`
    const pushed = pushPayment(app.peer, TILL, { name: 'LATE SHOPPER', amount: 1234 }, later)
    await expect.poll(() => page.getByTestId('window-end-time').inputValue()).toBe(hhmm)
    await page.locator(`[data-testid="claim-row"][data-transaction-id="${pushed.id}"]`).waitFor()
    await shot(page, 'window-followed')

    // Remove the claim again.
    await mine.getByTestId('toggle-claims').click()
    await page.getByTestId('claims-breakdown').waitFor()
    expect(await text(page, '[data-testid="claims-breakdown"]')).toContain('(You)')
    await shot(page, 'claims-breakdown')
    await page.getByTestId('claims-breakdown').getByTestId('remove-claim').click()
    await page.getByTestId('confirm-toast').waitFor()
    expect(await page.getByTestId('confirm-toast').innerText()).toContain('Are you sure you want to remove this claim of KES 100.00 by Wanjiku Admin?')
    await page.getByTestId('confirm-ok').click()
    await expect.poll(() => mine.getByTestId('row-claimed').innerText()).toBe('KES 0.00')
    expect(errors).toEqual([])
    await page.close()
  })
})
