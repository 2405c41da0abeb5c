/**
 * Steps the browser tests share once signed in: the demo company's stored
 * entries, opening a business from the menu and a page from its sidebar,
 * choosing from a kit select, toasts watched for and dismissed, screenshots
 * kept for people to look at, the stand-in's records as the client decodes
 * them, and uploads handed to the stand-in.
 */
import { expect } from 'vitest'
import { mkdirSync, rmSync, writeFileSync } from 'node:fs'
import { request as httpsRequest } from 'node:https'
import { basename, join } from 'node:path'
import type { Locator, Page, PageScreenshotOptions, Route } from 'playwright-core'
import { REPO_ROOT } from './static-server'
import { installedKey } from '../../../web/foundation/desktop/installPrompt'
import { loadLocalTls } from '../../../peer/tls'
import type { Peer } from '../../../peer/server'

/** Web storage of a device linked to the demo company, its install prompt answered. */
export const DEMO_STORAGE: Record<string, string> = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }

/** Opens a business from the menu (a user bound to it may already be there) and waits for its sidebar. */
export async function openBusiness(page: Page, businessId: number): Promise<void> {
  const tile = page.locator(`[data-testid="menu-tile"][data-business="${businessId}"]`)
  if (await tile.count()) await tile.click()
  await page.getByTestId('sidebar-entry').first().waitFor()
}

/** Opens a page of a sidebar group ("inventory", "products" → inventory/products), unfolding the group when needed. */
export async function openSidebarChild(page: Page, group: string, child: string): Promise<void> {
  const entry = page.locator(`[data-testid="sidebar-child"][data-id="${group}/${child}"]`)
  if ((await entry.count()) === 0) await page.locator(`[data-testid="sidebar-entry"][data-id="${group}"] button`).first().click()
  await entry.locator('button').first().click()
}

/** Picks an option of a kit select by its exact text. */
export async function chooseOption(page: Page, testId: string, option: string): Promise<void> {
  await page.getByTestId(testId).click()
  await page.getByRole('option', { name: option, exact: true }).click()
}

/** The browser's answer when it has no frame of the page to give (Page.captureScreenshot). */
const CAPTURE_REFUSED = /Unable to capture screenshot/
/** How many times a picture is asked for before the test goes on without it. */
export const CAPTURE_ATTEMPTS = 4

/** What a kept screenshot is taken of: a page, or one part of it. */
export interface Capturable {
  screenshot(options: { path: string }): Promise<unknown>
}

const isLocator = (target: Page | Locator): target is Locator => typeof (target as Partial<Locator>).page === 'function'

/**
 * Takes a picture kept for people to look at (never compared) to `path`.
 * The browser may refuse one while it has no frame of the page to give (a
 * page still being laid out or drawn on a busy machine): each attempt waits
 * for the page to draw a frame first, and after CAPTURE_ATTEMPTS refusals
 * the test goes on without the picture, which a `<name>.png.missing.txt`
 * beside it and a line in the test's output then say. Every other failure
 * (the part shown never appears, the page is gone) fails the test as before.
 */
export async function keepScreenshot(
  target: Capturable,
  path: string,
  options: Record<string, unknown> = {},
  frameDrawn: () => Promise<unknown> = () => Promise.resolve(),
): Promise<boolean> {
  const missing = `${path}.missing.txt`
  let refusal = ''
  for (let attempt = 1; attempt <= CAPTURE_ATTEMPTS; attempt++) {
    // Only the capture's own answer counts: a page that cannot run a script right now is told by the capture.
    await frameDrawn().catch(() => {})
    try {
      await target.screenshot({ ...options, path })
      rmSync(missing, { force: true })
      return true
    } catch (e) {
      refusal = e instanceof Error ? e.message : String(e)
      if (!CAPTURE_REFUSED.test(refusal)) throw e
    }
  }
  // No older picture left to pass for this run's.
  rmSync(path, { force: true })
  const note = `no screenshot ${basename(path)}: the browser refused ${CAPTURE_ATTEMPTS} times: ${refusal.split('\n')[0]}`
  writeFileSync(missing, `${note}\n`)
  console.warn(note)
  return false
}

/**
 * How long a picture waits for the page's frames before it is asked for all
 * the same: a test that pauses the page's clock also holds its animation
 * frames, and the capture then tells for itself whether it can be taken.
 */
export const FRAME_WAIT_MS = 2000

