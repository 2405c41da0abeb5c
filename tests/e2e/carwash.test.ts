// The car wash in Chromium (with its fake camera) against the stand-in
// (company 4500, business 7, Sparkle Car Wash), signed in with the manager's
// PIN: a service and a washer added, a wash recorded with a captured photo,
// seen on the dashboard and in the washers' shares, its receipt sent, marked
// paid, corrected, each change coming back by sync. The washer records
// washes but may not change the price list: the service refuses and says so.
// Screenshots are kept under build/test-reports/carwash/ for people to look
// at.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, UPLOADS, clearScreenshotsOf, heldRecords, resizeTo, toastFrom, uploadsTo } from './support/pages'
import { sentReceipts } from '../../peer/areas/operations/carwash'
import { WashEntry, WashService, Washer } from '../../web/operations/carwash/records'
import { NAME_MAX } from '../../web/foundation/format/textLimits'

const WASH = 7
const MANAGER_PIN = '3690'
const WASHER_PIN = '4747'

const app = clientAgainstPeer({}, ['--use-fake-device-for-media-stream', '--use-fake-ui-for-media-stream'])
const shot = clearScreenshotsOf('carwash')

function held<R>(name: string, make: () => { decode(o: never): R }): R[] {
  return heldRecords(app.peer, WASH, name, make)
}

async function sidebar(page: Page, id: string) {
  await page.locator(`[data-testid="sidebar-entry"][data-id="${id}"] button`).first().click()
}

async function setting(page: Page, id: string) {
  await page.locator(`[data-testid="sidebar-child"][data-id="settings/${id}"] button`).first().click()
}

