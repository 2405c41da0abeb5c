// The rental business's SMS centre and KRA returns in Chromium against the
// stand-in: the super user opens Riverside Apartments from the staff menu,
// quick-selects a building's active tenants, loads a template and sends it:
// the stand-in's outbox holds one message per chosen tenant, and the page
// starts again empty. Then a building's month is generated on the KRA page
// and the browser's download holds the stand-in's workbook under its name
// (the last segment of a name with folders). Screenshots go to
// build/test-reports/rentals/.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir, readFile } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { dismissToasts, screenshotTo, toastFrom, watchToast } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { SFSObject } from '../../web/foundation/sfs/index'
import { SmsTemplate } from '../../web/foundation/records/foundation'
import { RentPayment, RentalTenant } from '../../web/rentals/records'
import { isActiveTenant } from '../../web/rentals/time'
import { bulkSmsOutbox, kraReportHandler, setNextKraReply } from '../../peer/areas/rentals/index'
import type { AreaRequest } from '../../peer/areas/area'

const SHOTS = join(REPO_ROOT, 'build/test-reports/rentals')
const RENTALS = 3
const app = clientAgainstPeer({ record: true })
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }
const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })
/** Dismisses the toasts on show (rather than waiting for them to go by themselves), so that a screenshot shows the page. */
const toastsGone = dismissToasts

function held<R extends { decode(o: SFSObject): R }>(name: string, make: () => R): R[] {
  const col = app.peer.company.collectionsOf(RENTALS).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o)) : []
}

/** The workbook the stand-in makes for a building's month, as its handler answers. */
function standInWorkbook(bid: number, year: number, month: number): { filename: string; report: Uint8Array } {
  const records = (name: string) => {
    const col = app.peer.company.collectionsOf(RENTALS).get(name)
    return col?.kind === 'records' ? col.records : new Map<string, SFSObject>()
  }
  const req = new SFSObject()
  req.putInt('month', month)
  req.putInt('year', year)
  req.putLong('bid', bid)
  const reply = kraReportHandler(app.peer.company)(req, { records } as unknown as AreaRequest) as SFSObject
  return { filename: reply.getUtfString('filename')!, report: reply.getByteArray('report')! }
}

async function select(page: Page, testId: string, option: string) {
  await page.getByTestId(testId).click()
  await page.getByRole('option', { name: option, exact: true }).click()
}

