/**
 * The AppImage as a user has it: a copy outside the checkout, in a folder
 * whose name needs quoting, started with a fresh home folder under its own X
 * server (the suite runs under tools/with-display.sh). Its page adds it to the
 * application menu, learns of a newer release from the stand-in's release
 * feed, installs it through the web client's update offer and restarts; the
 * new process reports the new version from the same path, and the menu entry
 * starts that new release.
 *
 * The two AppImages come from tools/test-appimage.sh: TILLRO_APPIMAGE_OLD and
 * TILLRO_APPIMAGE_NEW, built from this tree as TILLRO_APPIMAGE_OLD_VERSION and
 * the higher TILLRO_APPIMAGE_NEW_VERSION.
 */
import { execFile } from 'node:child_process'
import { chmodSync, copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs'
import { createServer } from 'node:net'
import { join } from 'node:path'
import { promisify } from 'node:util'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { publishRelease, RELEASE_KEY } from '../../peer/releases'
import { RemotePage } from './support/remotePage'
import { processesWithEnv, startProcess, startStandIn, stopProcess, type Running } from './support/processes'

const run = promisify(execFile)

function required(name: string): string {
  const value = process.env[name]
  if (!value) throw new Error(`${name} is not set: run this suite through tools/test-appimage.sh`)
  return value
}

const OLD = required('TILLRO_APPIMAGE_OLD')
const NEW = required('TILLRO_APPIMAGE_NEW')
const OLD_VERSION = required('TILLRO_APPIMAGE_OLD_VERSION')
const NEW_VERSION = required('TILLRO_APPIMAGE_NEW_VERSION')
const HOME = required('HOME')

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const server = createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const port = (server.address() as { port: number }).port
      server.close(() => resolve(port))
    })
  })
}

/** A shell command through the page's bridge, as the web client calls it. */
const invoke = (cmd: string) => `globalThis.__TILLRO_SHELL__.invoke(${JSON.stringify(cmd)}, {})`

interface Status {
  supported: boolean
  currentVersion: string
  available: boolean
  version: string | null
  state: string
}

interface ShortcutStatus {
  supported: boolean
  installed: boolean
  appimagePath: string | null
  shortcutPath: string | null
}

