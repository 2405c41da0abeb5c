// The customer portal and its administration in Chromium against the
// stand-in (company 4500). Demo portal accounts, also in README.md:
//
//   Water     Maji Safi Water        0722000111  maji-2026    Grace Wambui
//   Tenant    Riverside Apartments   0711222333  nyumba-2026  Peter Kamau (agreement not signed)
//   Shop      Duka Kuu Supermarket   0733567890  duka-2026    Amina Hassan (the shop's customer 4)
//   Car Wash  Sparkle Car Wash       0700123456  osha-2026    Brian Omondi (the car KCA 123X)
//
// The super user signs in with the PIN 2580. Screenshots are kept under
// build/test-reports/portal/ for people to look at; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { FIXED_NOW } from './support/fixed-clock'
import { openSignedIn } from './support/signed-in'
import { dismissToasts, resizeTo, screenshotTo } from './support/pages'
import { portalOf } from '../../peer/areas/portal/index'
import { utilityCustomerBooks } from '../../peer/areas/utility/index'
import { formatMoney } from '../../web/foundation/format/number'
import { verifySecret } from '../../peer/secrets'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import type { SFSObject } from '../../web/foundation/sfs/index'
import { PosCustomer, PosTicket } from '../../web/pos/core/records/index'
import { WashEntry } from '../../web/operations/carwash/records'

const SHOTS = join(REPO_ROOT, 'build/test-reports/portal')

const app = clientAgainstPeer({ clock: FIXED_NOW })
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

// As on a device where the app is installed: no install offer over the screenshots.
const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }

/** A screenshot; a whole-page one from the top, so that the sticky header is where a person sees it. */
async function shot(page: Page, name: string, fullPage = false) {
  if (fullPage) await page.evaluate(() => window.scrollTo(0, 0))
  await screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage })
}

/** The sign-in page of company 4500, customer side, in a fresh browser context. */
async function openCustomerSignIn(viewport?: { width: number; height: number }) {
  const opened = await app.open(STORED, { viewport })
  await opened.page.getByTestId('audience-customer').click()
  await opened.page.getByTestId('customer-sign-in').waitFor()
  return opened
}

async function portalSignIn(page: Page, service: string, phone: string, password: string) {
  await page.getByTestId('service-tiles').getByRole('button', { name: service }).click()
  await page.locator('#portal-phone').fill(phone)
  await page.locator('#portal-password').fill(password)
  await page.getByTestId('portal-submit').click()
  await page.getByTestId('portal-layout').waitFor()
}

/** The cards of the page in view, as label and value. */
const cardsOf = (page: Page) =>
  page.getByTestId('portal-card').evaluateAll((cards) => cards.map((c) => [c.querySelector('span.leading-tight')!.textContent!.trim(), c.querySelector('[data-testid="portal-card-value"]')!.textContent!.trim()]))

