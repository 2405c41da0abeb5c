// Staff users and app updates in Chromium against the stand-in (company
// 4500): the super user (PIN 2580) adds a user with a PIN and two
// permissions, that user signs in with the PIN, and loses the sign-in when
// the login is turned off; then the super user broadcasts the published
// asset pack and the Linux release, which another signed-in page receives.
// An Android app older than the offered build shows the updater, driven
// here through a fake of the Android shell's plug-in.
// Screenshots are kept under build/test-reports/admin/.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { clientAgainstPeer, signInWithPin, type OpenOptions } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { pastReconnectBackOff } from './support/connection'
import { DEMO_STORAGE, screenshotsOf, toastFrom } from './support/pages'
import { MessageCode } from '../../web/foundation/messageCodes'
import { adminOf } from '../../peer/areas/admin/index'

const STORED = DEMO_STORAGE
const WIDE = { width: 1600, height: 1000 }

const app = clientAgainstPeer()
let feeds = ''
beforeAll(async () => {
  feeds = await mkdtemp(join(tmpdir(), 'tillro-feeds-'))
  await mkdir(join(feeds, 'assets'))
  await mkdir(join(feeds, 'releases'))
  await writeFile(join(feeds, 'assets/manifest.json'), JSON.stringify({ assetGeneration: 12, label: 'Web 12', shellApi: 1, url: 'https://x/12.zip', sha256: 'ab', size: 1 }))
  const release = { version: '1.0.6', notes: null, pub_date: '2026-12-16T07:30:00Z', file: 'Tillro-1.0.6.AppImage', signature: 'c2ln' }
  await writeFile(join(feeds, 'releases/release.json'), JSON.stringify(release))
  Object.assign(adminOf(app.peer.company)!.updates, { assetDir: join(feeds, 'assets'), releasesDir: join(feeds, 'releases') })
})
afterAll(async () => {
  if (feeds) await rm(feeds, { recursive: true, force: true })
})

const shot = screenshotsOf('admin')

type Frame = { c?: number; [k: string]: unknown }

// A page already on the announced generation hears of it without reloading.
const ON_GENERATION_12 = { ...STORED, 'tillro.assetGeneration': '12' }

/** A signed-in staff page whose received frames are kept; `pinPad` signs in by typing the PIN, as a user not in the demo seed must. */
async function signedIn(pin: string, stored: Record<string, string> = STORED, pinPad = false) {
  const received: Frame[] = []
  const options: OpenOptions = {
    viewport: WIDE,
    prepare: async (page) => {
      // Runs as time does; a test moves it past a wait whose end it has nothing to do with.
      await page.clock.install()
      page.on('websocket', (ws) => {
        ws.on('framereceived', (f) => {
          try {
            received.push(JSON.parse(String(f.payload)) as Frame)
          } catch {
            // not a frame of ours
          }
        })
      })
    },
  }
  if (!pinPad) return { ...(await openSignedIn(app, pin, stored, options)), received }
  const opened = await app.open(stored, options)
  await signInWithPin(opened.page, pin)
  return { ...opened, received }
}

async function openSystem(page: Page, entry: string) {
  await page.locator('[data-testid="menu-tile"][data-business="0"]').click()
  await page.locator(`[data-testid="sidebar-entry"][data-id="${entry}"] button`).click()
}