describe('rental messages and returns against the stand-in', () => {
  it('sends a template to a building\'s active tenants, then downloads a month\'s KRA workbook', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1440, height: 900 } })
    await page.locator(`[data-testid="menu-tile"][data-business="${RENTALS}"]`).click()
    await page.locator('[data-testid="sidebar-entry"][data-id="sms"] button').click()
    await page.getByTestId('rental-sms-center').waitFor()
    const tenants = held('tenants', () => new RentalTenant())
    await expect.poll(() => page.getByTestId('sms-recipient').count()).toBe(tenants.length)
    await shot(page, 'sms-center')

    // Quick Select "Block": the active tenants of Block A, not its former tenant.
    const blockA = tenants.filter((t) => t.bid === 1 && isActiveTenant(t)).map((t) => t.id).sort((a, b) => a - b)
    expect(blockA.length).toBeGreaterThan(1)
    await page.locator('[data-testid="quick-building"][data-id="1"]').click()
    expect(await page.getByTestId('sms-recipients').textContent()).toBe(`${blockA.length} recipients selected`)
    const template = held('smsTemplates', () => new SmsTemplate()).find((t) => t.name === 'Overdue rent')!
    await page.getByTestId('sms-template-picker').getByRole('button', { name: 'Overdue rent' }).click()
    expect(await page.getByTestId('sms-message').inputValue()).toBe(template.message)
    await page.getByTestId('placeholder-{unit}').click()
    expect(await page.getByTestId('sms-message').inputValue()).toBe(`${template.message}{unit}`)
    await shot(page, 'sms-composed')

    // The service refuses the send (a chosen tenant is gone from its books):
    // the message and the selection stay for a retry.
    const col = app.peer.company.collectionsOf(RENTALS).get('tenants')
    if (col?.kind !== 'records') throw new Error('no tenants held')
    const gone = col.records.get(String(blockA[0]))!
    col.records.delete(String(blockA[0]))
    await toastFrom(page, 'A chosen tenant is not one of this business.', () => page.getByTestId('sms-send').click())
    await expect.poll(() => page.getByTestId('sms-send').isEnabled()).toBe(true)
    expect(await page.getByTestId('sms-message').inputValue()).toBe(`${template.message}{unit}`)
    expect(await page.getByTestId('sms-recipients').textContent()).toBe(`${blockA.length} recipients selected`)
    expect(bulkSmsOutbox(app.peer.company)).toEqual([])
    col.records.set(String(blockA[0]), gone)
    await toastsGone(page)

    const queued = await watchToast(page, 'SMS queued successfully!')
    await page.getByTestId('sms-send').click()

    await expect.poll(() => bulkSmsOutbox(app.peer.company).length).toBe(blockA.length)
    const sent = bulkSmsOutbox(app.peer.company)
    expect(sent.map((m) => m.tenantId).sort((a, b) => a - b)).toEqual(blockA)
    for (const m of sent) {
      const t = tenants.find((x) => x.id === m.tenantId)!
      expect(m.text).toMatch(new RegExp(`^Dear ${t.name}, your balance of KES [\\d,.-]+ is overdue\\..*${t.address}$`))
    }
    // Answered: the message and the selection start again empty.
    await expect.poll(() => page.getByTestId('sms-message').inputValue()).toBe('')
    expect(await page.getByTestId('sms-recipients').textContent()).toBe('0 recipients selected')
    expect(await page.getByTestId('sms-send').isDisabled()).toBe(true)
    await queued.shown()
    await toastsGone(page)
    await shot(page, 'sms-sent')

    // KRA returns: Block A's month of its newest payment.
    await page.locator('[data-testid="sidebar-entry"][data-id="kra"] button').click()
    await page.getByTestId('rental-kra').waitFor()
    expect(await page.getByTestId('kra-warning').textContent()).toBe('Please select a building')
    expect(await page.getByTestId('kra-month').isDisabled()).toBe(true)
    const newest = held('payments', () => new RentPayment()).filter((p) => p.bid === 1).map((p) => p.received).sort().at(-1)!
    const [year, month] = [Number(newest.slice(0, 4)), Number(newest.slice(5, 7))]
    const monthName = new Date(2000, month - 1, 1).toLocaleString('en-US', { month: 'long' })
    await select(page, 'kra-building', 'Block A')
    await select(page, 'kra-year', String(year))
    expect(await page.getByTestId('kra-warning').textContent()).toBe('Please select a month')
    expect(await page.getByTestId('kra-generate').isDisabled()).toBe(true)
    await select(page, 'kra-month', monthName)
    await expect.poll(() => page.getByTestId('kra-warning').count()).toBe(0)
    await shot(page, 'kra-form')

    const expected = standInWorkbook(1, year, month)
    const generated = await watchToast(page, `Report generated successfully!${expected.filename}`)
    const [download] = await Promise.all([page.waitForEvent('download'), page.getByTestId('kra-generate').click()])
    expect(download.suggestedFilename()).toBe(expected.filename)
    expect(new Uint8Array(await readFile((await download.path())!))).toEqual(expected.report)
    await generated.shown()

    // A name with folders downloads under its last segment.
    setNextKraReply(app.peer.company, { filename: 'reports/2026/Rent Jan.xlsx' })
    const [second] = await Promise.all([page.waitForEvent('download'), page.getByTestId('kra-generate').click()])
    expect(second.suggestedFilename()).toBe('Rent Jan.xlsx')

    // The payable of a return, kept in the page and marked as not sent.
    await page.getByTestId('kra-amount').fill('50000')
    expect(await page.getByTestId('kra-payable-amount').textContent()).toBe('KES 5,000')
    await page.getByTestId('kra-file-return').click()
    expect(await page.getByTestId('kra-filing').count()).toBe(1)
    expect(await page.getByTestId('kra-filing').textContent()).toContain('Not sent')
    expect(await page.getByTestId('kra-amount').inputValue()).toBe('')
    expect(await page.getByTestId('kra-file-return').isDisabled()).toBe(true)
    await toastsGone(page)
    await shot(page, 'kra-filed')

    // Reports (no sidebar entry): the business's own figures.
    await page.evaluate(() => (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $router: { push(p: string): unknown } } } } }).__vue_app__.config.globalProperties.$router.push('/rental/3/reports'))
    await page.getByTestId('rental-reports').waitFor()
    const units = app.peer.company.collectionsOf(RENTALS).get('units')
    expect(await page.locator('[data-testid="report-card"][data-title="Total Units"] [data-testid="report-card-value"]').textContent()).toBe(String(units?.kind === 'records' ? units.records.size : -1))
    await expect.poll(() => page.getByTestId('rental-chart').count()).toBeGreaterThan(0)
    await shot(page, 'reports')
    expect(errors).toEqual([])
  })
})
