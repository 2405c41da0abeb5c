// The rental business's premises in Chromium against the stand-in: the super
// user opens Riverside Apartments from the staff menu, adds a building and a
// unit in it, gives the unit a tenant, keeps its rent history, renames it,
// sends the tenant a welcome SMS, vacates them and finds them among the
// unit's previous tenants; then the dashboard's cards match what the
// stand-in holds. Every change shows only once the stand-in pushes it.
// Screenshots go to build/test-reports/rentals/.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { FIXED_NOW } from './support/fixed-clock'
import { openSignedIn } from './support/signed-in'
import { dismissToasts, screenshotTo } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { MessageCode } from '../../web/foundation/messageCodes'
import { formatLocalDate } from '../../web/foundation/format/date'
import { RentalBuilding, RentalTenant, RentalUnit, UnitRent } from '../../web/rentals/records'
import { tenantSmsOutbox } from '../../peer/areas/rentals/premises'

const SHOTS = join(REPO_ROOT, 'build/test-reports/rentals')
const RENTALS = 3
const app = clientAgainstPeer({ record: true, clock: FIXED_NOW })
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }
const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })

/** The stand-in's records of a collection of the rental business. */
function held<R extends { decode(o: import('../../web/foundation/sfs/index').SFSObject): R }>(name: string, make: () => R): R[] {
  const col = app.peer.company.collectionsOf(RENTALS).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o)) : []
}
const sentWith = (code: number) => app.peer.messages.received.filter((f) => f.code === code && f.message !== null).map((f) => f.message!)
/** Dismisses the toasts on show (rather than waiting for them to go by themselves), so that a screenshot shows the page. */
const toastsGone = dismissToasts

async function select(page: Page, testId: string, option: string) {
  await page.getByTestId(testId).click()
  await page.getByRole('option', { name: option, exact: true }).click()
}

