// System Management in Chromium against the stand-in (company 4500): the
// super user (PIN 2580) signs out another signed-in page from Staff
// Sessions, sends an SMS and follows its campaign, and restarts the
// server from the dashboard. Screenshots are kept under
// build/test-reports/admin/ for people to look at; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { pastReconnectBackOff } from './support/connection'
import { screenshotTo, toastFrom } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { MessageCode } from '../../web/foundation/messageCodes'
import { adminOf } from '../../peer/areas/admin/index'
import { RESTART_QUESTION } from '../../web/admin/systemActions'
import { CAMPAIGN_POLL_MS } from '../../web/admin/smsView'

const SHOTS = join(REPO_ROOT, 'build/test-reports/admin')
const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }
const WIDE = { width: 1600, height: 900 }

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

async function shot(page: Page, name: string) {
  await screenshotTo(page, { path: join(SHOTS, `${name}.png`) })
}

type Frame = { c?: number; [k: string]: unknown }

/** A signed-in staff page whose socket frames (both ways) are kept, parsed. */
async function signedIn(pin: string, viewport = WIDE) {
  const sent: Frame[] = []
  const received: Frame[] = []
  const parse = (payload: string | Buffer): Frame => {
    try {
      return JSON.parse(String(payload)) as Frame
    } catch {
      return {}
    }
  }
  const opened = await openSignedIn(app, pin, STORED, {
    viewport,
    prepare: async (page) => {
      // Runs as time does; a test moves it past a wait whose end it has nothing to do with.
      await page.clock.install()
      page.on('websocket', (ws) => {
        ws.on('framesent', (f) => sent.push(parse(f.payload)))
        ws.on('framereceived', (f) => received.push(parse(f.payload)))
      })
    },
  })
  return { ...opened, sent, received }
}

const sidebar = (page: Page, id: string) => page.locator(`[data-testid="sidebar-entry"][data-id="${id}"] button`).click()

/** Answers the next browser question, keeping its text. */
function answerNext(page: Page, accept: boolean, asked: string[]) {
  page.once('dialog', (d) => {
    asked.push(d.message())
    void (accept ? d.accept() : d.dismiss())
  })
}

