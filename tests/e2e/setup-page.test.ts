// The first-run page in Chromium, served with the shell's headers and policy.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { launchChromium, type Chromium } from './support/chromium'
import { startStaticServer, type StaticServer } from './support/static-server'

const CODE_KEY = 'tillro.businessCode'
const SESSION = { token: 'tok-123', uid: '17', bi: '3' }
const SAVE_FAILED = 'This device could not save the business code. Check that storage is available and try again.'

let server: StaticServer
let chromium: Chromium

beforeAll(async () => {
  server = await startStaticServer()
  chromium = await launchChromium()
})

afterAll(async () => {
  await chromium?.close()
  await server?.close()
})

interface Opened {
  page: Page
  violations: () => Promise<string[]>
  cspConsoleErrors: string[]
  requests: string[]
}

/**
 * Opens the setup page in a fresh context. Storage is seeded from another
 * page of the same origin first (robots.txt), which also gives the history a
 * page to go back to.
 */
async function openSetup(
  options: { stored?: Record<string, string>; query?: string; initScript?: string; waitForLoad?: boolean } = {},
): Promise<Opened> {
  const page = await chromium.newPage()
  const cspConsoleErrors: string[] = []
  const requests: string[] = []
  page.on('console', (message) => {
    if (/Content Security Policy|Refused to/i.test(message.text())) cspConsoleErrors.push(message.text())
  })
  page.on('request', (request) => requests.push(request.url()))
  await page.addInitScript(() => {
    const seen: string[] = []
    ;(window as unknown as { __violations: string[] }).__violations = seen
    document.addEventListener('securitypolicyviolation', (event) => {
      seen.push(`${event.violatedDirective} ${event.blockedURI}`)
    })
  })
  if (options.initScript) await page.addInitScript(options.initScript)

  await page.goto(`${server.origin}/robots.txt`)
  if (options.stored) {
    await page.evaluate((items) => {
      for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value)
    }, options.stored)
  }
  requests.length = 0
  const url = `${server.origin}/native/setup.html${options.query ?? ''}`
  await page.goto(url, { waitUntil: options.waitForLoad === false ? 'commit' : 'load' })
  return {
    page,
    requests,
    cspConsoleErrors,
    violations: () => page.evaluate(() => (window as unknown as { __violations: string[] }).__violations),
  }
}

function storage(page: Page) {
  return page.evaluate(
    (keys) => Object.fromEntries(keys.map((key) => [key, localStorage.getItem(key)])),
    [CODE_KEY, 'token', 'uid', 'bi'],
  )
}

async function expectFormShown(page: Page) {
  await expect.poll(() => page.evaluate(() => document.documentElement.classList.contains('tillro-checking'))).toBe(false)
  expect(await page.locator('#business-code').isVisible()).toBe(true)
  expect(await page.locator('.splash').isVisible()).toBe(false)
  expect(page.url()).toContain('/native/setup.html')
}

/** After a replace-navigation, going back lands on the page before the setup page. */
async function expectSetupPageNotInHistory(page: Page) {
  await page.goBack()
  expect(new URL(page.url()).pathname).toBe('/robots.txt')
}

describe('first-run page: start with a stored code', () => {
  it('goes straight to /index.html for a valid code with blanks around it, leaving no history entry', async () => {
    const { page } = await openSetup({ stored: { [CODE_KEY]: ' 4506 ' }, waitForLoad: false })
    await page.waitForURL(`${server.origin}/index.html`)
    await expectSetupPageNotInHistory(page)
    await page.context().close()
  })

  it.each([
    ['five digits', '45067'],
    ['four letters', 'abcd'],
    ['a blank inside', '45 06'],
    ['three digits', '450'],
    ['non-ASCII digits', '٤٥٠٦'],
  ])('shows the form for a stored code of %s', async (_, stored) => {
    const { page } = await openSetup({ stored: { [CODE_KEY]: stored } })
    await expectFormShown(page)
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('business-code')
    await page.context().close()
  })

  it('shows the form when storage cannot be read at all', async () => {
    const { page } = await openSetup({
      initScript: `Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('denied', 'SecurityError') } })`,
    })
    await expectFormShown(page)
    await page.context().close()
  })

  it('shows the splash while redirecting, and the form once 8 seconds pass without a redirect', async () => {
    const page = await chromium.newPage()
    await page.clock.install({ time: new Date('2026-03-02T09:00:00') })
    // A redirect that leads nowhere: a navigation answered with 204 keeps
    // the current document.
    await page.route('**/index.html', (route) => route.fulfill({ status: 204 }))
    await page.goto(`${server.origin}/robots.txt`)
    // From here the page's clock stands still until the test moves it, so
    // the time spent loading the setup page never counts towards 8 seconds.
    await page.clock.pauseAt(new Date('2026-03-02T10:00:00'))
    await page.evaluate((key) => localStorage.setItem(key, '4506'), CODE_KEY)
    await page.goto(`${server.origin}/native/setup.html`, { waitUntil: 'commit' })

    const splash = page.locator('.splash')
    await splash.waitFor({ state: 'visible' })
    expect(await splash.getAttribute('aria-label')).toBe('Opening Tillro')
    expect(await splash.innerText()).toContain('Opening your workspace…')
    expect(await page.locator('#business-code').isVisible()).toBe(false)

    await page.clock.runFor(7_900)
    expect(await splash.isVisible()).toBe(true)
    await page.clock.runFor(200)
    expect(await splash.isVisible()).toBe(false)
    expect(await page.locator('#business-code').isVisible()).toBe(true)
    await page.context().close()
  })
})

