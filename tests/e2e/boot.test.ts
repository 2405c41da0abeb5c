// The web client booting in Chromium against the stand-in service: branding,
// the loader, the handshake's outcomes as screens, and the last route.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { inClientStore } from './support/pages'
import { brandVariables } from '../../web/foundation/boot/branding'
import { tenant } from '../../web/foundation/boot/tenant'
import { WEB_VERSION } from '../../web/build-plugins'
import { MessageCode } from '../../web/foundation/messageCodes'

const app = clientAgainstPeer({ record: true })

const storage = (page: Page, keys: string[]) =>
  page.evaluate((ks) => Object.fromEntries(ks.map((k) => [k, localStorage.getItem(k)])), keys)

describe('boot in Chromium against the stand-in', () => {
  it('brands the document with the ramp of #061a3a, the theme colour and the title', async () => {
    const { page } = await app.open({})
    await page.getByTestId('sign-in').waitFor()
    const expected = brandVariables(tenant.brand.colors)
    const actual = await page.evaluate(
      (names) => names.map((n) => [n, document.documentElement.style.getPropertyValue(n)]),
      expected.map(([n]) => n),
    )
    expect(actual).toEqual(expected)
    // a few steps worked out by hand, so the table above is not only compared with itself
    const byName = Object.fromEntries(actual)
    expect(byName['--brand-50']).toBe('#ebedef')
    expect(byName['--brand-500']).toBe('#061a3a')
    expect(byName['--brand-700']).toBe('#031027')
    expect(byName['--color-teal-500']).toBe('#061a3a')
    // the inline order is the order they were set in
    const order = await page.evaluate(() => Array.from(document.documentElement.style).filter((n) => n.startsWith('--')))
    expect(order).toEqual(expected.map(([n]) => n))
    expect(await page.evaluate(() => document.querySelector('meta[name="theme-color"]')?.getAttribute('content'))).toBe('#061a3a')
    expect(await page.title()).toBe('Tillro')
    await page.close()
  })

  it('the kit takes the business’s colours, and a new branding recolours it', async () => {
    const { page } = await app.open({})
    await page.getByTestId('sign-in').waitFor()
    const rgb = (hex: string) => `rgb(${[1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).join(', ')})`
    const look = () =>
      page.evaluate(() => {
        const style = (id: string) => getComputedStyle(document.querySelector(`[data-testid="${id}"]`)!)
        return {
          button: style('sign-in-submit').backgroundColor,
          buttonText: style('sign-in-submit').color,
          key: style('key-1').color,
          page: style('sign-in').backgroundColor,
          ring: getComputedStyle(document.documentElement).getPropertyValue('--ring').trim(),
        }
      })
    const colours = tenant.brand.colors
    expect(await page.getByTestId('sign-in-submit').getAttribute('data-slot')).toBe('button')
    expect(await look()).toEqual({
      button: rgb(colours.primary),
      buttonText: 'rgb(255, 255, 255)',
      key: rgb(colours.ink!),
      page: rgb(colours.surface),
      ring: colours.primary,
    })

    const green = { primary: '#1f7a3a', secondary: '#e0b000', accent: '#2e9e5b', surface: '#f3faf5', ink: '#102a18' }
    await page.evaluate((vars) => vars.forEach(([n, v]) => document.documentElement.style.setProperty(n, v)), brandVariables(green))
    // the button eases into its new colour
    await expect.poll(look).toEqual({ button: rgb(green.primary), buttonText: 'rgb(255, 255, 255)', key: rgb(green.ink), page: rgb(green.surface), ring: green.primary })

    // the theme itself derives the kit's tokens: with only the brand colour set, the kit still follows it
    await page.evaluate(() => {
      const style = document.documentElement.style
      for (const name of ['--primary', '--ring']) style.removeProperty(name)
      style.setProperty('--brand-primary', '#7a1f5c')
    })
    await expect.poll(look).toMatchObject({ button: rgb('#7a1f5c'), ring: '#7a1f5c' })
    await page.close()
  })

  it('signs in with the stored token, loads the businesses and restores the last route', async () => {
    const token = app.peer.sessions.issue(1, '4500')
    const { page, errors } = await app.open({ 'tillro.businessCode': '4500', token, uid: '1', bi: '0', currentRoute: '/pos/2/sales' })
    await page.getByTestId('staff-shell').waitFor()
    // the shop's Sales page is the one the stored route names
    await page.getByTestId('pos-sales').waitFor()
    expect(await page.getByTestId('staff-user').textContent()).toBe('Wanjiku Admin')
    // every business was loaded: the menu offers all ten
    await page.getByTestId('main-menu').click()
    await expect.poll(() => page.getByTestId('menu-tile').count()).toBe(10)
    // routing never leaves the page: the address stays the entry page's
    expect(new URL(page.url()).pathname).toBe('/index.html')
    expect(await page.getByTestId('page-loader').count()).toBe(0)
    expect(errors).toEqual([])
    await page.close()
  })

  it('a token the service rejects clears the stored session and shows sign-in', async () => {
    const { page } = await app.open({ 'tillro.businessCode': '4500', token: 'revoked-token', uid: '1', bi: '0' })
    await page.getByTestId('sign-in').waitFor()
    expect(await storage(page, ['token', 'uid', 'bi', 'tillro.businessCode'])).toEqual({
      token: null,
      uid: null,
      bi: null,
      'tillro.businessCode': '4500',
    })
    await page.close()
  })

  it('a different web version keeps the loader on "Establishing connection"', async () => {
    app.peer.company.builds.web!.version = '9.14.6'
    try {
      const token = app.peer.sessions.issue(1, '4500')
      const isVersion = (f: { code: number | null }) => f.code === MessageCode.MESSAGE_VERSION
      const before = app.peer.messages.received.filter(isVersion).length
      const { page } = await app.open({ 'tillro.businessCode': '4500', token, uid: '1' })
      const exchange = await app.peer.messages.waitForFrame(isVersion, before + 1)
      // Once the page has read the version reply, a ping it sends then reaches
      // the stand-in after anything it sent in answer to that reply.
      await expect.poll(() => inClientStore(page, 's.comm.pendingMessages.has(arg)', exchange.requestId)).toBe(false)
      let probe = 0
      await expect.poll(async () => (probe = Number(await inClientStore(page, 's.comm.socketPingReady ? (s.comm._sendPing(), s.comm.messageId - 1) : 0')))).toBeGreaterThan(0)
      await app.peer.messages.waitForFrame((f) => f.connectionId === exchange.connectionId && f.requestId === probe)
      const sent = app.peer.messages.received.filter((f) => f.connectionId === exchange.connectionId).map((f) => f.code)
      expect(sent).not.toContain(MessageCode.MESSAGE_INIT)
      expect(await page.getByTestId('loader-text').textContent()).toBe('Establishing connection')
      expect(await page.getByTestId('loader-version').textContent()).toBe(`v${WEB_VERSION}`)
      await page.close()
    } finally {
      app.peer.company.builds.web!.version = WEB_VERSION
    }
  })
})