/**
 * Resolves once the page has drawn a frame since the call (two animation
 * frames go by), or after FRAME_WAIT_MS when the page's frames are held.
 */
export function frameDrawn(page: Page): Promise<void> {
  const drawn = page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))))
  let timer: ReturnType<typeof setTimeout> | undefined
  const held = new Promise<void>((resolve) => (timer = setTimeout(resolve, FRAME_WAIT_MS)))
  return Promise.race([drawn, held]).finally(() => clearTimeout(timer))
}

/**
 * A screenshot of a page or of one part of it (a locator) kept for people
 * to look at, at `options.path`: taken as `keepScreenshot` takes them, so a
 * picture the browser cannot give never fails the test.
 */
export function screenshotTo(target: Page | Locator, { path, ...options }: PageScreenshotOptions & { path: string }): Promise<boolean> {
  if (!isLocator(target)) return keepScreenshot(target, path, options, () => frameDrawn(target))
  // A part of a page is pictured as it is: the whole-page option is for pages.
  const { fullPage: _whole, clip: _clip, ...partOptions } = options
  return keepScreenshot(target, path, partOptions, () => frameDrawn(target.page()))
}

/** Screenshots under build/test-reports/<area>/ (see `screenshotTo`), whole pages unless the options say otherwise. */
export function screenshotsOf(area: string, defaults: Omit<PageScreenshotOptions, 'path'> = { fullPage: true }) {
  const dir = join(REPO_ROOT, 'build/test-reports', area)
  mkdirSync(dir, { recursive: true })
  return (target: Page | Locator, name: string, options: Omit<PageScreenshotOptions, 'path'> = {}) =>
    screenshotTo(target, { ...defaults, ...options, path: join(dir, `${name}.png`) })
}

/** A watch for a toast, started by `watchToast`. */
export interface ToastWatch {
  /** Resolves once a toast showing every text has been on the page since the watch started. */
  shown(): Promise<void>
}

/**
 * Watches the page from now on for a toast showing every one of `texts` (a
 * message, and its title if the test names it). A toast goes by itself a
 * second after it shows, which on a busy machine can be sooner than a test
 * gets back from the action that brings it: so the watch starts before that
 * action, and the page notes the toast itself the moment it is added.
 *
 *   const saved = await watchToast(page, 'Supplier Created')
 *   await page.getByTestId('supplier-save').click()
 *   await saved.shown()
 */
export async function watchToast(page: Page, ...texts: string[]): Promise<ToastWatch> {
  const id = await page.evaluate((wanted) => {
    const w = window as unknown as { __toastWatches?: { seen: boolean }[] }
    const watches = (w.__toastWatches ??= [])
    const watch = { seen: false }
    const look = () => {
      for (const toast of document.querySelectorAll('[data-testid="notification-toast"]')) {
        if (wanted.every((text) => (toast.textContent ?? '').includes(text))) watch.seen = true
      }
      if (watch.seen) observer.disconnect()
    }
    const observer = new MutationObserver(look)
    observer.observe(document, { childList: true, subtree: true, characterData: true })
    look()
    return watches.push(watch) - 1
  }, texts)
  return {
    shown: () =>
      expect
        .poll(() => page.evaluate((i) => (window as unknown as { __toastWatches?: { seen: boolean }[] }).__toastWatches?.[i]?.seen === true, id), {
          message: `a toast showing ${texts.map((t) => JSON.stringify(t)).join(' and ')}`,
        })
        .toBe(true),
  }
}

/** Runs `action` and waits for the toast showing `texts` that it brings, watched for from before the action (see `watchToast`). */
export async function toastFrom(page: Page, texts: string | string[], action: () => Promise<unknown>): Promise<void> {
  const watch = await watchToast(page, ...(Array.isArray(texts) ? texts : [texts]))
  await action()
  await watch.shown()
}

/** Dismisses the toasts on show, so that a screenshot shows the page under them. */
export async function dismissToasts(page: Page): Promise<void> {
  const toasts = page.getByTestId('notification-toast')
  for (let i = 0; i < 10 && (await toasts.count()) > 0; i++) {
    // Pressed where the toasts are now: a toast goes by itself within a
    // second, often while a pointer click still waits for it to hold still,
    // and that click would then wait out its time for a toast that is gone.
    await toasts.evaluateAll((shown) => {
      for (const toast of shown) for (const b of toast.querySelectorAll('button')) if (b.textContent?.trim() === 'Dismiss') b.click()
    })
    // The next toast of the queue (if any) shows once the page has drawn the dismissal.
    await page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))))
  }
  await toasts.first().waitFor({ state: 'detached', timeout: 5000 }).catch(() => {})
}

