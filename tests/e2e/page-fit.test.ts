// Pages that must fit the common widths, in Chromium against the stand-in:
// at 1280x800 and 390x844 each page named here opens at its top, its main
// pane never scrolls sideways, and the columns and figures named stay whole
// inside the viewport; the main menu's tiles are one width, and a list under
// a floating button ends clear of it. Screenshots go to
// build/test-reports/<area>/ for people to look at; nothing compares pixels.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, dismissToasts, screenshotsOf } from './support/pages'

const app = clientAgainstPeer({})
const WIDE = { width: 1280, height: 800 }
const PHONE = { width: 390, height: 844 }
const SHOP = 2
const WATER = 4
const WASH = 7

interface Fit {
  /** How far the main pane's content runs past its right edge, in pixels. */
  overflow: number
  scrollTop: number
  /** Each named text: "whole" when its box lies inside the viewport and every clipping box around it, else where it lies. */
  named: Record<string, string>
}

/** Measures the main pane and the boxes of the texts named (the last element whose whole text is the name, or the one a "[…]" selector names). */
function measure(page: Page, names: string[]): Promise<Fit> {
  return page.evaluate((names) => {
    const main = document.getElementById('mainContentArea')!
    const named: Record<string, string> = {}
    for (const name of names) {
      const hits = name.startsWith('[')
        ? [...main.querySelectorAll<HTMLElement>(name)]
        : [...main.querySelectorAll<HTMLElement>('*')].filter((e) => e.textContent?.replace(/\s+/g, ' ').trim() === name && e.getClientRects().length > 0)
      const el = hits.at(-1)
      if (!el) {
        named[name] = 'missing'
        continue
      }
      const r = el.getBoundingClientRect()
      let right = window.innerWidth
      let left = 0
      for (let a = el.parentElement; a; a = a.parentElement) {
        const style = getComputedStyle(a)
        if (style.overflowX !== 'visible') {
          const ar = a.getBoundingClientRect()
          right = Math.min(right, ar.right)
          left = Math.max(left, ar.left)
        }
      }
      const wraps = el.scrollWidth > el.clientWidth + 1 || el.scrollHeight > el.clientHeight + 1
      named[name] = r.left >= left - 0.5 && r.right <= right + 0.5 && !wraps ? 'whole' : `${Math.round(r.left)}..${Math.round(r.right)} in ${Math.round(left)}..${Math.round(right)}${wraps ? ' cut' : ''}`
    }
    return { overflow: main.scrollWidth - main.clientWidth, scrollTop: main.scrollTop, named }
  }, names)
}

/**
 * Scrolls the main pane to its end and names every visible text, badge or
 * control of the page that the floating button there lies over (none when
 * the page leaves room for it).
 */
function coveredBy(page: Page, button: string): Promise<string[]> {
  return page.evaluate((button) => {
    const main = document.getElementById('mainContentArea')!
    main.scrollTo(0, main.scrollHeight)
    const fab = main.querySelector<HTMLElement>(`[data-testid="${button}"]`)
    if (!fab) return ['no floating button']
    const f = fab.getBoundingClientRect()
    const covered: string[] = []
    for (const e of main.querySelectorAll<HTMLElement>('*')) {
      if (fab.contains(e) || e.contains(fab)) continue
      const leaf = e.children.length === 0 && (e.textContent ?? '').trim() !== ''
      if (!leaf && !e.matches('button, [data-slot="badge"], input')) continue
      const r = e.getBoundingClientRect()
      if (r.width === 0 || r.height === 0) continue
      if (r.left < f.right && r.right > f.left && r.top < f.bottom && r.bottom > f.top) covered.push((e.textContent ?? '').trim() || e.tagName)
    }
    return covered
  }, button)
}

const whole = (names: string[]) => Object.fromEntries(names.map((n) => [n, 'whole']))

async function open(viewport: { width: number; height: number }, pin = '2580') {
  const opened = await openSignedIn(app, pin, DEMO_STORAGE, { viewport })
  return opened
}

async function toBusiness(page: Page, id: number) {
  const tile = page.locator(`[data-testid="menu-tile"][data-business="${id}"]`)
  if (!(await tile.isVisible())) await page.getByTestId('main-menu').click()
  await tile.click()
  await page.getByTestId('sidebar-entry').first().waitFor({ state: 'attached' })
}