describe('staff users and app updates against the stand-in', () => {
  it('adds a user with a PIN and two permissions, who signs in with it until the login is turned off', async () => {
    const admin = await signedIn('2580')
    const { page } = admin
    await openSystem(page, 'users')
    await page.getByTestId('admin-users').waitFor()
    await expect.poll(() => page.getByTestId('user-row').count()).toBe(4)
    expect(await page.locator('[data-testid="users-figure"] [data-testid="figure-value"]').allTextContents()).toEqual(['4', '4', '0', '4'])
    await shot(page, 'users-list')

    await page.getByTestId('add-user').click()
    await page.getByTestId('form-username').fill('Njeri Clerk')
    await page.getByTestId('form-phone').fill('+254711000111')
    await page.getByTestId('form-password').fill('njeri-pass-2026')
    // letters are dropped as they are typed
    await page.getByTestId('form-pin').pressSequentially('43a21')
    expect(await page.getByTestId('form-pin').inputValue()).toBe('4321')
    await page.getByTestId('form-level').click()
    await page.getByRole('option', { name: 'Regular' }).click()
    await page.locator('[data-testid="permission-check"][data-permission="general.view_module"][data-business="2"]').click()
    await page.locator('[data-testid="permission-check"][data-permission="pos.sell"]').click()
    expect(await page.getByTestId('granted-count').textContent()).toBe('2')
    await shot(page, 'user-form')
    await toastFrom(page, 'User created succesfully!', () => page.getByTestId('save-user').click())
    const row = page.locator('[data-testid="user-row"]').filter({ hasText: 'Njeri Clerk' })
    await row.waitFor()
    expect(await row.getByTestId('user-permissions').textContent()).toBe('2 permissions')
    await shot(page, 'users-after-add')

    const njeri = await signedIn('4321', STORED, true)
    expect(await njeri.page.getByTestId('staff-shell').isVisible()).toBe(true)

    await row.getByTestId('toggle-login').click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Are you sure you want to disable login for user "Njeri Clerk"?' }).waitFor()
    await shot(page, 'users-disable-confirm')
    await toastFrom(page, 'User updated succesfully!', () => page.getByTestId('confirm-ok').click())
    await expect.poll(() => row.getByTestId('user-status').textContent()).toBe('Disabled')
    // Her page connects again after its back-off and starts afresh on sign-in.
    await pastReconnectBackOff(njeri.page)
    await njeri.page.getByTestId('pin-form').waitFor()

    // the edit form keeps the grants and never shows a secret
    await row.getByTestId('edit-user').click()
    expect(await page.getByTestId('form-password').inputValue()).toBe('')
    expect(await page.getByTestId('form-pin').inputValue()).toBe('')
    expect(await page.getByTestId('granted-count').textContent()).toBe('2')
    expect([...admin.errors, ...njeri.errors]).toEqual([])
    await njeri.page.close()
    await page.close()
  }, 120_000)

  it('broadcasts the published asset pack and the Linux release to the open pages', async () => {
    const admin = await signedIn('2580', ON_GENERATION_12)
    const other = await signedIn('3690', ON_GENERATION_12)
    const { page } = admin
    await openSystem(page, 'dashboard')
    await page.getByTestId('app-updates').click()
    await page.getByTestId('app-updates-page').waitFor()
    await expect.poll(() => page.locator('[data-fact="Version label"]').textContent()).toBe('Web 12')
    expect(await page.getByTestId('updates-scope').textContent()).toBe('System · Common app')
    expect(await page.locator('[data-testid="native-tile"][data-platform="linux"] [data-testid="native-version"]').textContent()).toBe('1.0.6')
    expect(await page.locator('[data-testid="native-tile"][data-platform="windows"] [data-testid="native-version"]').textContent()).toBe('Not published')
    expect(await page.locator('[data-testid="native-tile"][data-platform="windows"] [data-testid="broadcast-native"]').isDisabled()).toBe(true)
    await shot(page, 'app-updates')

    const asked: string[] = []
    page.on('dialog', (d) => {
      asked.push(d.message())
      void d.accept()
    })
    await page.getByTestId('broadcast-asset').click()
    await expect.poll(() => page.getByTestId('updates-notice').textContent()).toBe('Asset broadcast sent to 2 connected apps.')
    expect(await page.locator('[data-fact="Last recipients"]').textContent()).toBe('2 connected apps')
    await page.locator('[data-testid="native-tile"][data-platform="linux"] [data-testid="broadcast-native"]').click()
    await expect.poll(() => page.getByTestId('updates-notice').textContent()).toBe('linux update broadcast sent to 2 connected apps.')
    expect(asked).toEqual(['Broadcast asset Web 12 to the apps connected to Common app?', 'Broadcast linux 1.0.6 to the apps connected to Common app?'])
    await shot(page, 'app-updates-broadcast')

    await expect.poll(() => other.received.filter((f) => f.c === MessageCode.MESSAGE_ASSET_VERSION || f.c === MessageCode.MESSAGE_NATIVE_VERSION).map((f) => f.c)).toEqual([
      MessageCode.MESSAGE_ASSET_VERSION,
      MessageCode.MESSAGE_NATIVE_VERSION,
    ])
    expect(other.received.find((f) => f.c === MessageCode.MESSAGE_ASSET_VERSION)).toMatchObject({ assetGeneration: 12, reason: 'broadcast' })
    expect(admin.errors).toEqual([])
    await other.page.close()
    await page.close()
  }, 120_000)

  it('shows the updater to an outdated Android app, downloading and installing through the plug-in', async () => {
    app.peer.company.builds.android = {
      version: 240, versionName: '2.4.0', build: '240', hash: '9f2c4e1ab37d5c08e6f1aa', name: 'tillro-2.4.0.apk', url: '', sizeStr: '18.2 MB',
    }
    const { page, errors } = await app.open(STORED, {
      viewport: { width: 412, height: 915 },
      prepare: (p) =>
        p.addInitScript(() => {
          // The Android shell as the page sees it: its platform and the plug-in's promise and callback calls.
          const w = window as unknown as Record<string, unknown>
          const calls: unknown[] = []
          const listeners: Record<string, (data: unknown) => void> = {}
          const answers: Record<string, unknown> = {
            getBuild: { osName: 'Android 14', build: '230', version: 230, versionName: '2.3.0', businessId: 2 },
            checkFileExists: { exists: false },
            getDownloadProgress: { isActive: false, progress: 0 },
          }
          const methods = ['getBuild', 'processWebPayload', 'checkFileExists', 'getDownloadProgress', 'downloadUpdate', 'installUpdate', 'removeListener']
          w.CapacitorCustomPlatform = { name: 'android', plugins: {} }
          w.Capacitor = {
            PluginHeaders: [{ name: 'KemvarPlugin', methods: [...methods.map((name) => ({ name, rtype: 'promise' })), { name: 'addListener', rtype: 'callback' }] }],
            nativePromise: async (_plugin: string, method: string, options: unknown) => {
              calls.push([method, options])
              return answers[method] ?? {}
            },
            nativeCallback: (_plugin: string, _method: string, options: { eventName: string }, callback: (data: unknown) => void) => {
              listeners[options.eventName] = callback
              return options.eventName
            },
          }
          w.__fakeKemvar = { calls, emit: (event: string, data: unknown) => listeners[event]?.(data) }
        }),
    })
    const updater = page.getByTestId('android-updater')
    await updater.waitFor()
    expect(await updater.getAttribute('data-state')).toBe('ready')
    expect(await page.locator('[data-fact="Version:"]').textContent()).toBe('2.4.0')
    expect(await page.locator('[data-fact="Hash:"]').textContent()).toBe('9f2c4e1ab37d5c08')
    await shot(page, 'android-updater-ready')

    await page.getByTestId('updater-download').click()
    await expect.poll(() => updater.getAttribute('data-state')).toBe('downloading')
    const fake = (expr: string) => page.evaluate(expr)
    expect(await fake('JSON.stringify(__fakeKemvar.calls.filter((c) => c[0] === "downloadUpdate"))')).toBe(
      JSON.stringify([['downloadUpdate', { url: 'https://api.tillro.africa/2/apps/tillro-2.4.0.apk', filename: 'tillro-2.4.0.apk' }]]),
    )
    await fake('__fakeKemvar.emit("progress", { progress: 62.4 })')
    await expect.poll(() => page.getByTestId('updater-percent').textContent()).toBe('62%')
    await shot(page, 'android-updater-downloading')
    await fake('__fakeKemvar.emit("progress", { progress: 100 })')
    await expect.poll(() => updater.getAttribute('data-state')).toBe('complete')
    await page.getByTestId('updater-install').click()
    await expect.poll(() => fake('__fakeKemvar.calls.filter((c) => c[0] === "installUpdate").length')).toBe(1)
    await shot(page, 'android-updater-complete')
    expect(errors).toEqual([])
    await page.close()
  })
})
