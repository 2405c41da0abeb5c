// Staff sign-in in Chromium against the stand-in service. The demo company
// (business code 4500) signs in with these PINs:
//
//   2580  Wanjiku Admin   (super user, every business)
//   3690  Otieno Manager  (manager, every business but the system pages)
//   1470  Akinyi Cashier  (regular, bound to business 2, Duka Kuu Supermarket)
//   4747  Baraka Washer   (regular, bound to business 7, Sparkle Car Wash)
//
// The screenshots are kept under build/test-reports/sign-in/ for people to
// look at; nothing here compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { animationsSettled, screenshotTo } from './support/pages'
import { TOO_MANY_ATTEMPTS, WRONG_PIN } from '../../peer/signIn'
import { PIN_ERROR } from '../../web/foundation/auth/pinRules'

const SHOTS = join(REPO_ROOT, 'build/test-reports/sign-in')
const ADMIN_PIN = '2580'

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

/** The sign-in page of company 4500 in a fresh browser context. */
async function openSignIn(viewport?: { width: number; height: number }) {
  const opened = await app.open({ 'tillro.businessCode': '4500' }, { viewport })
  await opened.page.getByTestId('pin-form').waitFor()
  return opened
}

async function tapPin(page: Page, pin: string) {
  for (const d of pin) await page.getByTestId(`key-${d}`).click()
}

const session = (page: Page) => page.evaluate(() => ({ token: localStorage.getItem('token'), uid: localStorage.getItem('uid'), bi: localStorage.getItem('bi') }))

async function signIn(page: Page, pin = ADMIN_PIN) {
  await tapPin(page, pin)
  await page.getByTestId('sign-in-submit').click()
  await page.getByTestId('staff-shell').waitFor()
}

describe('staff sign-in against the stand-in', () => {
  it('the demo PIN reloads into the staff shell with the businesses the user may open', async () => {
    const { page, errors } = await openSignIn()
    expect(await page.getByTestId('current-business').textContent()).toBe('Business 4500')
    await screenshotTo(page, { path: join(SHOTS, 'sign-in.png') })
    await tapPin(page, ADMIN_PIN)
    expect(await page.getByTestId('pin-input').inputValue()).toBe(ADMIN_PIN)
    await page.getByTestId('sign-in-submit').click()
    await page.getByTestId('staff-shell').waitFor()
    await page.getByTestId('menu-tile').first().waitFor()

    const stored = await session(page)
    expect(stored.token).toMatch(/^[A-Za-z0-9_-]{43}$/)
    expect([stored.uid, stored.bi]).toEqual(['1', '0'])
    expect(app.peer.sessions.verify(1, stored.token!, '4500')).not.toBeNull()
    expect(await page.getByTestId('staff-user').textContent()).toBe('Wanjiku Admin')
    expect(await page.getByTestId('tile-name').allTextContents()).toEqual([
      'System Management', 'Assistant', 'Payments', 'Expenses', 'Payroll', 'M-Pesa Agency',
      'Duka Kuu Supermarket', 'Riverside Apartments', 'Maji Safi Water', 'Sparkle Car Wash',
    ])
    await expect.poll(() => page.getByTestId('connection').getAttribute('data-state')).toBe('connected')
    await screenshotTo(page, { path: join(SHOTS, 'staff-menu.png') })

    // a tile opens its landing page with the sidebar
    await page.locator('[data-testid="menu-tile"][data-business="8"]').click()
    await expect.poll(() => page.getByTestId('sidebar-entry').evaluateAll((els) => els.map((e) => e.getAttribute('data-id')))).toEqual([
      'agents', 'clients', 'disburse',
    ])
    expect(await page.locator('[data-testid="sidebar-entry"][data-id="agents"] button').getAttribute('aria-current')).toBe('page')
    // the agents page itself, no placeholder
    await page.getByTestId('mpesa-chooser').or(page.getByTestId('agent-view')).first().waitFor()
    expect(await page.getByTestId('placeholder-path').count()).toBe(0)
    await animationsSettled(page) // the sidebar slides in
    await screenshotTo(page, { path: join(SHOTS, 'staff-shell.png') })
    expect(errors).toEqual([])
    await page.close()
  })

  it('a wrong PIN shows the service text and keeps the PIN; the page itself refuses a leading zero', async () => {
    app.peer.signInLimiter.reset()
    const { page } = await openSignIn()
    await tapPin(page, '9999')
    await page.getByTestId('sign-in-submit').click()
    await expect.poll(() => page.getByTestId('login-error').textContent()).toBe(WRONG_PIN)
    expect(await page.getByTestId('pin-input').inputValue()).toBe('9999')
    await screenshotTo(page, { path: join(SHOTS, 'sign-in-error.png') })

    await page.getByTestId('pin-input').fill('0258')
    await page.getByTestId('sign-in-submit').click()
    await expect.poll(() => page.getByTestId('login-error').textContent()).toBe(PIN_ERROR)
    expect(await session(page)).toEqual({ token: null, uid: null, bi: null })
    await page.close()
  })

  it('a reload keeps the session; logout ends it on the service and clears it', async () => {
    app.peer.signInLimiter.reset()
    const { page } = await openSignIn()
    await signIn(page)
    const { token } = await session(page)
    await page.reload()
    await page.getByTestId('staff-shell').waitFor()
    expect((await session(page)).token).toBe(token)

    await page.getByTestId('logout').click()
    await page.getByTestId('pin-form').waitFor()
    expect(await session(page)).toEqual({ token: null, uid: null, bi: null })
    expect(app.peer.sessions.verify(1, token!, '4500')).toBeNull()
    await page.close()
  })

  it('after the attempt limit the stand-in refuses even the right PIN', async () => {
    app.peer.signInLimiter.reset()
    const { page } = await openSignIn({ width: 390, height: 844 })
    for (let i = 0; i < 5; i++) {
      await page.getByTestId('pin-input').fill(String(1111 * (i + 1) + 1))
      await page.getByTestId('sign-in-submit').click()
      await expect.poll(() => page.getByTestId('login-error').textContent()).toBe(WRONG_PIN)
      await page.getByTestId('pin-input').fill('') // clears the error for the next round
    }
    await page.getByTestId('pin-input').fill(ADMIN_PIN)
    await page.getByTestId('sign-in-submit').click()
    await expect.poll(() => page.getByTestId('login-error').textContent()).toBe(TOO_MANY_ATTEMPTS)
    expect(await session(page)).toEqual({ token: null, uid: null, bi: null })
    expect(await page.getByTestId('key-delete').isEnabled()).toBe(true)
    await screenshotTo(page, { path: join(SHOTS, 'sign-in-phone.png'), fullPage: true })
    app.peer.signInLimiter.reset()
    await page.close()
  })
})