/** Opens a sidebar page (a group's child when given), opening the sidebar first on a phone. */
async function toPage(page: Page, id: string, child?: string) {
  const sidebar = page.getByTestId('sidebar')
  // a sidebar still sliding in would read as closed and be toggled shut
  if (await sidebar.isVisible()) await sidebar.evaluate((e) => Promise.all(e.getAnimations({ subtree: true }).map((a) => a.finished)))
  if (!(await sidebar.isVisible()) || (await sidebar.boundingBox())!.x < 0) await page.getByTestId('toggle-sidebar').click()
  if (child) {
    const entry = page.locator(`[data-testid="sidebar-child"][data-id="${id}/${child}"]`)
    if (!(await entry.isVisible())) await page.locator(`[data-testid="sidebar-entry"][data-id="${id}"] button`).first().click()
    await entry.locator('button').first().click()
  } else {
    await page.locator(`[data-testid="sidebar-entry"][data-id="${id}"] button`).first().click()
  }
  if (await page.getByTestId('sidebar-overlay').isVisible()) await page.getByTestId('sidebar-overlay').click()
}

describe('pages at 1280x800', () => {
  it('water Dashboard and Customers open at their top, the customers table whole to Status and Actions', async () => {
    const { page, errors } = await open(WIDE)
    const shot = screenshotsOf('utility', { fullPage: false })
    await toBusiness(page, WATER)
    // scrolled far down on one page, the next page still opens at its top
    await toPage(page, 'readings')
    await page.getByTestId('utility-readings-page').waitFor()
    await page.locator('#mainContentArea').evaluate((m) => m.scrollTo(0, 500))
    await toPage(page, 'dashboard')
    await page.locator('[data-testid="utility-chart"] canvas').first().waitFor()
    const dashboard = await measure(page, [])
    await shot(page, 'fit-dashboard-1280')
    expect(dashboard).toMatchObject({ overflow: 0, scrollTop: 0 })

    await page.locator('#mainContentArea').evaluate((m) => m.scrollTo(0, 500))
    await toPage(page, 'customers')
    await page.getByTestId('customer-row').first().waitFor()
    const columns = ['Name', 'Status', 'Actions']
    const customers = await measure(page, columns)
    await dismissToasts(page)
    await shot(page, 'fit-customers-1280')
    expect(customers).toEqual({ overflow: 0, scrollTop: 0, named: whole(columns) })
    expect(errors).toEqual([])
  })

  it('the Users table shows "Delete User" whole; a worker\'s transfer ledger shows Holdings and Active Stock', async () => {
    const { page, errors } = await open(WIDE)
    await toBusiness(page, 0)
    await toPage(page, 'users')
    await page.getByRole('button', { name: 'Delete User' }).first().waitFor()
    const users = await measure(page, ['Delete User'])
    await screenshotsOf('admin', { fullPage: false })(page, 'fit-users-1280')
    expect(users).toEqual({ overflow: 0, scrollTop: 0, named: whole(['Delete User']) })

    await toBusiness(page, SHOP)
    await toPage(page, 'inventory', 'transfer')
    await page.getByTestId('pos-transfers').waitFor()
    await page.getByTestId('view-worker').first().click()
    await page.getByTestId('ledger-row').first().waitFor()
    const columns = ['Holdings', 'Active Stock']
    const ledger = await measure(page, columns)
    await screenshotsOf('pos', { fullPage: false })(page, 'fit-transfers-worker-1280')
    expect(ledger).toEqual({ overflow: 0, scrollTop: 0, named: whole(columns) })
    expect(errors).toEqual([])
  })

  it('the car wash dashboard shows its revenue on one line', async () => {
    const { page, errors } = await open(WIDE)
    await toBusiness(page, WASH)
    await toPage(page, 'dashboard')
    const revenue = page.getByTestId('figure-revenue')
    await revenue.waitFor()
    const fit = await measure(page, [])
    // one line: no taller than its line height
    const lines = await revenue.evaluate((e) => Math.round(e.getBoundingClientRect().height / parseFloat(getComputedStyle(e).lineHeight)))
    await screenshotsOf('operations', { fullPage: false })(page, 'fit-carwash-dashboard-1280')
    expect(fit).toMatchObject({ overflow: 0, scrollTop: 0 })
    expect(lines).toBe(1)
    expect(errors).toEqual([])
  })
})

