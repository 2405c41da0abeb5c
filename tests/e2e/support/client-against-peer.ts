/**
 * One test file's web client against its own stand-in, in Chromium:
 *
 *   const app = clientAgainstPeer()       // before/after the file's tests
 *   const { page, errors } = await app.open({ 'tillro.businessCode': '4500' })
 *
 * The stand-in starts on a free port, the shared client build is served as a
 * client of it under the shell's policy, and Chromium (the test process's
 * own, see chromium.ts) trusts the stand-in's certificate alone (see
 * peer-web.ts). Each file has a stand-in and seeded data of its own; its
 * pages stay open until its last test (a test may go on with the page an
 * earlier one left), when everything is stopped.
 */
import { afterAll, beforeAll, expect } from 'vitest'
import type { Page } from 'playwright-core'
import { launchChromium, type Chromium } from './chromium'
import { startStaticServer, type StaticServer } from './static-server'
import { hostSwapFor, policyFor, trustPeerCertificate, webBuildDir } from './peer-web'
import { record, recordCpu, timed, timingFile } from './timings'
import { startPeer, type Peer, type PeerOptions } from '../../../peer/server'
import { shiftCalendar } from './fixed-clock'

export interface OpenOptions {
  viewport?: { width: number; height: number }
  /** Runs on the fresh page before its first navigation: listeners, init scripts. */
  prepare?: (page: Page) => unknown
}

export interface OpenedClient {
  page: Page
  /** Uncaught errors and console errors of the page. */
  errors: string[]
}

export interface ClientAgainstPeer {
  readonly peer: Peer
  readonly server: StaticServer
  readonly chromium: Chromium
  /**
   * Opens the client in a fresh browser context with these web storage
   * entries, set from another page of the origin first.
   */
  open(stored: Record<string, string>, options?: OpenOptions): Promise<OpenedClient>
}

export interface ClientOptions extends PeerOptions {
  /**
   * Starts the file's calendar at this instant (see fixed-clock.ts): in the
   * test process, so for the test and the stand-in it runs, and in every
   * page the file opens.
   */
  clock?: Date
}

/**
 * `options`: how the stand-in starts (for example `{ record: true }` to
 * read the frames it received) and where the file's calendar starts;
 * `browserArgs`: Chromium flags the file's tests need besides the stand-in's
 * certificate (a fake camera, say).
 */
export function clientAgainstPeer(options: ClientOptions = {}, browserArgs: string[] = []): ClientAgainstPeer {
  const { clock, ...peerOptions } = options
  let peer: Peer | undefined
  let server: StaticServer | undefined
  let chromium: Chromium | undefined
  let offset = 0
  let realCalendar: (() => void) | undefined

  beforeAll(async () => {
    timingFile(expect.getState().testPath ?? '')
    recordCpu('file-start')
    if (clock) {
      // Before the stand-in seeds its records, which it dates from today.
      offset = clock.getTime() - Date.now()
      realCalendar = shiftCalendar(offset)
    }
    peer = await timed('peer-start', () => startPeer(peerOptions))
    const root = await webBuildDir()
    server = await timed('static-start', () => startStaticServer({ root, policy: policyFor(started(peer)), transform: hostSwapFor(started(peer)) }))
    chromium = await timed('chromium-launch', () => launchChromium({ args: [...trustPeerCertificate(), ...browserArgs] }))
  })

  afterAll(async () => {
    recordCpu('file-end')
    await timed('chromium-close', async () => chromium?.close())
    await server?.close()
    await peer?.close()
    // The test process goes on to other files, on the real calendar.
    realCalendar?.()
  })


  const started = <T>(value: T | undefined): T => {
    if (value === undefined) throw new Error('the client against the stand-in is not started yet')
    return value
  }

  return {
    get peer() {
      return started(peer)
    },
    get server() {
      return started(server)
    },
    get chromium() {
      return started(chromium)
    },
    async open(stored, options = {}) {
      const origin = started(server).origin
      const page = await timed('new-page', () => started(chromium).newPage(options.viewport ? { viewport: options.viewport } : undefined))
      const errors: string[] = []
      page.on('pageerror', (e) => errors.push(e.message))
      page.on('console', (m) => {
        if (m.type() === 'error') errors.push(m.text())
      })
      // The page's calendar moves with the test process's (fixed-clock.ts).
      if (clock) await page.addInitScript(shiftCalendar, offset)
      await options.prepare?.(page)
      await page.goto(`${origin}/robots.txt`)
      await page.evaluate((items) => {
        for (const [k, v] of Object.entries(items)) localStorage.setItem(k, v)
      }, stored)
      await timed('page-goto', () => page.goto(`${origin}/index.html`))
      return { page, errors }
    },
  }
}

/** Types `pin` on the sign-in page and waits for the staff shell that signing in reloads into. */
export async function signInWithPin(page: Page, pin = '2580'): Promise<void> {
  await timed('pin-form', () => page.getByTestId('pin-form').waitFor())
  const start = performance.now()
  for (const d of pin) await page.getByTestId(`key-${d}`).click()
  await page.getByTestId('sign-in-submit').click()
  await page.getByTestId('staff-shell').waitFor()
  record({ step: 'sign-in', ms: Math.round(performance.now() - start) })
}