describe('the car wash against the stand-in', () => {
  it('takes no longer names than the service keeps, and refuses the washer a change of the price list', async () => {
    const { page, errors } = await openSignedIn(app, WASHER_PIN, DEMO_STORAGE, { viewport: { width: 1280, height: 800 }, prepare: (p) => p.route(UPLOADS, uploadsTo(app.peer)) })
    await page.locator(`[data-testid="menu-tile"][data-business="${WASH}"]`).click()
    await page.getByTestId('carwash-dashboard').waitFor()
    await sidebar(page, 'new-wash')
    await page.getByTestId('carwash-new').waitFor()
    await page.getByTestId('wash-name').fill('K'.repeat(5_000))
    expect((await page.getByTestId('wash-name').inputValue()).length).toBe(NAME_MAX)
    await sidebar(page, 'settings')
    await setting(page, 'services')
    await page.getByTestId('service-add').click()
    await page.getByTestId('service-name').fill('S'.repeat(5_000))
    expect((await page.getByTestId('service-name').inputValue()).length).toBe(NAME_MAX)

    const prices = held('washServices', () => new WashService()).map((s) => [s.id, s.name, s.price])
    await page.getByTestId('service-price').fill('1')
    await toastFrom(page, ['Create Failed', 'You do not have permission to do this.'], () => page.getByTestId('service-save').click())
    // The editor stays open with what was typed, and the price list is as it was.
    expect((await page.getByTestId('service-name').inputValue()).length).toBe(NAME_MAX)
    expect(held('washServices', () => new WashService()).map((s) => [s.id, s.name, s.price])).toEqual(prices)
    expect(errors).toEqual([])
  })

  it('adds a service and a washer, records a photographed wash, and follows it through receipt, payment and correction', async () => {
    const { page, errors } = await openSignedIn(app, MANAGER_PIN, DEMO_STORAGE, { viewport: { width: 1440, height: 1000 }, prepare: (p) => p.route(UPLOADS, uploadsTo(app.peer)) })
    await page.locator(`[data-testid="menu-tile"][data-business="${WASH}"]`).click()
    await page.getByTestId('carwash-dashboard').waitFor()
    await page.getByTestId('wash-card').first().waitFor()
    await shot(page, 'dashboard-today')

    // A service and a washer.
    await sidebar(page, 'settings')
    await setting(page, 'services')
    await page.getByTestId('carwash-services').waitFor()
    await page.getByTestId('service-add').click()
    await page.getByTestId('service-name').fill('Tyre Shine')
    await page.getByTestId('service-price').fill('250')
    await shot(page, 'service-editor')
    await page.getByTestId('service-save').click()
    await page.getByTestId('service-row').filter({ hasText: 'Tyre Shine' }).waitFor()
    const shine = held('washServices', () => new WashService()).find((s) => s.name === 'Tyre Shine')!
    expect([shine.price, shine.enabled]).toEqual([250, true])
    await shot(page, 'services')

    await setting(page, 'washers')
    await page.getByTestId('carwash-washers').waitFor()
    await page.getByTestId('washer-add').click()
    await page.getByTestId('washer-name').fill('Achieng Atieno')
    await page.getByTestId('washer-save').click()
    await page.getByTestId('washer-row').filter({ hasText: 'Achieng Atieno' }).waitFor()
    const achieng = held('washWashers', () => new Washer()).find((w) => w.name === 'Achieng Atieno')!
    await shot(page, 'washers')

    // A wash with a captured photo.
    await sidebar(page, 'new-wash')
    await page.getByTestId('carwash-new').waitFor()
    await page.getByTestId('wash-name').fill('KDK 808Z')
    await page.getByTestId('wash-washer').click()
    await page.getByRole('option', { name: 'Achieng Atieno' }).click()
    await page.getByTestId('wash-service-1').click()
    await page.getByTestId(`wash-service-${shine.id}`).click()
    await expect.poll(() => page.getByTestId('wash-payable').textContent()).toContain('550')
    await page.getByTestId('wash-paid').fill('500')
    await page.getByTestId('wash-short').waitFor()
    expect(await page.getByTestId('wash-submit').isDisabled()).toBe(true)
    await page.getByTestId('wash-paid').fill('600')
    await page.getByTestId('wash-short').waitFor({ state: 'detached' })

    await page.getByTestId('wash-take-photo').click()
    await page.waitForFunction(() => (document.querySelector('[data-testid="wash-camera"]') as HTMLVideoElement | null)?.videoWidth)
    await shot(page, 'new-wash-camera')
    await page.getByTestId('wash-capture').click()
    await page.getByTestId('wash-photo-upload').click()
    await page.getByTestId('wash-photo-change').waitFor()
    await shot(page, 'new-wash-ready')
    await page.getByTestId('wash-submit').click()
    await expect.poll(() => held('washManual', () => new WashEntry()).some((w) => w.name === 'KDK 808Z')).toBe(true)
    const saved = held('washManual', () => new WashEntry()).find((w) => w.name === 'KDK 808Z')!
    expect(saved).toMatchObject({ washer: achieng.id, services: `1,${shine.id}`, payable_amount: 550, paid_amount: 600, is_paid: false })
    expect(app.peer.uploads.files.get(saved.photo.replace(/^\/uploads\//, ''))?.subarray(8, 12).toString()).toBe('WEBP')
    await expect.poll(() => page.getByTestId('wash-name').inputValue()).toBe('')

    // On the dashboard and in the washers' shares.
    await sidebar(page, 'dashboard')
    await page.getByTestId('wash-search').fill('KDK 808')
    const card = page.getByTestId('wash-card').filter({ hasText: 'KDK 808Z' })
    await card.waitFor()
    expect(await card.textContent()).toContain('Unpaid')
    await shot(page, 'dashboard-search')
    await page.getByTestId('tab-performance').click()
    const mine = page.getByTestId('perf-washer').filter({ hasText: 'Achieng Atieno' })
    await mine.waitFor()
    expect(await mine.textContent()).toContain('240')
    await shot(page, 'performance')
    await page.getByTestId('tab-cars').click()

    // Receipt, payment status and a correction, each back by sync.
    await card.getByTestId('wash-view').click()
    await page.getByTestId('wash-detail').waitFor()
    await page.getByTestId('receipt-name').fill('Jane Wairimu')
    await page.getByTestId('receipt-print').click()
    await expect.poll(() => sentReceipts(app.peer.company).at(-1)?.wid).toBe(saved.id)
    expect(sentReceipts(app.peer.company).at(-1)!.data).toMatchObject({ receiptNumber: `w-#${saved.id}`, name: 'Jane Wairimu', vehiclePlate: 'KDK 808Z', washer: 'Achieng Atieno' })

    await page.getByTestId('detail-toggle-paid').click()
    await expect.poll(() => page.getByTestId('detail-status').textContent()).toContain('Payment Confirmed')
    expect(held('washManual', () => new WashEntry()).find((w) => w.id === saved.id)!.is_paid).toBe(true)
    await shot(page, 'detail-paid')

    await page.getByTestId('detail-edit').click()
    await page.getByTestId('edit-name').fill('KDK 809Z')
    await page.getByTestId('edit-paid').fill('650')
    await shot(page, 'edit')
    await page.getByTestId('edit-save').click()
    await expect.poll(() => page.getByTestId('detail-name').textContent()).toBe('KDK 809Z')
    expect(await page.getByTestId('detail-paid').textContent()).toContain('650')
    expect(held('washManual', () => new WashEntry()).find((w) => w.id === saved.id)).toMatchObject({ name: 'KDK 809Z', paid_amount: 650, washtime: saved.washtime })
    await shot(page, 'detail-corrected')

    // The list on a phone: its pager steps a page at a time.
    await page.getByTestId('detail-back').click()
    await page.getByTestId('wash-search').fill('')
    await resizeTo(page, { width: 390, height: 844 })
    // Choosing a page from the sidebar closes it on a phone.
    await sidebar(page, 'dashboard')
    await page.getByTestId('period-month').click()
    await page.getByRole('button', { name: 'Next' }).waitFor()
    await shot(page, 'dashboard-phone')
    expect(errors).toEqual([])
  }, 180_000)
})
