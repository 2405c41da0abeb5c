// A shell update that fails, seen in Chromium: the shell's page object is
// faked before the client loads (it offers a newer release and refuses to
// install it as a folder the user cannot write would), and the page's clock
// is paused so the first check and the while the failure is shown are run
// by the test, never waited for. A screenshot is kept under
// build/test-reports/shell/ for people to look at.
import { describe, expect, it } from 'vitest'
import { clientAgainstPeer } from './support/client-against-peer'
import { screenshotsOf } from './support/pages'
import { FAILURE_SHOWN_MS, FIRST_CHECK_DELAY_MS } from '../../web/foundation/desktop/nativeUpdateWatcher'

const app = clientAgainstPeer()
const shot = screenshotsOf('shell', { fullPage: false })

const DENIED = 'could not write the new AppImage into the folder /opt/apps: Permission denied'

describe('a native update that fails', () => {
  it('shows why in the update progress for a while, then hides it', async () => {
    const { page, errors } = await app.open(
      { 'tillro.businessCode': '4500' },
      {
        viewport: { width: 1280, height: 800 },
        async prepare(page) {
          await page.clock.install({ time: new Date(2026, 2, 2, 9, 0) })
          await page.clock.pauseAt(new Date(2026, 2, 2, 9, 0, 1))
          await page.addInitScript((denied) => {
            const w = window as unknown as Record<string, unknown>
            const handlers = new Map<string, ((e: unknown) => void)[]>()
            const emit = (event: string, payload: unknown) => (handlers.get(event) ?? []).forEach((h, id) => h({ event, id, payload }))
            const status = { supported: true, platform: 'linux', currentVersion: '1.0.4', available: true, version: '2.0.0', notes: null, date: null, size: null, installPermission: null, state: 'available', message: 'Tillro 2.0.0 is available.' }
            const calls: string[] = []
            w.__updateCalls = calls
            w.__TILLRO_SHELL__ = {
              invoke(cmd: string) {
                calls.push(cmd)
                if (cmd === 'native_update_check') return Promise.resolve(status)
                if (cmd === 'native_update_install') {
                  emit('native-update-progress', { downloaded: 0, total: null, percent: 0 })
                  emit('native-update-progress', { downloaded: 600, total: 1000, percent: 60 })
                  return Promise.reject(denied)
                }
                if (cmd === 'desktop_shortcut_status') return Promise.resolve({ supported: false, installed: false, appimagePath: null, shortcutPath: null, message: '' })
                return Promise.reject(`no such command here: ${cmd}`)
              },
              listen(event: string, handler: (e: unknown) => void) {
                handlers.set(event, [...(handlers.get(event) ?? []), handler])
                return Promise.resolve(() => {})
              },
            }
          }, DENIED)
        },
      },
    )
    await page.getByTestId('sign-in').waitFor()
    const progress = page.getByTestId('native-update-progress')
    expect(await progress.count()).toBe(0)

    await page.clock.runFor(FIRST_CHECK_DELAY_MS)
    await expect.poll(() => page.getByTestId('native-update-error').textContent()).toBe(DENIED)
    expect(await progress.getAttribute('data-state')).toBe('error')
    expect(await page.evaluate(() => (window as unknown as { __updateCalls: string[] }).__updateCalls.filter((c) => c.startsWith('native_update')))).toEqual([
      'native_update_check',
      'native_update_install',
    ])
    await shot(page, 'native-update-failed')

    await page.clock.runFor(FAILURE_SHOWN_MS - 1000)
    expect(await page.getByTestId('native-update-error').textContent()).toBe(DENIED)
    await page.clock.runFor(1000)
    await expect.poll(() => progress.count()).toBe(0)
    expect(errors).toEqual([])
  })
})