describe('first-run page: switching business', () => {
  it('shows the old code and has already forgotten it and the session', async () => {
    const { page } = await openSetup({ stored: { [CODE_KEY]: '4506', ...SESSION }, query: '?switch=1' })
    await expectFormShown(page)
    const notice = page.locator('#switch-notice')
    expect(await notice.isVisible()).toBe(true)
    expect(await notice.innerText()).toMatch(/^Currently connected to business\s+4506$/)
    expect(await storage(page)).toEqual({ [CODE_KEY]: null, token: null, uid: null, bi: null })
    await page.context().close()
  })

  it('shows no notice when the stored code was not valid', async () => {
    const { page } = await openSetup({ stored: { [CODE_KEY]: '45x6' }, query: '?switch=1' })
    await expectFormShown(page)
    expect(await page.locator('#switch-notice').isVisible()).toBe(false)
    expect((await storage(page))[CODE_KEY]).toBeNull()
    await page.context().close()
  })

  it('treats any other switch value as an ordinary start', async () => {
    const { page } = await openSetup({ stored: { [CODE_KEY]: '4506' }, query: '?switch=true', waitForLoad: false })
    await page.waitForURL(`${server.origin}/index.html`)
    expect((await storage(page))[CODE_KEY]).toBe('4506')
    await page.context().close()
  })
})

describe('first-run page: entering a code', () => {
  it('keeps only the first four digits of what is typed', async () => {
    const { page } = await openSetup()
    await page.locator('#business-code').pressSequentially('12a-345')
    expect(await page.locator('#business-code').inputValue()).toBe('1234')
    await page.context().close()
  })

  it('takes the digits of a pasted login link', async () => {
    const { page } = await openSetup()
    await page.locator('#business-code').focus()
    await page.evaluate(() => {
      const data = new DataTransfer()
      data.setData('text/plain', 'https://tillro.africa/4506/auth')
      document.getElementById('business-code')!.dispatchEvent(
        new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true }),
      )
    })
    expect(await page.locator('#business-code').inputValue()).toBe('4506')
    await page.context().close()
  })

  it('refuses fewer than four digits, stores nothing and clears the error on the next input', async () => {
    const { page } = await openSetup({ stored: SESSION })
    const field = page.locator('#business-code')
    await field.fill('123')
    await page.locator('#continue').click()
    expect(await page.locator('#code-error').innerText()).toBe('Enter the four-digit business code.')
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('business-code')
    expect(await storage(page)).toEqual({ [CODE_KEY]: null, ...SESSION })
    expect(page.url()).toContain('/native/setup.html')

    await field.press('4')
    expect(await page.locator('#code-error').innerText()).toBe('')
    await page.context().close()
  })

  it('saves the code on Enter, drops the old session and leaves the setup page out of the history', async () => {
    const { page } = await openSetup({ stored: SESSION })
    await page.locator('#business-code').fill('4506')
    await page.locator('#business-code').press('Enter')
    await page.waitForURL(`${server.origin}/index.html`)
    expect(await storage(page)).toEqual({ [CODE_KEY]: '4506', token: null, uid: null, bi: null })
    await expectSetupPageNotInHistory(page)
    await page.context().close()
  })

  it('reports storage that refuses the code, keeps the button usable and succeeds on retry', async () => {
    const { page } = await openSetup({
      initScript: `
        window.__refuseStorage = true;
        const setItem = Storage.prototype.setItem;
        Storage.prototype.setItem = function (key, value) {
          if (window.__refuseStorage) throw new DOMException('full', 'QuotaExceededError');
          return setItem.call(this, key, value);
        };`,
    })
    const button = page.locator('#continue')
    await page.locator('#business-code').fill('4506')
    await button.click()
    expect(await page.locator('#code-error').innerText()).toBe(SAVE_FAILED)
    expect(await button.isEnabled()).toBe(true)
    expect(await button.innerText()).toBe('Continue to Tillro')
    expect(page.url()).toContain('/native/setup.html')

    await page.evaluate(() => ((window as unknown as { __refuseStorage: boolean }).__refuseStorage = false))
    await button.click()
    await page.waitForURL(`${server.origin}/index.html`)
    expect((await storage(page))[CODE_KEY]).toBe('4506')
    await page.context().close()
  })
})

describe('first-run page: security policy and network', () => {
  it('runs under the shell policy without a violation and loads nothing but its own mark', async () => {
    const opened = await openSetup()
    const { page } = opened
    const response = await page.reload()
    expect(response?.headers()['content-security-policy']).toBe(server.policy)

    await page.locator('#business-code').pressSequentially('12')
    await page.locator('#continue').click()
    await page.locator('#business-code').pressSequentially('34')
    expect(await opened.violations()).toEqual([])
    expect(opened.cspConsoleErrors).toEqual([])
    const paths = opened.requests.map((url) => {
      const parsed = new URL(url)
      expect(parsed.origin).toBe(server.origin)
      return parsed.pathname
    })
    expect(new Set(paths)).toEqual(new Set(['/native/setup.html', '/brand/tillro/mark.png']))

    // The detector itself works: a request the policy forbids is reported.
    await page.evaluate(() => fetch('https://blocked.invalid/').catch(() => undefined))
    await expect.poll(() => opened.violations()).toEqual(['connect-src https://blocked.invalid/'])
    await page.context().close()
  })
})