describe('the AppImage on a user machine', () => {
  let work: string
  let appimage: string
  let releases: string
  let debugPort: number
  let peer: Running | undefined
  let app: Running | undefined
  let menuLaunch: Running | undefined
  const entry = join(HOME, '.local/share/applications/tillro.desktop')
  const icon = join(HOME, '.local/share/icons/hicolor/128x128/apps/tillro.png')

  beforeAll(async () => {
    work = mkdtempSync('/tmp/tillro-appimage-')
    // Blanks, quotes, a dollar and a backslash: each needs its escape in the
    // menu entry. (A percent sign is left to the unit tests: GLib's launcher
    // looks the program up before it reads "%%" back.)
    const folder = join(work, `My "Apps" $HOME \\ more`)
    mkdirSync(folder)
    appimage = join(folder, 'Tillro-Linux.AppImage')
    copyFileSync(OLD, appimage)
    chmodSync(appimage, 0o755)

    // The feed offers the running version first: nothing to install yet.
    releases = join(work, 'releases')
    publishRelease(OLD, { version: OLD_VERSION, dir: releases, key: RELEASE_KEY, name: 'Tillro-Linux.AppImage' })
    const feed = join(work, 'app-assets')
    mkdirSync(feed)
    peer = await startStandIn(releases, feed)

    debugPort = await freePort()
    app = startProcess([appimage], {
      env: { ...process.env, TILLRO_LOG: '1', WEBKIT_INSPECTOR_HTTP_SERVER: `127.0.0.1:${debugPort}` },
    })
    await app.lines.waitFor(new RegExp(`asset store ready .*\\(shell ${OLD_VERSION.replace(/\./g, '\\.')},`), 120_000)
  }, 240_000)

  afterAll(async () => {
    await stopProcess(app)
    await stopProcess(menuLaunch)
    for (const pid of processesWithEnv('TILLRO_TEST_LAUNCH', 'menu')) {
      try {
        process.kill(pid, 'SIGTERM')
      } catch {
        // already gone
      }
    }
    await stopProcess(peer)
    if (work) rmSync(work, { recursive: true, force: true })
  }, 60_000)

  it('adds itself to the application menu with an entry the desktop accepts', async () => {
    const page = await RemotePage.attach(debugPort, (url) => url.startsWith('tillro://localhost/'))
    try {
      const status = await page.evaluate<ShortcutStatus>(invoke('desktop_shortcut_install'))
      expect(status).toMatchObject({ supported: true, installed: true, appimagePath: appimage, shortcutPath: entry })
    } finally {
      page.close()
    }
    const checked = await run('desktop-file-validate', [entry]).then(
      (r) => r.stdout + r.stderr,
      (e: { stdout: string; stderr: string }) => `failed: ${e.stdout}${e.stderr}`,
    )
    expect(checked).toBe('')
    expect(readFileSync(icon).subarray(1, 4).toString()).toBe('PNG')
    expect(readFileSync(entry, 'utf8')).toContain(`\nX-Tillro-AppImage=${appimage}\n`)
  }, 180_000)

  it('installs the newer release from its page, replaces its own file and comes back as the new version', async () => {
    const oldMode = statSync(appimage).mode & 0o7777
    // Through the first-run page to the client, as a user types the company's code.
    let page = await RemotePage.attach(debugPort, (url) => url.startsWith('tillro://localhost/'))
    const url = await page.evaluate<string>('location.href')
    if (url.endsWith('/native/setup.html')) {
      await page.value(`(() => {
        const input = document.querySelector('#business-code')
        input.value = '4500'
        input.dispatchEvent(new Event('input', { bubbles: true }))
        input.form.requestSubmit()
        return true
      })()`)
      page.close()
      page = await RemotePage.attach(debugPort, (u) => u === 'tillro://localhost/index.html')
    }

    const events: { event: string; payload: { downloaded?: number; total?: number | null; percent?: number } | null }[] = []
    let restarting: () => void = () => {}
    const restarted = new Promise<void>((resolve) => (restarting = resolve))
    page.onConsole((text) => {
      if (!text.startsWith('update-event ')) return
      const e = JSON.parse(text.slice('update-event '.length))
      events.push(e)
      if (e.event === 'native-update-restarting') restarting()
    })
    await page.evaluate(`(async () => {
      for (const name of ['native-update-progress', 'native-update-restarting'])
        await globalThis.__TILLRO_SHELL__.listen(name, (e) => console.log('update-event ' + JSON.stringify({ event: name, payload: e.payload })))
      return true
    })()`)

    // Up to date until the newer release is published.
    const before = await page.evaluate<Status>(invoke('native_update_check'))
    expect(before).toMatchObject({ supported: true, currentVersion: OLD_VERSION, available: false, state: 'up_to_date' })

    publishRelease(NEW, { version: NEW_VERSION, dir: releases, key: RELEASE_KEY, name: 'Tillro-Linux.AppImage', notes: 'Faster receipts' })
    const offered = await page.evaluate<Status>(invoke('native_update_check'))
    expect(offered).toMatchObject({ supported: true, currentVersion: OLD_VERSION, available: true, version: NEW_VERSION, state: 'available' })

    // The service announces the release to open pages; the client's update
    // offer checks and installs it on its own. An announcement sent before the
    // page's socket is open reaches nobody, so it is repeated until it lands.
    for (let reached = 0, tries = 0; reached === 0; tries++) {
      if (tries === 120) throw new Error('no page of the app opened a socket to the stand-in')
      const from = peer!.lines.all.length
      peer!.child.stdin!.write(`native-version linux ${NEW_VERSION}\n`)
      const m = await peer!.lines.waitFor(/pushed native version linux \S+ to (\d+) socket/, 30_000, from)
      reached = Number(m[1])
      if (reached === 0) await new Promise((r) => setTimeout(r, 500))
    }
    // The process replaces itself right after it says so, so the page's last
    // words may not make it out; the new process's own log line is the proof.
    const newVersion = new RegExp(`asset store ready .*\\(shell ${NEW_VERSION.replace(/\./g, '\\.')},`)
    const back = app!.lines.waitFor(newVersion, 300_000)
    await Promise.race([restarted, back])
    await back
    page.close()

    // Progress as the page heard it: from nothing, growing, out of the announced length.
    const sizeNew = statSync(NEW).size
    const progress = events.filter((e) => e.event === 'native-update-progress').map((e) => e.payload!)
    expect(progress[0]).toEqual({ downloaded: 0, total: null, percent: 0 })
    expect(progress.length).toBeGreaterThan(2)
    let last = 0
    for (const p of progress.slice(1)) {
      expect(p.total).toBe(sizeNew)
      expect(p.downloaded).toBeGreaterThan(last)
      expect(p.percent).toBe(Math.floor((p.downloaded! * 100) / sizeNew))
      last = p.downloaded!
    }
    expect(last).toBeLessThanOrEqual(sizeNew)
    const restartingAt = events.findIndex((e) => e.event === 'native-update-restarting')
    if (restartingAt >= 0) expect(restartingAt).toBe(events.length - 1)

    // The same path now holds the new release, whole, with the old mode.
    expect(readFileSync(appimage).equals(readFileSync(NEW))).toBe(true)
    expect(statSync(appimage).mode & 0o7777).toBe(oldMode)

    // The business code is kept, so the new process goes straight on to the client.
    const again = await RemotePage.attach(debugPort, (u) => u === 'tillro://localhost/index.html')
    try {
      const now = await again.evaluate<Status>(invoke('native_update_check'))
      expect(now).toMatchObject({ supported: true, currentVersion: NEW_VERSION, available: false, state: 'up_to_date' })
      const shortcut = await again.evaluate<ShortcutStatus>(invoke('desktop_shortcut_status'))
      expect(shortcut).toMatchObject({ supported: true, installed: true, appimagePath: appimage })
    } finally {
      again.close()
    }
  }, 400_000)

  it('starts the updated release from the menu entry', async () => {
    expect(existsSync(entry)).toBe(true)
    // GLib's launcher reads the entry as a desktop does; the app it starts
    // writes its log to the launcher's output, which this test reads.
    menuLaunch = startProcess(['gio', 'launch', entry], {
      env: { ...process.env, TILLRO_LOG: '1', TILLRO_TEST_LAUNCH: 'menu' },
    })
    await menuLaunch.lines.waitFor(new RegExp(`asset store ready .*\\(shell ${NEW_VERSION.replace(/\./g, '\\.')},`), 120_000)
    const started = processesWithEnv('TILLRO_TEST_LAUNCH', 'menu').filter((pid) =>
      readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(`APPIMAGE=${appimage}`),
    )
    expect(started.length).toBeGreaterThan(0)
  }, 180_000)
})