describe('System Management against the stand-in', () => {
  it('staff sessions lists both signed-in pages and signs the other out, the list following by push', async () => {
    const admin = await signedIn('2580')
    const other = await signedIn('3690')
    const { page } = admin
    await page.locator('[data-testid="menu-tile"][data-business="0"]').click()
    await sidebar(page, 'staff-sessions')
    await page.getByTestId('system-sessions').waitFor()
    await expect.poll(() => page.getByTestId('session-row').count()).toBe(2)
    expect(await page.getByTestId('session-name').allTextContents()).toEqual(expect.arrayContaining(['Wanjiku Admin', 'Otieno Manager']))
    const figures = await page.getByTestId('figure-value').allTextContents()
    expect(figures).toEqual(['2', '2', '1', '1'])
    await shot(page, 'staff-sessions')

    const asked: string[] = []
    answerNext(page, true, asked)
    const otherRow = page.locator('[data-testid="session-row"][data-self="false"]')
    await toastFrom(page, 'Otieno Manager has been signed out.', () => otherRow.getByTestId('session-disconnect').click())
    // The signed-out page connects again after its back-off and starts afresh on sign-in.
    await pastReconnectBackOff(other.page)
    await other.page.getByTestId('pin-form').waitFor()
    expect(asked).toEqual([expect.stringMatching(/^Disconnect Otieno Manager from .+\?$/)])
    await expect.poll(() => page.getByTestId('session-row').count()).toBe(1)

    // the manager signs in again: the open list hears of it from the service
    const pushes = () => admin.received.filter((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE)
    const before = pushes().length
    const asks = admin.sent.filter((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS).length
    for (const d of '3690') await other.page.getByTestId(`key-${d}`).click()
    await other.page.getByTestId('sign-in-submit').click()
    await other.page.getByTestId('staff-shell').waitFor()
    await expect.poll(() => page.getByTestId('session-row').count(), { timeout: 10_000 }).toBe(2)
    expect(pushes().length).toBeGreaterThan(before)
    expect(admin.sent.filter((f) => f.c === MessageCode.MESSAGE_SYSTEM_SESSIONS).length).toBe(asks)
    await shot(page, 'staff-sessions-after-push')
    expect([...admin.errors, ...other.errors]).toEqual([])
    await other.page.close()
    await page.close()
  })

  it('the SMS manager shows the credit, sends to three numbers of which one is invalid, and follows the campaign to complete', async () => {
    const admin = await signedIn('2580')
    const { page } = admin
    await page.locator('[data-testid="menu-tile"][data-business="0"]').click()
    await sidebar(page, 'sms')
    await page.getByTestId('sms-manager').waitFor()
    await expect.poll(() => page.getByTestId('sms-balance').textContent()).toBe('1,234.50')
    expect(await page.getByTestId('sms-currency').textContent()).toBe('KES')

    await page.getByTestId('sms-phones').fill('0712000001, 0712000002\n12345')
    expect(await page.getByTestId('sms-count').textContent()).toContain('3 numbers entered.')
    await page.getByTestId('sms-message').fill('Karibu! The shop opens at 8 tomorrow. 😀')
    expect(await page.getByTestId('sms-length').textContent()).toMatch(/^\s*39 \/ 720\s*$/)
    await shot(page, 'sms-filled')
    await page.getByTestId('sms-send').click()

    const card = page.getByTestId('sms-campaign')
    await card.waitFor()
    expect(await page.getByTestId('campaign-skipped').textContent()).toBe('1 invalid or duplicate number skipped.')
    // The page asks for the campaign's figures at once (the stand-in finds it half sent) and again on a timer until it is
    // complete: once the first question is out, and with it the timer set, the clock moves on to the next.
    await expect.poll(() => admin.sent.filter((f) => f.c === MessageCode.MESSAGE_ADMIN_SMS_CAMPAIGN).length).toBeGreaterThan(0)
    await page.clock.fastForward(CAMPAIGN_POLL_MS)
    await expect.poll(() => page.getByTestId('campaign-status').textContent(), { timeout: 15_000 }).toBe('complete')
    expect(await card.locator('[data-label="Delivered"] dd').textContent()).toBe('2')
    // the balance is read again once the campaign completes
    await expect.poll(() => admin.sent.filter((f) => f.c === MessageCode.MESSAGE_ADMIN_SMS_BALANCE).length).toBe(2)
    await shot(page, 'sms-campaign-complete')
    expect(admin.errors).toEqual([])
    await page.close()
  })

  it('the dashboard asks before restarting and sends the restart once', async () => {
    const admin = await signedIn('2580')
    const { page } = admin
    await page.locator('[data-testid="menu-tile"][data-business="0"]').click()
    await sidebar(page, 'dashboard')
    await page.getByTestId('system-dashboard').waitFor()
    await shot(page, 'dashboard')

    const asked: string[] = []
    answerNext(page, false, asked)
    await page.getByTestId('restart').click()
    await expect.poll(() => asked.length).toBe(1)
    answerNext(page, true, asked)
    await toastFrom(page, 'System will restart shortly', () => page.getByTestId('restart').click())
    expect(asked).toEqual([RESTART_QUESTION, RESTART_QUESTION])
    expect(admin.sent.filter((f) => f.c === MessageCode.MESSAGE_SYSTEM_RESTART)).toHaveLength(1)
    expect(adminOf(app.peer.company)!.restarts).toBe(1)
    await shot(page, 'dashboard-restarted')

    // "App Updates" opens that page of the same business
    await page.getByTestId('app-updates').click()
    await page.getByTestId('app-updates-page').waitFor()
    expect(admin.errors).toEqual([])
    await page.close()
  })
})
