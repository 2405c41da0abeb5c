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
import { openSignedIn } from './support/signed-in'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { pushPayment, pushSms } from '../../peer/areas/payments/index'
import { LONG_THREAD } from '../../peer/areas/payments/requestSeed'
import { TILL } from '../../peer/areas/payments/seed'
import { animationsSettled, dismissToasts, screenshotTo } from './support/pages'

const SHOTS = join(REPO_ROOT, 'build/test-reports/payments')
const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }

// The stand-in's demo day and the page's clock: a quarter past ten on 4 March,
// standing still, so the claim window's end is a known time.
const NOW = new Date(2026, 2, 4, 10, 15, 0)
const app = clientAgainstPeer({ now: () => NOW.getTime() })
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

async function shot(page: Page, name: string, fullPage = false) {
  if (fullPage) await page.evaluate(() => window.scrollTo(0, 0))
  await screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage })
}

async function signIn() {
  const opened = await openSignedIn(app, '2580', STORED, { viewport: { width: 1500, height: 950 }, prepare: (page) => page.clock.setFixedTime(NOW) })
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
      expect.stringContaining('Duka Kuu Bank Account'),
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
    await dismissToasts(page)

    // A payment completed after the window's end (now) moves the end to it.
    expect(await page.getByTestId('window-end-time').inputValue()).toBe('10:15')
    const pushed = pushPayment(app.peer, TILL, { name: 'LATE SHOPPER', amount: 1234 }, new Date(2026, 2, 4, 10, 18, 30))
    await expect.poll(() => page.getByTestId('window-end-time').inputValue()).toBe('10:18')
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
    await dismissToasts(page)

    // The bank paybill's STK Push tab: its requests in every status, and a new push.
    await page.getByTestId('back-to-manager').click()
    await page.getByTestId('manager-provider').filter({ hasText: 'Equity Paybill' }).click()
    await page.getByTestId('tab-stk').click()
    await page.getByTestId('pending-form').waitFor()
    const before = await page.getByTestId('pending-row').count()
    expect(await page.locator('[data-testid="pending-row"][data-status="98"]').getByTestId('pending-retry').count()).toBe(1)
    await page.getByTestId('pending-amount').fill('450')
    await page.getByTestId('pending-phone').fill('0712345678')
    await page.getByTestId('pending-submit').click()
    await expect.poll(() => page.getByTestId('pending-row').count()).toBe(before + 1)
    expect(await page.getByTestId('pending-row').last().innerText()).toContain('0712345678')
    await expect.poll(() => page.getByTestId('pending-amount').inputValue()).toBe('')
    await dismissToasts(page)
    await shot(page, 'stk-push', true)
    expect(errors).toEqual([])
    await page.close()
  })

  it('the till\'s cashier claims a payment made to the shop\'s till from the sidebar, and sees no other business\'s payments', async () => {
    for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
      const { page, errors } = await openSignedIn(app, '1470', STORED, { viewport, prepare: (p) => p.clock.setFixedTime(NOW) })
      const tile = page.locator('[data-testid="menu-tile"][data-business="2"]')
      if (await tile.isVisible()) await tile.click()
      // on a phone the menu slides in from the side when it is not open already
      const sidebar = page.getByTestId('sidebar')
      await sidebar.waitFor()
      // The tile's click slides the menu in: read mid-slide it would look closed and be toggled shut.
      await animationsSettled(page)
      if ((await sidebar.evaluate((el) => el.getBoundingClientRect().right)) <= 0) await page.getByTestId('toggle-sidebar').click()
      await expect.poll(() => sidebar.evaluate((el) => el.getBoundingClientRect().left)).toBe(0)
      await page.locator('[data-testid="sidebar-entry"][data-id="payments"] button').click()
      await page.locator('[data-testid="sidebar-child"][data-id="payments/transactions"] button').click()
      await page.getByTestId('payments-manager').waitFor()
      // The shop's own methods only: never the rentals' paybill or the agency's accounts.
      await expect.poll(() => page.getByTestId('manager-provider').count()).toBeGreaterThan(0)
      const methods = await page.getByTestId('manager-provider').allInnerTexts()
      expect(methods.join(' ')).toContain('Duka Kuu Till')
      expect(methods.join(' ')).not.toMatch(/Riverside Paybill|Duka Kuu Agent|Office M-Pesa|Maji Safi/)
      await shot(page, `cashier-manager-${viewport.width}`)
      await page.getByTestId('manager-provider').filter({ hasText: 'Duka Kuu Till' }).click()
      await page.getByTestId('payments-view').waitFor()
      await page.getByTestId('claims-loading').waitFor({ state: 'detached' })
      // a table row on a wide screen, a card on a phone
      const rows = page.locator('[data-testid="claim-row"]:visible, [data-testid="claim-card"]:visible')
      const row = rows.filter({ has: page.getByTestId('claim-button') }).first()
      await shot(page, `cashier-view-${viewport.width}`)
      await row.waitFor()
      const id = await row.getAttribute('data-transaction-id')
      const mine = rows.and(page.locator(`[data-transaction-id="${id}"]`))
      await mine.getByTestId('claim-button').click()
      await page.getByTestId('claim-dialog').waitFor()
      await page.getByTestId('claim-amount').fill('50')
      await page.getByTestId('confirm-claim').click()
      await page.getByTestId('notification-toast').filter({ hasText: 'Payment claimed successfully!' }).waitFor()
      await expect.poll(() => mine.innerText()).toMatch(/You(: | ?r claim )KES 50\.00/)
      await dismissToasts(page)
      await shot(page, `cashier-claimed-${viewport.width}`, true)
      expect(errors).toEqual([])
      await page.close()
    }
  })

  it('opens the dashboard, adds a phone, pages the inbox, receives an SMS in the open conversation and replies', async () => {
    const { page, errors } = await signIn()
    await page.locator('[data-testid="menu-tile"][data-business="1"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="dashboard"] button').click()
    await page.getByTestId('payments-dashboard').waitFor()
    await page.getByTestId('dashboard-filter-month').click()
    await page.getByTestId('dashboard-loading').waitFor({ state: 'detached' })
    expect(await page.getByTestId('dashboard-period').innerText()).toBe("This Month's Performance")
    expect(Number(await page.getByTestId('figure-successful').innerText())).toBeGreaterThan(10)
    await page.getByTestId('dashboard-chart').first().locator('canvas').waitFor()
    await shot(page, 'dashboard', true)

    await page.locator('[data-testid="sidebar-entry"][data-id="devices"] button').click()
    await page.getByTestId('devices-page').waitFor()
    expect(await page.getByTestId('phone-card').count()).toBe(3)
    expect(await page.locator('[data-testid="phone-card"][data-device-id="3"]').getByTestId('phone-status').innerText()).toMatch(/^Last seen: /)
    await page.getByTestId('add-phone').click()
    await page.getByTestId('phone-name').fill('Back office phone')
    await page.getByTestId('phone-pin').fill('123')
    await page.getByTestId('phone-save').click()
    expect(await page.getByTestId('phone-error').innerText()).toBe('PIN must be 4 to 6 digits.')
    await page.getByTestId('phone-pin').fill('918273')
    await page.getByTestId('phone-save').click()
    await page.getByTestId('phone-connection').waitFor()
    expect(await page.getByTestId('phone-url').innerText()).toMatch(/^wss:\/\/127\.0\.0\.1:\d+\/4500\/sms-device\/ws$/)
    expect(await page.getByTestId('phone-device-id').innerText()).toBe('4')
    expect(await page.getByTestId('phone-pin-shown').innerText()).not.toContain('918273')
    await dismissToasts(page)
    await shot(page, 'phone-added')
    await page.getByTestId('phone-done').click()
    await page.locator('[data-testid="phone-card"][data-device-id="4"]').waitFor()
    await shot(page, 'phones')

    // The till phone's inbox: two pages of conversations, then the long one.
    await page.locator('[data-testid="phone-card"][data-device-id="1"]').click()
    await page.getByTestId('device-view').waitFor()
    expect(await page.getByTestId('device-status').innerText()).toBe('Online')
    await page.getByTestId('open-messages').click()
    await page.getByTestId('thread').first().waitFor()
    expect(await page.getByTestId('thread').count()).toBe(20)
    // Reaching the bottom of the list brings the next page.
    await page.getByTestId('thread-list').evaluate((el) => (el.scrollTop = el.scrollHeight))
    await expect.poll(() => page.getByTestId('thread').count()).toBe(29)
    await page.getByTestId('threads-more').waitFor({ state: 'detached' })
    await shot(page, 'inbox')
    await page.locator(`[data-testid="thread"][data-address="${LONG_THREAD}"]`).click()
    await expect.poll(() => page.getByTestId('message').count()).toBe(30)
    // Scrolling to the top brings the older page and keeps the same message in view.
    const list = page.getByTestId('message-list')
    const firstText = await page.getByTestId('message').first().innerText()
    await list.evaluate((el) => (el.scrollTop = 0))
    await expect.poll(() => page.getByTestId('message').count()).toBe(60)
    const stillVisible = await page.getByTestId('message').filter({ hasText: firstText.split('\n')[0] }).evaluate((m) => {
      const box = m.parentElement!.getBoundingClientRect()
      const r = m.getBoundingClientRect()
      return r.bottom > box.top && r.top < box.bottom
    })
    expect(stillVisible).toBe(true)

    await list.evaluate((el) => (el.scrollTop = el.scrollHeight))
    pushSms(app.peer, 1, LONG_THREAD, 'Asante, nimefika dukani')
    await page.getByTestId('message').filter({ hasText: 'Asante, nimefika dukani' }).waitFor()
    await page.getByTestId('reply-text').fill('Karibu sana!')
    await page.getByTestId('reply-send').click()
    await page.locator('[data-testid="message"][data-sent="true"]').filter({ hasText: 'Karibu sana!' }).waitFor()
    await page.getByTestId('notification-toast').filter({ hasText: 'Message sent successfully' }).waitFor()
    expect(await page.getByTestId('reply-text').inputValue()).toBe('')
    await dismissToasts(page)
    await shot(page, 'conversation')
    expect(errors).toEqual([])
    await page.close()
  })
})
