/**
 * Debian's Chromium, headless, driven through playwright-core: its headless
 * shell (package chromium-headless-shell) where installed, else the full
 * browser started headless. The shell draws pages with the same engine but
 * without the full browser around them, and a whole run of the browser tests
 * takes a good tenth less CPU with it (measured on two cores).
 *
 *   const chromium = await launchChromium()
 *   const page = await chromium.newPage()   // fresh context: empty storage
 *   ...
 *   await chromium.close()
 *
 * One browser serves the test files a test process runs one after the other
 * while they ask for the same flags, started on first use: starting it for
 * each file cost seconds of a busy machine. Every browser trusts the
 * stand-in's loopback certificate (by its key alone, see peer-web.ts), asked
 * for or not, so that files against the stand-in and files without it share
 * it too. What a file gets is its own handle on it: each
 * `newPage()` or `newContext()` opens a new, empty browser context (storage,
 * caches and service workers of its own; Playwright starts the browser with
 * a fresh temporary profile folder it deletes on exit), and `close()` closes
 * the handle's contexts and leaves the browser to the next file. A browser
 * that went away is started again.
 *
 * Chromium raises the priority of its own browser and compositor threads
 * when it may (as root); with two test files side by side, one file's
 * browser then starves the other file's page of the CPU. Where this process
 * may raise priorities, Chromium is started without that right (setpriv),
 * so every process of every test competes as an equal, as for a desktop user.
 */
import { existsSync, readFileSync } from 'node:fs'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium as playwright, type Browser, type BrowserContext, type BrowserContextOptions, type Page } from 'playwright-core'
import { trustPeerCertificate } from './peer-web'
import { LOCAL_DIR } from '../../../peer/tls'

const HEADLESS_SHELL = '/usr/lib/chromium/chromium-headless-shell'

export const CHROMIUM_PATH = process.env.TILLRO_CHROMIUM ?? (existsSync(HEADLESS_SHELL) ? HEADLESS_SHELL : '/usr/bin/chromium')

/**
 * Features off besides those Playwright turns off (a second
 * --disable-features flag would replace Playwright's list, so both go in one):
 * Playwright's, and the omnibox popups that each new browser window of the
 * full browser preloads in two renderers of their own, which no test shows.
 */
const DISABLED_FEATURES = [
  // Playwright's own list (playwright-core's chromiumSwitches)
  'AvoidUnnecessaryBeforeUnloadCheckSync',
  'DestroyProfileOnBrowserClose',
  'HttpsUpgrades',
  'HttpsFirstBalancedModeAutoEnable',
  'LensOverlay',
  'MediaRouter',
  'PaintHolding',
  'SuppressFullscreenFromUnfocusedView',
  'ThirdPartyStoragePartitioning',
  'AvoidCorsURLLoaderRestartOnRedirect',
  'OptimizationHints',
  'NetworkTimeServiceQuerying',
  'AimEnabled',
  'PreconnectToSearch',
  // the omnibox popups
  'WebUIOmniboxPopup',
  'WebUIOmniboxAimPopup',
  'WebUIOmniboxFullPopup',
]

/** Flags of every browser test: no sandbox (containers), no GPU, and no traffic of the browser's own. */
export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  `--disable-features=${DISABLED_FEATURES.join(',')}`,
]

export interface LaunchOptions {
  /** Extra command-line flags, for example to trust one test certificate. */
  args?: string[]
}

export interface Chromium {
  readonly browser: Browser
  /** A page in a new, empty browser context; closed with the handle. */
  newPage(options?: BrowserContextOptions): Promise<Page>
  /** A new, empty browser context, for tests that need several pages sharing storage. */
  newContext(options?: BrowserContextOptions): Promise<BrowserContext>
  /** Closes every context of the handle; the browser stays for the next file. Safe to call twice. */
  close(): Promise<void>
}

const SETPRIV = '/usr/bin/setpriv'
const EQUAL_PRIORITY = fileURLToPath(new URL('./chromium-equal-priority.sh', import.meta.url))
const CAP_SYS_NICE = 23n

/** Whether this process may raise priorities (and so would Chromium, started from it). */
function mayRaisePriority(): boolean {
  try {
    const line = readFileSync('/proc/self/status', 'utf8').match(/^CapEff:\s*([0-9a-f]+)$/m)
    return line !== null && ((BigInt(`0x${line[1]}`) >> CAP_SYS_NICE) & 1n) === 1n
  } catch {
    return false
  }
}

function launchOptions(args: string[]) {
  const common = { headless: true, args: [...CHROMIUM_ARGS, ...args] }
  if (!mayRaisePriority() || !existsSync(SETPRIV)) return { ...common, executablePath: CHROMIUM_PATH }
  return { ...common, executablePath: EQUAL_PRIORITY, env: { ...process.env, TILLRO_CHROMIUM_BINARY: CHROMIUM_PATH } }
}

/**
 * This process's browser and its extra flags. A file that needs other flags
 * gets a browser of its own flags instead, the last one closed once no file
 * holds a handle on it.
 */
let current: { key: string; browser: Promise<Browser>; handles: number } | undefined

async function browserFor(args: string[]): Promise<{ browser: Browser; release(): void }> {
  const key = JSON.stringify(args)
  if (current !== undefined && current.key !== key && current.handles === 0) {
    const old = current.browser
    current = undefined
    await old.then((b) => b.close()).catch(() => {})
  }
  if (current === undefined || current.key !== key || !(await current.browser.then((b) => b.isConnected()).catch(() => false))) {
    current = { key, browser: playwright.launch(launchOptions(args)), handles: 0 }
  }
  const entry = current
  entry.handles++
  try {
    const browser = await entry.browser
    return { browser, release: () => void entry.handles-- }
  } catch (e) {
    entry.handles--
    if (current === entry) current = undefined
    throw e
  }
}

/** The flags asked for, with the trust in the loopback certificate (where set-up made it) that every browser gets. */
function flagsFor(asked: string[]): string[] {
  const trust = existsSync(join(LOCAL_DIR, 'server.pem')) ? trustPeerCertificate() : []
  return [...new Set([...trust, ...asked])]
}

export async function launchChromium(options: LaunchOptions = {}): Promise<Chromium> {
  const { browser, release } = await browserFor(flagsFor(options.args ?? []))
  let contexts: BrowserContext[] = []
  let closed = false
  const newContext = async (contextOptions?: BrowserContextOptions) => {
    if (closed) throw new Error('this Chromium handle is closed')
    const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...contextOptions })
    contexts.push(context)
    return context
  }
  const closeAll = async (list: BrowserContext[]) => {
    for (const context of list) await context.close().catch(() => {})
  }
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
      const list = contexts
      contexts = []
      await closeAll(list)
      release()
    },
  }
}