/**
 * Waits until the page's finite CSS animations and transitions have ended
 * (a dialog fading in, a sidebar sliding), so a screenshot shows where they
 * stop; endless ones (a spinner) are not waited for. Two frames go by first,
 * so a transition that a class change starts on the next frame is seen.
 */
export async function animationsSettled(page: Page): Promise<void> {
  await page.evaluate(() => new Promise<void>((resolve) => requestAnimationFrame(() => requestAnimationFrame(() => resolve()))))
  await page.waitForFunction(() =>
    document.getAnimations().every((a) => a.playState !== 'running' || !Number.isFinite(Number(a.effect?.getComputedTiming().endTime))),
  )
}

/** Screenshots as `screenshotsOf` takes them, the toasts dismissed first. */
export function clearScreenshotsOf(area: string, defaults: Omit<PageScreenshotOptions, 'path'> = { fullPage: true }) {
  const shot = screenshotsOf(area, defaults)
  return async (page: Page, name: string, options: Omit<PageScreenshotOptions, 'path'> = {}) => {
    await dismissToasts(page)
    await shot(page, name, options)
  }
}

/** A collection of records the stand-in holds for a business, decoded as the client decodes them. */
export function heldRecords<R>(peer: Peer, businessId: number, name: string, make: () => { decode(o: never): R }): R[] {
  const col = peer.company.collectionsOf(businessId).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o as never)) : []
}

/** The page's requests for uploads, as `page.route` matches them. */
export const UPLOADS = '**/uploads/**'

/**
 * In a browser the page uploads to (and reads pictures from) its own host;
 * routed here (`page.route(UPLOADS, uploadsTo(peer))`), they go to the
 * stand-in, as the service's front sends them, and its reply comes back.
 * `seen` hears each request's method and path.
 */
export function uploadsTo(peer: Peer, seen?: (method: string, path: string) => void): (route: Route) => Promise<void> {
  return async (route) => {
    const req = route.request()
    const path = new URL(req.url()).pathname
    seen?.(req.method(), path)
    const body = req.postDataBuffer()
    const asked = await req.allHeaders()
    const headers: Record<string, string> = {}
    for (const k of ['content-type', 'authorization']) if (asked[k]) headers[k] = asked[k]
    const reply = await new Promise<{ status: number; type: string; body: Buffer }>((resolve, reject) => {
      const out = httpsRequest(
        { host: peer.host, port: peer.port, path, method: req.method(), headers, ca: loadLocalTls().ca, servername: 'localhost' },
        (res) => {
          const chunks: Buffer[] = []
          res.on('data', (c: Buffer) => chunks.push(c))
          res.on('end', () => resolve({ status: res.statusCode ?? 500, type: String(res.headers['content-type'] ?? ''), body: Buffer.concat(chunks) }))
          res.on('error', reject)
        },
      )
      out.on('error', reject)
      out.end(body ?? undefined)
    })
    await route.fulfill({ status: reply.status, contentType: reply.type, body: reply.body })
  }
}

/**
 * Resizes a staff page's window and waits until the client has taken the
 * new width: it reads it on the window's resize event, which comes after
 * the resize itself, and only from then shows (or hides) what a phone's
 * layout shows, such as the overlay of an open menu.
 */
export async function resizeTo(page: Page, viewport: { width: number; height: number }): Promise<void> {
  await page.setViewportSize(viewport)
  await expect.poll(() => inClientStore(page, 's.device.isMobile')).toBe(viewport.width < 1024)
}

/** Evaluates an expression over the page's client store `s` (reached through the mounted app, as devtools do). */
export function inClientStore(page: Page, expr: string, arg?: unknown): Promise<unknown> {
  return page.evaluate(
    ([e, a]) => {
      const app = (document.querySelector('#app') as unknown as { __vue_app__?: { config: { globalProperties: Record<string, unknown> } } }).__vue_app__
      const pinia = app?.config.globalProperties.$pinia as { _s: Map<string, unknown> } | undefined
      const s = pinia?._s.get('tlrState')
      if (!s) return undefined
      return new Function('s', 'arg', `return (${e})`)(s, a)
    },
    [expr, arg] as const,
  )
}
