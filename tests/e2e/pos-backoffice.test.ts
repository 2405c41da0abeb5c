// The point of sale's sessions and cash drawer pages in Chromium against the
// stand-in (company 4500, Duka Kuu Supermarket is business 2). The manager
// (PIN 3690) stops, resumes and rolls the session and works the drawer; the
// cashier (PIN 1470) sees neither page in the menu. Screenshots are kept
// under build/test-reports/pos/ for people to look at; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { screenshotTo } from './support/pages'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { posOf, runPosControl } from '../../peer/areas/pos/index'
import { installedKey } from '../../web/foundation/desktop/installPrompt'

const SHOTS = join(REPO_ROOT, 'build/test-reports/pos')
const SHOP = 2
const MANAGER_PIN = '3690'
const CASHIER_PIN = '1470'

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

async function signIn(pin: string, viewport = { width: 1400, height: 1000 }) {
  // As on a device where the app is installed: no install offer over the pages.
  const opened = await openSignedIn(app, pin, { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }, { viewport })
  return opened
}

async function openShop(page: Page) {
  const tile = page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`)
  if (await tile.count()) await tile.click()
  await page.getByTestId('sidebar-entry').first().waitFor()
}

const sidebarIds = (page: Page) => page.getByTestId('sidebar-entry').evaluateAll((els) => els.map((e) => e.getAttribute('data-id')))

/** The shop's store as the page holds it (reached through the mounted app, as devtools do). */
function shopState<T>(page: Page, pick: 'salesNavigation' | 'activeSession'): Promise<T> {
  return page.evaluate(
    ([id, key]) => {
      const app = (document.querySelector('#app') as unknown as { __vue_app__?: { config: { globalProperties: Record<string, unknown> } } }).__vue_app__
      const pinia = app?.config.globalProperties.$pinia as { _s: Map<string, { business: { getBusiness(id: number): Record<string, unknown> } }> }
      return JSON.parse(JSON.stringify(pinia._s.get('tlrState')!.business.getBusiness(id)[key]))
    },
    [SHOP, pick] as const,
  ) as Promise<T>
}

const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })

describe('sessions and the cash drawer against the stand-in', () => {
  it('the manager stops, resumes and rolls the session, and opens a session on the sales page', async () => {
    const { page, errors } = await signIn(MANAGER_PIN)
    await openShop(page)
    await page.locator('[data-testid="sidebar-entry"][data-id="sessions"] button').first().click()
    await page.getByTestId('pos-sessions').waitFor()
    const badge = page.getByTestId('session-badge')
    await expect.poll(() => badge.textContent()).toContain('LIVE')
    const first = Number((await page.getByTestId('session-title').textContent())!.slice(1))
    await page.getByTestId('session-chart').first().locator('canvas').waitFor()
    await page.getByTestId('top-cashier').first().waitFor()
    await expect.poll(() => page.getByTestId('sessions-loading').count()).toBe(0)
    await shot(page, 'sessions')

    await page.getByTestId('session-stop').click()
    await expect.poll(() => badge.textContent()).toBe('STOPPED')
    await page.getByTestId('session-resume').click()
    await expect.poll(() => badge.textContent()).toContain('LIVE')
    await page.getByTestId('session-roll').click()
    await expect.poll(() => page.getByTestId('session-title').textContent()).not.toBe(`#${first}`)
    expect(Number((await page.getByTestId('session-title').textContent())!.slice(1))).toBeGreaterThan(first)
    await expect.poll(() => badge.textContent()).toContain('LIVE')
    // The rolled session is listed, closed, with the figures it had.
    const row = page.locator(`[data-testid="session-row"][data-session="${first}"]`)
    await expect.poll(() => row.textContent()).toContain('Closed')
    await shot(page, 'sessions-rolled')
    await page.getByTestId('session-list').locator('h2').scrollIntoViewIfNeeded()
    await screenshotTo(page, { path: join(SHOTS, 'sessions-list.png') })

    await row.click()
    // The sales page opens on the session handed over, on its day, and empties the hand-over.
    await page.getByTestId('pos-sales').waitFor()
    await expect.poll(() => page.getByTestId('sales-session').textContent()).toContain(`#${first}`)
    expect(await page.getByTestId('sales-day').inputValue()).toMatch(/^\d{4}-\d{2}-\d{2}$/)
    const nav = await shopState<{ selectedDate: string; selectedSessionId: number }>(page, 'salesNavigation')
    expect(nav).toMatchObject({ selectedDate: '', selectedSessionId: 0 })
    expect(errors).toEqual([])
    await page.close()
  })

  it('the manager records cash, sees a failed kick with its entry, and deletes and restores an entry', async () => {
    const { page, errors } = await signIn(MANAGER_PIN)
    page.on('dialog', (d) => void d.accept())
    await openShop(page)
    await page.locator('[data-testid="sidebar-entry"][data-id="drawer"] button').first().click()
    await page.getByTestId('pos-drawer').waitFor()
    const active = (await shopState<{ session: number }>(page, 'activeSession')).session
    await expect.poll(() => page.getByTestId('drawer-header').textContent()).toContain(`Session #${active}`)
    const entries = page.getByTestId('drawer-entry')
    const before = await entries.count()

    await page.getByTestId('drawer-credit').fill('12,50')
    await page.getByTestId('drawer-note').fill('M-Pesa deposit')
    await page.getByTestId('drawer-open').click()
    await expect.poll(() => entries.count()).toBe(before + 1)
    expect(await entries.last().getByTestId('entry-credit').textContent()).toBe('+12.50')
    expect(await page.getByTestId('drawer-message').textContent()).toContain('Drawer opened and entry recorded')
    const credits = await page.getByTestId('credit-total').textContent()
    expect(credits).toMatch(/^\+[\d,]+\.50$/)

    runPosControl(app.peer.company, 'drawer-kick fail paper jam')
    await page.getByTestId('drawer-debit').fill('5')
    await page.getByTestId('drawer-open').click()
    await expect.poll(() => entries.count()).toBe(before + 2)
    expect(await entries.last().getByTestId('entry-kick').textContent()).toBe('Drawing kick failed: paper jam')
    expect(await page.getByTestId('drawer-message').textContent()).toContain('Entry recorded, but the drawer kick failed: paper jam')
    await shot(page, 'drawer')

    const target = entries.last()
    await target.getByTestId('entry-toggle').click()
    await expect.poll(() => target.getAttribute('data-deleted')).toBe('true')
    expect(await target.getByTestId('entry-toggle').textContent()).toContain('Restore')
    const id = Number(await target.getAttribute('data-entry'))
    expect(posOf(app.peer.company)!.ledger.entries.get(active)!.find((e) => e.id === id)!.deleted).toBe(true)
    await target.getByTestId('entry-toggle').click()
    await expect.poll(() => target.getAttribute('data-deleted')).toBe('false')

    await page.getByTestId('tab-audit').click()
    await page.getByTestId('audit-row').filter({ hasText: 'Entry restored' }).waitFor()
    await shot(page, 'drawer-audit')
    expect(errors).toEqual([])
    await page.close()
  })

  it('on a narrow screen the sessions are cards that open the sales page too', async () => {
    const { page, errors } = await signIn(MANAGER_PIN, { width: 390, height: 844 })
    await page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`).click()
    const entry = page.locator('[data-testid="sidebar-entry"][data-id="sessions"] button').first()
    await entry.waitFor({ state: 'attached' })
    if (!(await entry.isVisible())) await page.getByTestId('toggle-sidebar').click()
    await entry.click()
    await page.getByTestId('pos-sessions').waitFor()
    const card = page.getByTestId('session-card').first()
    await card.waitFor()
    await shot(page, 'sessions-phone')
    const id = Number(await card.getAttribute('data-session'))
    await card.click()
    await page.getByTestId('pos-sales').waitFor()
    await expect.poll(() => page.getByTestId('sales-session').textContent()).toContain(`#${id}`)
    expect((await shopState<{ selectedSessionId: number }>(page, 'salesNavigation')).selectedSessionId).toBe(0)
    expect(errors).toEqual([])
    await page.close()
  })

  it('the cashier has neither sessions nor the drawer in the menu', async () => {
    const { page, errors } = await signIn(CASHIER_PIN)
    await openShop(page)
    const ids = await sidebarIds(page)
    expect(ids).toContain('kiosk')
    expect(ids).not.toContain('sessions')
    expect(ids).not.toContain('drawer')
    expect(errors).toEqual([])
    await page.close()
  })
})
