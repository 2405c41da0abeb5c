// The shop's SMS centre in Chromium against the stand-in (company 4500, Duka
// Kuu Supermarket is business 2), signed in as the manager (PIN 3690): the
// customers who turned texts off are not listed and a note says so; under a
// search, "With Debt" still chooses every customer in debt; a template and a
// placeholder make the message, and the stand-in keeps one request with
// those ids and the message as typed. Screenshots go to
// build/test-reports/pos/; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { screenshotTo, watchToast } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { SmsTemplate } from '../../web/foundation/records/foundation'
import { PosCustomer } from '../../web/pos/core/records/index'
import type { SFSObject } from '../../web/foundation/sfs/index'
import { posSmsOutbox } from '../../peer/areas/pos/index'

const SHOTS = join(REPO_ROOT, 'build/test-reports/pos')
const SHOP = 2
const MANAGER_PIN = '3690'
const MANAGER = 2
const app = clientAgainstPeer({ record: true })

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

function held<R extends { decode(o: SFSObject): R }>(name: string, make: () => R): R[] {
  const col = app.peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o)) : []
}

const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })

describe('the shop\'s SMS centre against the stand-in', () => {
  it('the manager texts every customer in debt, chosen under a search, and no one who opted out', async () => {
    const { page, errors } = await openSignedIn(app, MANAGER_PIN, { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }, { viewport: { width: 1440, height: 1000 } })
    const tile = page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`)
    if (await tile.count()) await tile.click()
    await page.locator('[data-testid="sidebar-entry"][data-id="sms"] button').first().click()
    await page.getByTestId('pos-sms-center').waitFor()

    const customers = held('customers', () => new PosCustomer())
    const optedOut = customers.filter((c) => c.smsDisabled).map((c) => c.id)
    const offered = customers.filter((c) => !c.smsDisabled)
    const inDebt = offered.filter((c) => c.balance < -0.001).map((c) => c.id)
    expect([optedOut.length, inDebt.length > 1]).toEqual([2, true])
    await expect.poll(() => page.getByTestId('sms-recipient').count()).toBe(offered.length)
    expect(await page.getByTestId('sms-hidden-note').textContent()).toBe('2 customers with SMS disabled are hidden from this list.')
    await shot(page, 'sms-center')

    // A search narrows the rows; Quick Select ignores it.
    const someone = offered.find((c) => c.id === inDebt[0])!
    await page.getByTestId('sms-search').fill(someone.name.toLowerCase())
    await expect.poll(() => page.getByTestId('sms-recipient').count()).toBe(1)
    await page.getByTestId('quick-withDebt').click()
    await expect.poll(() => page.getByTestId('sms-recipients').textContent()).toBe(`${inDebt.length} recipients selected`)
    expect(await page.getByTestId('sms-recipient').getAttribute('aria-checked')).toBe('true')

    const template = held('smsTemplates', () => new SmsTemplate()).find((t) => t.name === 'Balance reminder')!
    await page.getByTestId('sms-template-picker').getByRole('button', { name: 'Balance reminder' }).click()
    await page.getByTestId('placeholder-{date}').click()
    const message = `${template.message}{date}`
    expect(await page.getByTestId('sms-message').inputValue()).toBe(message)
    expect(await page.getByTestId('sms-length').textContent()).toBe(`${message.length}/720 characters`)
    await shot(page, 'sms-composed')

    const queued = await watchToast(page, 'SMS queued successfully!')
    await page.getByTestId('sms-send').click()
    await expect.poll(() => posSmsOutbox(app.peer.company).length).toBe(1)
    const [sent] = posSmsOutbox(app.peer.company)
    expect([sent.uid, [...sent.customers].sort((a, b) => a - b), sent.message]).toEqual([MANAGER, [...inDebt].sort((a, b) => a - b), message])
    expect(sent.customers.filter((id) => optedOut.includes(id))).toEqual([])
    // Taken: the message and the selection start again empty.
    await expect.poll(() => page.getByTestId('sms-message').inputValue()).toBe('')
    expect(await page.getByTestId('sms-recipients').textContent()).toBe('0 recipients selected')
    expect(await page.getByTestId('sms-send').isDisabled()).toBe(true)
    await queued.shown()
    await shot(page, 'sms-sent')
    expect(errors).toEqual([])
  })
})