const kes = (amount: number) => `KES ${formatMoney(amount)}`
const cents = (x: number) => Math.round(x * 100)
/** "YYYY-MM-" of today on the file's calendar, the month the stand-in's "this month" cards count. */
const thisMonth = () => {
  const d = new Date()
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-`
}

/** A collection of one business as the stand-in holds it, this month's records and the older months'. */
function heldRecords(businessId: number, name: string): SFSObject[] {
  const col = app.peer.company.collectionsOf(businessId).get(name)
  const live = col?.kind === 'records' ? [...col.records.values()] : []
  return [...live, ...(app.peer.company.history.get(businessId)?.get(name)?.values() ?? [])]
}

const portalKeys = (page: Page) =>
  page.evaluate(() => Object.fromEntries(Object.keys(localStorage).filter((k) => k.startsWith('portal_')).map((k) => [k, localStorage.getItem(k)])))

describe('customer portal against the stand-in', () => {
  it('a water customer signs in, opens a reading photo from the statement and changes the password', async () => {
    const { page, errors } = await openCustomerSignIn()
    await shot(page, 'customer-sign-in')
    await portalSignIn(page, 'Water', '0722000111', 'maji-2026')
    await page.getByTestId('portal-dashboard').waitFor()
    await page.getByTestId('account-card').waitFor()
    expect(await page.getByTestId('portal-kind').textContent()).toBe('Water customer portal')
    expect(await page.getByTestId('account-name').textContent()).toBe('Grace Wambui')
    expect((await portalKeys(page)).portal_kind).toBe('utility')
    // the same account, rate and balance as the utility's own pages
    const books = utilityCustomerBooks(app.peer.company, 4, 42)!
    await expect.poll(() => page.getByTestId('portal-dashboard').innerText()).toContain(books.customer.address)
    const overview = await page.getByTestId('portal-dashboard').innerText()
    expect(overview).toContain(books.customer.account)
    expect(overview).toContain(`KES ${formatMoney(books.customer.rate)}`)
    expect(overview).toContain(`KES ${formatMoney(Math.abs(books.customer.balance))}`)
    await shot(page, 'water-dashboard', true)

    await page.getByTestId('portal-nav').filter({ hasText: 'Statement' }).click()
    await page.getByTestId('portal-statement').waitFor()
    const readings = page.getByTestId('portal-section').filter({ hasText: 'Meter readings' })
    await readings.getByTestId('portal-row').first().waitFor()
    await shot(page, 'water-statement', true)
    await readings.getByTestId('portal-row').first().click()
    const photo = page.getByTestId('photo-modal')
    await photo.waitFor()
    await expect.poll(() => page.getByTestId('photo-image').evaluate((img) => (img as HTMLImageElement).naturalWidth)).toBeGreaterThan(0)
    const link = page.getByTestId('photo-new-tab')
    expect(await link.getAttribute('target')).toBe('_blank')
    expect(await link.getAttribute('href')).toMatch(/^https:\/\/127\.0\.0\.1:\d+\/uploads\/4\/reading-\d+-[0-9a-f]{32}\.webp$/)
    await shot(page, 'water-photo')
    await page.keyboard.press('Escape')
    await photo.waitFor({ state: 'detached' })

    // the oldest reading's photo goes missing on the service
    app.peer.uploads.files.delete(books.readings[0].photo.replace(/^\/uploads\//, ''))
    await readings.getByTestId('portal-row').last().click()
    await page.getByTestId('photo-failed').waitFor()
    await shot(page, 'water-photo-missing')
    await page.keyboard.press('Escape')

    await page.getByTestId('portal-nav').filter({ hasText: 'Profile' }).click()
    await page.getByTestId('password-form').waitFor()
    await page.locator('#portal-current-password').fill('maji-2026')
    await page.locator('#portal-new-password').fill('maji-2027')
    await page.locator('#portal-confirm-password').fill('maji-2027')
    await page.getByTestId('password-save').click()
    await expect.poll(() => page.getByTestId('password-done').textContent()).toContain('Password changed successfully.')
    // the toast of the change dismissed, so that the screenshot shows the form
    await dismissToasts(page)
    await shot(page, 'water-profile', true)
    const grace = [...portalOf(app.peer.company)!.directory.accounts.values()].find((a) => a.name === 'Grace Wambui')!
    expect(await verifySecret('maji-2027', grace.passwordHash)).toBe(true)

    await page.getByTestId('portal-sign-out').click()
    await page.getByTestId('sign-in').waitFor()
    expect(await portalKeys(page)).toEqual({})
    expect(errors).toEqual([])
    await page.close()
  })

  it('a shop customer sees the shop\'s own customer record, purchases and balance, and opens a purchase', async () => {
    // Worked from the shop's records: customer 4, their tickets of this month and the balance the shop keeps.
    const amina = heldRecords(2, 'customers').map((o) => new PosCustomer().decode(o)).find((c) => c.id === 4)!
    const tickets = heldRecords(2, 'tickets').map((o) => new PosTicket().decode(o)).filter((t) => t.cid === 4).sort((a, b) => b.created.localeCompare(a.created))
    const month = tickets.filter((t) => t.created.startsWith(thisMonth()))
    const spent = month.reduce((sum, t) => sum + cents(t.total), 0) / 100
    const balance = amina.balance > 0 ? ['Credit', kes(amina.balance)] : ['Credit balance', kes(-amina.balance)]

    const { page, errors } = await openCustomerSignIn({ width: 1280, height: 800 })
    await portalSignIn(page, 'Shop', '0733567890', 'duka-2026')
    await page.getByTestId('account-card').waitFor()
    expect(await page.getByTestId('account-name').textContent()).toBe('Amina Hassan')
    expect(await page.getByTestId('portal-kind').textContent()).toBe('Shop customer portal')
    await expect.poll(() => cardsOf(page)).toEqual([
      ['Purchases this month', String(month.length)],
      ['Amount spent', kes(spent)],
      balance,
      ['Last purchase', tickets[0].created.slice(0, 10)],
    ])
    expect(await page.getByTestId('account-card').innerText()).toContain(amina.address)
    await shot(page, 'shop-dashboard', true)

    await page.getByTestId('portal-nav').filter({ hasText: 'Statement' }).click()
    const purchases = page.getByTestId('portal-section').filter({ hasText: 'Purchases' })
    await expect.poll(() => purchases.getByTestId('portal-row').count()).toBe(tickets.length)
    await shot(page, 'shop-statement', true)
    await purchases.getByTestId('portal-row').first().click()
    const sale = page.getByTestId('sale-modal')
    await sale.waitFor()
    await expect.poll(() => sale.getByTestId('sale-item').count()).toBeGreaterThan(0)
    expect(await sale.getByTestId('sale-amounts').innerText()).toContain(kes(tickets[0].total))
    await shot(page, 'shop-sale')
    await page.keyboard.press('Escape')
    await sale.waitFor({ state: 'detached' })
    // the same statement on a phone: each purchase a card, nothing past the right edge
    await page.setViewportSize({ width: 390, height: 844 })
    await expect.poll(() => page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390)
    await shot(page, 'shop-statement-phone')
    expect(errors).toEqual([])
    await page.close()
  })

  it('a car-wash customer sees the washes of their car, what is paid and what is owed', async () => {
    // Worked from the car wash's records: the washes of KCA 123X, those of this month, and the unconfirmed ones owed.
    const washes = heldRecords(7, 'washManual').map((o) => new WashEntry().decode(o)).filter((w) => w.name === 'KCA 123X').sort((a, b) => b.washtime.localeCompare(a.washtime))
    const month = washes.filter((w) => w.washtime.startsWith(thisMonth()))
    const paid = month.filter((w) => w.is_paid).reduce((sum, w) => sum + cents(w.paid_amount), 0) / 100
    const owed = washes.filter((w) => !w.is_paid).reduce((sum, w) => sum + cents(w.payable_amount), 0) / 100

    const { page, errors } = await openCustomerSignIn({ width: 390, height: 844 })
    await portalSignIn(page, 'Car Wash', '0700123456', 'osha-2026')
    await page.getByTestId('account-card').waitFor()
    expect(await page.getByTestId('account-name').textContent()).toBe('Brian Omondi')
    await expect.poll(() => cardsOf(page)).toEqual([
      ['Washes this month', String(month.length)],
      ['Amount spent', kes(paid)],
      ['Balance due', kes(owed)],
      ['Last wash', washes[0].washtime.slice(0, 10)],
    ])
    await shot(page, 'carwash-dashboard', true)

    await page.getByTestId('portal-tab').filter({ hasText: 'Statement' }).click()
    const rows = page.getByTestId('portal-section').filter({ hasText: 'Washes' }).getByTestId('portal-row')
    await expect.poll(() => rows.count()).toBe(washes.length)
    expect(await rows.first().innerText()).toContain(washes[0].is_paid ? 'Paid' : 'Unpaid')
    // nothing runs past the right edge of a phone
    expect(await page.evaluate(() => document.documentElement.scrollWidth)).toBeLessThanOrEqual(390)
    await shot(page, 'carwash-statement', true)
    await page.setViewportSize({ width: 1280, height: 800 })
    await shot(page, 'carwash-statement-wide')
    expect(errors).toEqual([])
    await page.close()
  })

  it('a tenant whose agreement is not signed sees it open and signs it', async () => {
    const { page, errors } = await openCustomerSignIn({ width: 390, height: 844 })
    await portalSignIn(page, 'Tenant', '0711222333', 'nyumba-2026')
    const contract = page.getByTestId('contract-modal')
    await contract.waitFor()
    await shot(page, 'tenant-contract')
    expect(await contract.getByTestId('contract-section').count()).toBe(25)
    await contract.getByTestId('contract-sign').click()
    await contract.waitFor({ state: 'detached' })
    await expect.poll(() => page.getByTestId('contract-thanks').textContent()).toContain('Contract signed successfully. Thank you.')
    await expect.poll(() => page.getByTestId('contract-banner').textContent()).toMatch(/Tenancy agreement\s*Signed \d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}/)
    await shot(page, 'tenant-signed')
    const peter = [...portalOf(app.peer.company)!.directory.accounts.values()].find((a) => a.name === 'Peter Kamau')!
    expect(peter.contract?.signed).toBe(true)

    // a reload resumes the portal session: the signed agreement no longer opens by itself
    await page.reload()
    await page.getByTestId('contract-banner').waitFor()
    expect(await page.getByTestId('contract-modal').count()).toBe(0)
    expect(errors).toEqual([])
    await page.close()
  })

  it('a super user opens Portal Access from the staff menu, filters, issues a temporary password and sets one', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1600, height: 900 } })
    await page.locator('[data-testid="menu-tile"][data-business="0"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="portal"] button').click()
    await page.getByTestId('portal-manager').waitFor()
    await page.getByTestId('account-row').first().waitFor()
    // the first portal business is chosen at the start
    expect(await page.getByTestId('manager-summary').textContent()).toMatch(/^Duka Kuu Supermarket · Shop · 1–\d+ of \d+$/)

    await page.getByTestId('filter-business').click()
    await page.getByRole('option', { name: 'Riverside Apartments · Tenant' }).click()
    await expect.poll(() => page.getByTestId('manager-summary').textContent()).toBe('Riverside Apartments · Tenant · 1–5 of 5')
    await page.getByTestId('filter-status').click()
    await page.getByRole('option', { name: 'Duplicate phone' }).click()
    await expect.poll(() => page.getByTestId('account-row').count()).toBe(2)
    await shot(page, 'manager-filtered', true)

    await page.getByTestId('show-all').click()
    await page.getByTestId('filter-search').fill('Grace')
    await page.getByTestId('filter-search').press('Enter')
    await expect.poll(() => page.getByTestId('manager-summary').textContent()).toBe('All businesses · 1–1 of 1')
    const grace = page.getByTestId('account-row').first()
    await grace.getByTestId('action-temporary').click()
    await page.getByTestId('temp-box').waitFor()
    const temporary = (await page.getByTestId('temp-password').textContent())!.trim()
    expect(temporary).toMatch(/^[A-Z2-9]{4}-[A-Z2-9]{4}$/)
    expect(await page.getByTestId('manager-success').textContent()).toContain('Temporary password generated.')
    await expect.poll(() => grace.textContent()).toContain('Temporary active')
    await shot(page, 'manager-temporary', true)

    await grace.getByTestId('action-set-password').click()
    const dialog = page.getByTestId('password-dialog')
    await dialog.waitFor()
    expect(await dialog.textContent()).toContain('Set a new password for Grace Wambui. Minimum 6 characters.')
    expect(await page.getByTestId('password-dialog-input').getAttribute('type')).toBe('password')
    await page.getByTestId('password-dialog-input').fill('karibu-grace')
    await shot(page, 'manager-set-password')
    await page.getByTestId('password-dialog-save').click()
    await expect.poll(() => page.getByTestId('manager-success').textContent()).toContain('Password updated. Existing portal sessions were revoked.')
    const account = [...portalOf(app.peer.company)!.directory.accounts.values()].find((a) => a.name === 'Grace Wambui')!
    expect(await verifySecret('karibu-grace', account.passwordHash)).toBe(true)
    expect(account.temp).toBeNull()
    await shot(page, 'manager-password-set', true)
    // on a narrower screen each account is a card with the same facts and actions
    await resizeTo(page, { width: 1280, height: 800 })
    await page.getByTestId('account-card').first().waitFor()
    expect(await page.getByTestId('account-card').first().textContent()).toContain('Grace Wambui')
    await shot(page, 'manager-cards', true)
    expect(errors).toEqual([])
    await page.close()
  })

  it('a kind without a label of its own is grey in the wide table and in the cards alike', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1600, height: 900 } })
    await page.locator('[data-testid="menu-tile"][data-business="0"]').click()
    await page.locator('[data-testid="sidebar-entry"][data-id="portal"] button').click()
    await page.getByTestId('portal-manager').waitFor()
    await page.getByTestId('show-all').click()
    await expect.poll(() => page.getByTestId('manager-summary').textContent()).toMatch(/^All businesses/)
    const kindColours = (item: 'account-row' | 'account-card') =>
      page.getByTestId(item).evaluateAll((els) =>
        Object.fromEntries(
          els.map((el) => {
            const kind = el.querySelector('[data-testid="account-kind"]')!
            return [kind.textContent!.trim(), getComputedStyle(kind).color]
          }),
        ),
      )
    // a quiet grey for the muted words of the page, whatever the theme holds
    const grey = await page.getByTestId('manager-summary').evaluate((el) => {
      const probe = document.createElement('span')
      probe.className = 'text-muted-foreground'
      el.append(probe)
      const colour = getComputedStyle(probe).color
      probe.remove()
      return colour
    })
    await page.getByTestId('account-row').first().waitFor()
    const table = await kindColours('account-row')
    expect(Object.keys(table)).toEqual(expect.arrayContaining(['carwash', 'Shop', 'Tenant', 'Water']))
    expect(table.carwash).toBe(grey)
    expect(table.Shop).not.toBe(grey)
    await shot(page, 'manager-kinds-table', true)

    await resizeTo(page, { width: 1280, height: 800 })
    await page.getByTestId('account-card').first().waitFor()
    expect(await kindColours('account-card')).toEqual(table)
    await shot(page, 'manager-kinds-cards', true)
    await resizeTo(page, { width: 390, height: 844 })
    const overlay = page.getByTestId('sidebar-overlay')
    if (await overlay.isVisible()) await overlay.click({ position: { x: 380, y: 400 } })
    await overlay.waitFor({ state: 'hidden' })
    // the closing menu slides away before the picture is taken
    await expect.poll(() => page.getByTestId('sidebar').evaluate((el) => el.getBoundingClientRect().right)).toBeLessThanOrEqual(0)
    await expect.poll(() => page.getByTestId('portal-manager').evaluate((el) => el.getBoundingClientRect().left)).toBeGreaterThanOrEqual(0)
    expect(await kindColours('account-card')).toEqual(table)
    await shot(page, 'manager-kinds-phone', true)
    expect(errors).toEqual([])
    await page.close()
  })
})