describe('pages at 390x844', () => {
  it('App updates, supplier payments and invoices fit the phone; invoices show the period\'s totals', async () => {
    const { page, errors } = await open(PHONE)
    await toBusiness(page, 0)
    await toPage(page, 'dashboard')
    await page.getByTestId('app-updates').click()
    await page.getByTestId('app-updates-page').waitFor()
    const updates = await measure(page, [])
    await screenshotsOf('admin')(page, 'fit-app-updates-390')
    expect(updates).toMatchObject({ overflow: 0, scrollTop: 0 })

    await toBusiness(page, SHOP)
    await toPage(page, 'suppliers', 'payments')
    await page.getByTestId('pos-supplier-payments').waitFor()
    const payments = await measure(page, [])
    await screenshotsOf('pos')(page, 'fit-supplier-payments-390')
    expect(payments).toMatchObject({ overflow: 0, scrollTop: 0 })
    expect(await page.getByTestId('supplier-payment-card').count()).toBeGreaterThan(0)

    await toPage(page, 'kiosk', 'invoices')
    await page.getByTestId('pos-invoices').waitFor()
    const invoices = await measure(page, [])
    await screenshotsOf('pos')(page, 'fit-invoices-390')
    expect(invoices).toMatchObject({ overflow: 0, scrollTop: 0 })
    await expect.poll(() => page.getByTestId('summary-total').textContent()).toMatch(/\d/)

    await toBusiness(page, WATER)
    await toPage(page, 'readings')
    await page.getByTestId('utility-readings-page').waitFor()
    const readings = await measure(page, [])
    await screenshotsOf('utility')(page, 'fit-invoices-390')
    expect(readings).toMatchObject({ overflow: 0, scrollTop: 0 })
    await expect.poll(() => page.getByTestId('summary-billed').textContent()).toMatch(/\d/)
    expect(errors).toEqual([])
  })

  it('an assistant conversation shows its whole title beside the header\'s buttons', async () => {
    const { page, errors } = await open(PHONE)
    await toBusiness(page, WATER)
    await toPage(page, 'chat')
    await page.getByTestId('conversation-item').first().click()
    const title = '[data-testid="conversation-title"]'
    await page.locator(title).waitFor()
    const fit = await measure(page, [title])
    await screenshotsOf('admin', { fullPage: false })(page, 'fit-assistant-conversation-390')
    expect(fit).toEqual({ overflow: 0, scrollTop: 0, named: whole([title]) })
    expect(errors).toEqual([])
  })
})

describe('the main menu and pages with a floating "+" button', () => {
  it.each([
    { size: '1280', viewport: WIDE },
    { size: '390', viewport: PHONE },
  ])('the main menu\'s tiles are one width and inside the screen at $size', async ({ size, viewport }) => {
    const { page, errors } = await open(viewport)
    await page.getByTestId('menu-tile').first().waitFor()
    const tiles = await page.getByTestId('menu-tile').evaluateAll((els) =>
      els.map((e) => {
        const r = e.getBoundingClientRect()
        return { name: e.querySelector('[data-testid="tile-name"]')?.textContent ?? '', left: Math.round(r.left), right: Math.round(r.right), width: Math.round(r.width) }
      }),
    )
    const names = await measure(page, tiles.map((t) => t.name))
    await screenshotsOf('admin')(page, `fit-main-menu-${size}`)
    await page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`).scrollIntoViewIfNeeded()
    await screenshotsOf('admin')(page, `fit-main-menu-shop-${size}`)
    expect(tiles.length).toBeGreaterThan(1)
    expect(names).toEqual({ overflow: 0, scrollTop: 0, named: whole(tiles.map((t) => t.name)) })
    expect(tiles.filter((t) => t.left < 0 || t.right > viewport.width)).toEqual([])
    expect(new Set(tiles.map((t) => t.width)).size, JSON.stringify(tiles)).toBe(1)
    expect(errors).toEqual([])
  })

  it.each([
    { size: '1280', viewport: WIDE, columns: ['Amount', 'Actions'] },
    { size: '390', viewport: PHONE, columns: [] },
  ])('the water Invoices and Customers lists end clear of it at $size', async ({ size, viewport, columns }) => {
    const { page, errors } = await open(viewport)
    const shot = screenshotsOf('utility', { fullPage: false })
    await toBusiness(page, WATER)
    await toPage(page, 'readings')
    await page.getByTestId('utility-readings-page').waitFor()
    await page.getByTestId('time-filter-alltime').click()
    await page.locator('[data-testid="reading-row"], [data-testid="reading-card"]').first().waitFor()
    expect((await measure(page, columns)).named).toEqual(whole(columns))
    const invoices = await coveredBy(page, 'reading-add')
    await shot(page, `fit-invoices-end-${size}`)
    expect(invoices).toEqual([])

    await toPage(page, 'customers')
    await page.locator('[data-testid="customer-row"], [data-testid="customer-card"]').first().waitFor()
    await dismissToasts(page)
    const customers = await coveredBy(page, 'customer-add')
    await shot(page, `fit-customers-end-${size}`)
    expect(customers).toEqual([])
    expect(errors).toEqual([])
  })
})
