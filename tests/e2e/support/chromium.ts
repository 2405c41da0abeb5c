/**
 * Debian's Chromium, headless, driven through playwright-core.
 *
 *   const chromium = await launchChromium()
 *   const page = await chromium.newPage()   // fresh context: empty storage
 *   ...
 *   await chromium.close()
 *
 * Playwright starts the browser with a fresh temporary profile folder
 * (--user-data-dir) of its own and deletes it on close, so runs never share
 * storage, caches or service workers. Each `newPage()` also opens its own
 * browser context, so pages of one test file do not see each other's storage.
 */
import { chromium as playwright, type Browser, type BrowserContext, type BrowserContextOptions, type Page } from 'playwright-core'

export const CHROMIUM_PATH = process.env.TILLRO_CHROMIUM ?? '/usr/bin/chromium'

/** Flags of every browser test: no sandbox (containers), no GPU, and no traffic of the browser's own. */
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
]

export interface LaunchOptions {
  /** Extra command-line flags, for example to trust one test certificate. */
  args?: string[]
}

export interface Chromium {
  readonly browser: Browser
  /** A page in a new, empty browser context; closed with the browser. */
  newPage(options?: BrowserContextOptions): Promise<Page>
  /** A new, empty browser context, for tests that need several pages sharing storage. */
  newContext(options?: BrowserContextOptions): Promise<BrowserContext>
  /** Closes every context and the browser; safe to call twice. */
  close(): Promise<void>
}

export async function launchChromium(options: LaunchOptions = {}): Promise<Chromium> {
  const browser = await playwright.launch({
    executablePath: CHROMIUM_PATH,
    headless: true,
    args: [...CHROMIUM_ARGS, ...(options.args ?? [])],
  })
  let closed = false
  const newContext = (contextOptions?: BrowserContextOptions) =>
    browser.newContext({ viewport: { width: 1280, height: 800 }, ...contextOptions })
  return {
    browser,
    newContext,
    async newPage(contextOptions) {
      const context = await newContext(contextOptions)
      return context.newPage()
    },
    async close() {
      if (closed) return
      closed = true
      for (const context of browser.contexts()) await context.close().catch(() => {})
      await browser.close()
    },
  }
}