describe('rental premises against the stand-in', () => {
  it('adds a building and a unit, lets, charges, renames, messages and vacates it, and shows the dashboard', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1440, height: 900 } })
    await page.locator(`[data-testid="menu-tile"][data-business="${RENTALS}"]`).click()
    await page.locator('[data-testid="sidebar-entry"][data-id="premises"] button').click()
    await page.getByTestId('rental-premises').waitFor()
    await expect.poll(() => page.getByTestId('building-card').count()).toBe(3)
    await shot(page, 'premises')

    // A building, created by the stand-in and shown once pushed.
    await page.getByTestId('add-building').click()
    await page.getByTestId('b-name').fill('Block D')
    await page.getByTestId('b-identifier').fill('RA-D')
    await page.getByTestId('b-location').fill('Thika, Kiambu')
    await shot(page, 'building-form')
    await page.getByTestId('b-submit').click()
    await expect.poll(() => page.getByTestId('building-card').count()).toBe(4)
    const building = held('buildings', () => new RentalBuilding()).find((b) => b.identifier === 'RA-D')!
    const card = page.locator(`[data-testid="building-card"][data-id="${building.id}"]`)
    await card.getByTestId('manage-units').click()
    await page.getByTestId('rental-building').waitFor()
    expect(await page.getByTestId('building-name').textContent()).toBe('Block D')
    expect(await page.getByTestId('bf-Occupancy Rate').textContent()).toBe('0%')

    // A unit in that building: the request names it.
    await page.getByTestId('add-unit').click()
    await page.getByTestId('u-name').fill('Garden Flat')
    await page.getByTestId('u-identifier').fill('D1')
    await select(page, 'u-type', 'One Bedroom')
    await page.getByTestId('u-submit').click()
    await page.getByTestId('unit-row').first().waitFor()
    expect(sentWith(MessageCode.MESSAGE_ADMIN_UNIT_UPDATE).map((m) => m.getLong('bid'))).toEqual([building.id])
    const unit = held('units', () => new RentalUnit()).find((u) => u.identifier === 'D1')!
    expect(unit.bid).toBe(building.id)
    expect(await page.getByTestId('unit-row').first().textContent()).toContain('One Bedroom')
    await toastsGone(page)
    await shot(page, 'building')

    // The vacant unit, and a tenant for it.
    await page.getByTestId(`view-unit-${unit.id}`).click()
    await page.getByTestId('rental-unit').waitFor()
    expect(await page.getByTestId('unit-title').textContent()).toBe('Block D - Unit D1')
    await page.getByTestId('no-tenant').waitFor()
    await shot(page, 'unit-vacant')
    await page.getByTestId('assign-tenant').click()
    await page.getByTestId('tenant-create-page').waitFor()
    const fill = { username: '0722444555', password: 'karibu-2026', firstname: 'Zawadi', lastname: 'Njeri', kid: '34567899', occupation: 'Architect', nok: 'Paul Njeri', noc: '0711999888' }
    for (const [k, v] of Object.entries(fill)) await page.getByTestId(`t-${k}`).fill(v)
    await select(page, 't-rdate', 'Day 5')
    await page.getByTestId('t-submit').click()
    await expect.poll(() => held('tenants', () => new RentalTenant()).find((t) => t.firstname === 'Zawadi')?.hid).toBe(unit.id)
    await page.getByRole('button', { name: 'Back To Unit' }).click()
    await page.getByTestId('current-tenant').waitFor()
    expect(await page.getByTestId('current-tenant-name').textContent()).toBe('Zawadi Njeri')

    // Rent history: an entry in force sets the unit's rent; deactivated, it counts no more.
    await page.getByTestId('tab-rents').click()
    await page.getByTestId('new-rent').click()
    await page.getByTestId('rent-editor').waitFor()
    expect(await page.getByTestId('rent-save').isDisabled()).toBe(true)
    const now = new Date()
    await page.getByTestId('rent-start').fill(formatLocalDate(new Date(now.getFullYear(), now.getMonth(), 1)))
    await page.getByTestId('rent-amount').fill('15000')
    await shot(page, 'rent-editor')
    await page.getByTestId('rent-save').click()
    await page.getByTestId('rent-row').first().waitFor()
    await expect.poll(() => page.getByTestId('unit-rent').textContent()).toContain('Ksh 15,000')
    const rent = held('unitRents', () => new UnitRent()).find((r) => r.hid === unit.id)!
    await page.getByTestId(`toggle-rent-${rent.id}`).click()
    await expect.poll(() => page.getByTestId('rent-row').first().getAttribute('data-enabled')).toBe('false')
    await expect.poll(() => page.getByTestId('unit-rent').textContent()).toContain('Ksh 0')
    expect(await page.getByTestId(`toggle-rent-${rent.id}`).textContent()).toContain('Activate')
    await toastsGone(page)
    await shot(page, 'unit-rents')

    // Settings: a new name, the rent left to the history.
    await page.getByTestId('tab-settings').click()
    await page.getByTestId('settings-edit').click()
    await page.getByTestId('s-name').fill('Garden Flat East')
    await page.getByTestId('settings-save').click()
    await expect.poll(() => page.getByTestId('s-name-shown').textContent()).toBe('Garden Flat East')
    expect(held('units', () => new RentalUnit()).find((u) => u.id === unit.id)).toMatchObject({ name: 'Garden Flat East', cost: 0 })
    await toastsGone(page)
    await shot(page, 'unit-settings')

    // A welcome SMS, then the vacation, after which the tenant is a previous one.
    await page.getByTestId('tab-tenants').click()
    await page.getByTestId('sms-1').click()
    await expect.poll(() => tenantSmsOutbox(app.peer.company).map((m) => [m.kind, m.phone])).toEqual([[1, '0722444555']])
    await page.getByTestId('vacate-tenant').click()
    await page.getByTestId('vacate-dialog').waitFor()
    await shot(page, 'vacate-dialog')
    await page.getByTestId('confirm-vacate').click()
    await page.getByTestId('no-tenant').waitFor()
    expect(await page.getByTestId('previous-tenant').allTextContents()).toEqual([expect.stringContaining('Zawadi Njeri')])
    await toastsGone(page)
    await shot(page, 'unit-vacated')

    // The dashboard's cards are the stand-in's figures; opening it asks for payments and repairs.
    const ranges = sentWith(MessageCode.MESSAGE_STORE_DATA_REQUEST).length
    await page.locator('[data-testid="sidebar-entry"][data-id="dashboard"] button').click()
    await page.getByTestId('rental-dashboard').waitFor()
    await expect.poll(() => sentWith(MessageCode.MESSAGE_STORE_DATA_REQUEST).slice(ranges).map((m) => m.getSFSObject('request')?.getUtfStringArray('keys'))).toEqual([['payments'], ['repairs']])
    // The seed's 14 units rent for 219,000 and the 9 let for 147,000; Block D and its unit, now vacant at 0,
    // make 4 buildings and 15 units; repairs 1 and 4 are pending.
    expect(await page.getByTestId('dashboard-card-value').allTextContents()).toEqual(['Ksh 219,000', 'Ksh 147,000', '4', '9/15', '2'])
    await expect.poll(() => page.locator('[data-testid="rental-chart"] canvas').count()).toBe(6)
    await toastsGone(page)
    // The page scrolls inside the shell: a window tall enough shows all of it.
    await page.setViewportSize({ width: 1440, height: 1500 })
    await expect.poll(() => page.locator('[data-testid="rental-chart"] canvas').count()).toBe(6)
    await shot(page, 'dashboard')
    expect(errors).toEqual([])
    await page.close()
  })

  it('shows a building\'s units as cards on a phone', async () => {
    const { page, errors } = await openSignedIn(app, '2580', { ...STORED, currentRoute: `/rental/${RENTALS}/premises/building/1` }, { viewport: { width: 390, height: 844 } })
    await page.getByTestId('rental-building').waitFor()
    await expect.poll(() => page.getByTestId('unit-card').count()).toBe(8)
    expect(await page.getByTestId('units-table').isVisible()).toBe(false)
    expect(await page.getByTestId('bf-Occupancy Rate').textContent()).toBe('62.5%')
    await shot(page, 'building-phone')
    expect(errors).toEqual([])
    await page.close()
  })

  it('manages unit types', async () => {
    const { page, errors } = await openSignedIn(app, '2580', { ...STORED, currentRoute: `/rental/${RENTALS}/settings/unit-types` }, { viewport: { width: 1440, height: 900 } })
    await page.getByTestId('rental-settings').waitFor()
    await page.getByTestId('unit-type-row').first().waitFor()
    const before = await page.getByTestId('unit-type-row').count()
    await page.getByTestId('add-unit-type').click()
    await page.getByTestId('ut-name').fill('Shop')
    await page.getByTestId('ut-save').click()
    await expect.poll(() => page.getByTestId('unit-type-row').count()).toBe(before + 1)
    await toastsGone(page)
    await shot(page, 'unit-types')
    expect(errors).toEqual([])
    await page.close()
  })
})
