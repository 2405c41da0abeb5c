// The shop's settings in Chromium against the stand-in (company 4500, Duka
// Kuu Supermarket is business 2), signed in as the manager (PIN 3690): a
// changed setting is saved and held by the stand-in; the seeded controllers
// are listed with their printers and a test print goes through the online
// one; a new controller gets its pairing box and quoted command, and once
// the controller pairs (the stand-in's hook) the box goes with the next
// periodic list; a revoke asks first. Screenshots go to
// build/test-reports/pos/; nothing compares pixels.
import { describe, expect, it } from 'vitest'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, dismissToasts, openBusiness, screenshotsOf, toastFrom } from './support/pages'
import { PosSettings } from '../../web/pos/core/records/index'
import { controllerJobs, controllersOf, pairController } from '../../peer/areas/pos/index'

const SHOP = 2
const MANAGER_PIN = '3690'
const app = clientAgainstPeer()
const shot = screenshotsOf('pos')

function heldSettings(): PosSettings {
  const col = app.peer.company.collectionsOf(SHOP).get('posSettings')
  return col?.kind === 'dict' ? new PosSettings().decode(col.record) : new PosSettings()
}

describe('the shop settings against the stand-in', () => {
  it('the manager saves a setting, tests a printer, pairs a new controller and revokes one', async () => {
    const { page, errors } = await openSignedIn(app, MANAGER_PIN, DEMO_STORAGE, { viewport: { width: 1440, height: 1000 } })
    await openBusiness(page, SHOP)
    await page.locator('[data-testid="sidebar-entry"][data-id="settings"] button').first().click()
    await page.getByTestId('pos-settings').waitFor()
    await expect.poll(() => page.getByTestId('set-businessName').inputValue()).toBe(heldSettings().businessName)

    // A setting changed and saved comes back from the stand-in.
    expect(heldSettings().kickDrawerOnSale).toBe(false)
    await page.getByTestId('set-businessPhone').fill('0722 999 000')
    await page.getByTestId('set-kickDrawerOnSale').click()
    await toastFrom(page, 'POS settings have been updated successfully', () => page.getByTestId('settings-save').click())
    await dismissToasts(page)
    expect([heldSettings().businessPhone, heldSettings().kickDrawerOnSale]).toEqual(['0722 999 000', true])
    expect(await page.getByTestId('set-businessPhone').inputValue()).toBe('0722 999 000')

    // The seeded controllers, one online with its printers.
    const rows = page.getByTestId('controller-row')
    await expect.poll(() => rows.count()).toBe(2)
    const counter = rows.filter({ hasText: 'Counter 1' })
    expect(await counter.getByTestId('controller-status').textContent()).toBe('Online')
    expect(await counter.getByTestId('controller-printer').evaluateAll((els) => els.map((e) => e.getAttribute('data-printer')))).toEqual(['counter', 'kitchen'])
    expect(await rows.filter({ hasText: 'Back office' }).getByTestId('controller-awaiting').isVisible()).toBe(true)
    await shot(page, 'settings')
    await toastFrom(page, 'Sent to kitchen', () => counter.locator('[data-printer="kitchen"]').getByTestId('printer-test').click())
    expect(controllerJobs(app.peer.company).map((j) => [j.printer, j.kind])).toEqual([['kitchen', 'test']])
    await dismissToasts(page)

    // A new controller: its pairing box and the command to run.
    await page.getByTestId('controller-new-name').fill("Mama's till")
    await page.getByTestId('controller-add').click()
    const box = page.getByTestId('pairing-box')
    await box.waitFor()
    const code = (await page.getByTestId('pairing-code').textContent())!.trim()
    const command = await page.getByTestId('pairing-command').textContent()
    expect(command).toMatch(new RegExp(`^velto-agent 'pair' '--server' 'wss://[^']+/4500/agent' '--code' '${code}' '--name' 'Mama'\\\\''s till'$`))
    expect(await page.getByTestId('pairing-expiry').textContent()).toMatch(/^Expires \d{4}-\d{2}-\d{2} \d{2}:\d{2}\. Run this on the POS machine:$/)
    expect(await page.getByTestId('controller-new-name').inputValue()).toBe('')
    await expect.poll(() => rows.count()).toBe(3)
    await box.scrollIntoViewIfNeeded()
    await shot(page, 'settings-pairing', { fullPage: false })

    // The controller pairs; the next periodic list takes the box away.
    const id = pairController(app.peer.company, code, { platform: 'windows', version: '1.5.0', printers: [{ name: 'bar', type: 'network' }] })
    await box.waitFor({ state: 'hidden' })
    const paired = rows.and(page.locator(`[data-id="${id}"]`))
    await expect.poll(() => paired.getByTestId('controller-status').textContent()).toBe('Online')
    expect(await paired.getByTestId('controller-line').textContent()).toMatch(/^windows · v1\.5\.0 · last seen \d{4}-\d{2}-\d{2} \d{2}:\d{2}$/)
    await shot(page, 'settings-paired')
    // The rest of the page, for people to look at.
    await page.getByTestId('settings-providers').scrollIntoViewIfNeeded()
    expect(await page.getByTestId('settings-providers-count').textContent()).toBe(`Selected: ${heldSettings().paymentMethods.split(',').length} provider(s)`)
    await shot(page, 'settings-sections')
    await page.getByTestId('sms-templates-panel').scrollIntoViewIfNeeded()
    await shot(page, 'settings-templates')

    // A revoke asks first.
    const asked: string[] = []
    page.once('dialog', (d) => {
      asked.push(d.message())
      void d.accept()
    })
    await toastFrom(page, 'Device revoked', () => rows.filter({ hasText: 'Back office' }).getByTestId('controller-revoke').click())
    expect(asked).toEqual(['Revoke "Back office"? It will no longer be able to print.'])
    await expect.poll(() => rows.count()).toBe(2)
    expect(controllersOf(app.peer.company, SHOP).map((d) => d.name)).toEqual(['Counter 1', "Mama's till"])
    expect(errors).toEqual([])
  })
})
