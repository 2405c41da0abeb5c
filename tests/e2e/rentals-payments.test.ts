// Rent payments in Chromium against the stand-in: the super user opens
// Riverside Apartments from the staff menu, goes to Payments → Unassigned,
// assigns a paybill transaction to a unit (it leaves the unassigned list and
// shows among the assigned payments once the stand-in pushes it), and prints
// its receipt through the browser's print; " Assign " on paybill money
// already saved without a tenant opens that payment. Screenshots go to
// build/test-reports/rentals/.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { dismissToasts, screenshotTo } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { RentPayment, RepairRequest } from '../../web/rentals/records'
import { PaymentTransaction } from '../../web/payments/records'
import { PaymentStatus } from '../../web/payments/enums'

const SHOTS = join(REPO_ROOT, 'build/test-reports/rentals')
const RENTALS = 3
const PAYMENTS = 1
const RIVERSIDE_PAYBILL = 3
const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }
const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })

function held<R>(business: number, name: string, make: () => { decode(o: never): R }): R[] {
  const col = app.peer.company.collectionsOf(business).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o as never)) : []
}
const rentalPayments = () => held(RENTALS, 'payments', () => new RentPayment())

async function signIn() {
  const opened = await openSignedIn(app, '2580', STORED, {
    viewport: { width: 1440, height: 900 },
    prepare: (page) =>
      page.addInitScript(() => {
        const w = window as unknown as { __printed: string[]; print: () => void }
        w.__printed = []
        w.print = () => void w.__printed.push(document.querySelector('[data-testid="print-rental-receipt"]')?.textContent ?? '')
      }),
  })
  return opened
}

describe('rent payments against the stand-in', () => {
  it('assigns paybill money to a unit, sees it among the assigned payments and prints its receipt', async () => {
    const { page, errors } = await signIn()
    await page.locator(`[data-testid="menu-tile"][data-business="${RENTALS}"]`).click()
    await page.locator('[data-testid="sidebar-entry"][data-id="payments"] button').click()
    await page.getByTestId('rental-payments').waitFor()
    await shot(page, 'payments-assigned')

    // A completed paybill transaction that no rental payment carries: it needs a new payment.
    const codes = new Set(rentalPayments().map((p) => p.code))
    const waiting = held(PAYMENTS, 'transactions', () => new PaymentTransaction()).filter(
      (t) => t.provider === RIVERSIDE_PAYBILL && t.status === PaymentStatus.PAYMENT_COMPLETED && !codes.has(t.reference),
    )
    expect(waiting.length).toBeGreaterThan(0)
    const t = waiting[0]
    await page.getByTestId('tab-unassigned').click()
    await page.getByTestId(`unassigned-${t.reference}`).waitFor()
    expect(await page.getByTestId('saved-without-tenant').textContent()).toContain('SXQ0NOPAY1')
    const countBefore = await page.getByTestId('tab-unassigned').textContent()
    await shot(page, 'payments-unassigned')

    await page.getByTestId(`assign-${t.reference}`).click()
    await page.getByTestId('payment-create-page').waitFor()
    expect(await page.getByTestId('payment-code').inputValue()).toBe(t.reference)
    // Without a unit the form refuses to send.
    await page.getByTestId('payment-submit').click()
    expect(await page.getByTestId('payment-form').textContent()).toContain('Building is required')
    await page.getByTestId('payment-building-select').click()
    await page.getByRole('option', { name: 'Block A' }).click()
    await page.getByTestId('payment-unit-select').click()
    await page.getByRole('option').first().click()
    await shot(page, 'payment-create')
    await page.getByTestId('payment-submit').click()
    await expect.poll(() => rentalPayments().find((p) => p.code === t.reference)?.uid ?? 0).toBeGreaterThan(0)
    const saved = rentalPayments().find((p) => p.code === t.reference)!
    expect(saved.amount).toBe(t.amount)

    // Back on the list the transaction has moved to the assigned payments.
    await page.getByTestId('back-to-payments').click()
    await page.getByTestId('rental-payments').waitFor()
    await expect.poll(() => page.getByTestId(`unassigned-${t.reference}`).count()).toBe(0)
    expect(await page.getByTestId('tab-unassigned').textContent()).not.toBe(countBefore)
    await page.getByTestId('tab-assigned').click()
    await page.getByTestId('time-filter-alltime').click()
    await page.getByTestId('payment-search').fill(t.reference.toLowerCase())
    await page.getByTestId(`payment-row-${t.reference}`).waitFor()
    await shot(page, 'payments-after-assign')

    await page.getByTestId(`print-${saved.id}`).click()
    const printedTexts = () => page.evaluate(() => (window as unknown as { __printed: string[] }).__printed)
    await expect.poll(async () => (await printedTexts()).length).toBe(1)
    const [printed] = await printedTexts()
    for (const text of ['PAYMENT RECEIPT', `RPT-${saved.id}`, 'KES ', 'Block A']) expect(printed).toContain(text)
    expect(printed).not.toContain('Balance After Payment')
    expect(errors).toEqual([])
    await page.close()
  })

  it('assigns paybill money already saved without a tenant: the form shows that payment, its payer and amount', async () => {
    const { page, errors } = await signIn()
    const transactions = held(PAYMENTS, 'transactions', () => new PaymentTransaction()).filter((t) => t.provider === RIVERSIDE_PAYBILL)
    const saved = rentalPayments().find((p) => p.uid === 0 && transactions.some((t) => t.reference === p.code))!
    const t = transactions.find((x) => x.reference === saved.code)!
    await page.locator(`[data-testid="menu-tile"][data-business="${RENTALS}"]`).click()
    await page.locator('[data-testid="sidebar-entry"][data-id="payments"] button').click()
    await page.getByTestId('tab-unassigned').click()
    const row = page.getByTestId(`unassigned-${t.reference}`)
    await row.waitFor()
    expect(await row.textContent()).toContain(t.name)

    await page.getByTestId(`assign-${t.reference}`).click()
    await page.getByTestId('payment-edit-page').waitFor()
    await expect.poll(() => page.getByTestId('payment-code').inputValue()).toBe(t.reference)
    expect(await page.getByTestId('payment-name').inputValue()).toBe(t.name)
    expect(Number(await page.getByTestId('payment-amount').inputValue())).toBe(t.amount)
    await shot(page, 'payment-assign-saved')
    expect(errors).toEqual([])
    await page.close()
  })

  it('fines a tenant on the profile, deletes and restores the fine while the statement follows', async () => {
    const { page, errors } = await signIn()
    await page.locator(`[data-testid="menu-tile"][data-business="${RENTALS}"]`).click()
    await page.locator('[data-testid="sidebar-entry"][data-id="tenants"] button').click()
    await page.getByTestId('view-10').click()
    await page.getByTestId('tenant-profile').waitFor()
    const totalDue = () => page.getByTestId('pf-Total Due').textContent()
    const penaltiesFigure = () => page.getByTestId('pf-Penalties').textContent()
    const before = await penaltiesFigure()
    await page.getByRole('tab', { name: 'Penalties' }).click()
    await page.getByTestId('new-penalty').click()
    await page.getByTestId('penalty-category').click()
    await page.getByRole('option', { name: 'Noise Complaint Fine' }).click()
    await page.getByTestId('penalty-amount').fill('750.50')
    await page.getByTestId('penalty-remarks').fill('Party after midnight')
    await shot(page, 'penalty-editor')
    await page.getByTestId('penalty-save').click()
    await page.getByTestId('penalty-editor').waitFor({ state: 'detached' })
    const fine = page.locator('[data-testid^="penalty-"]', { hasText: 'Party after midnight' }).first()
    await fine.waitFor()
    expect(await fine.textContent()).toContain('Noise complaint Fine')
    const id = Number((await fine.getAttribute('data-testid'))!.replace('penalty-', ''))
    await page.getByRole('tab', { name: 'Payments' }).click()
    await expect.poll(penaltiesFigure).not.toBe(before)
    const dueWithFine = await totalDue()

    await page.getByRole('tab', { name: 'Penalties' }).click()
    await page.getByTestId(`penalty-delete-${id}`).click()
    await page.getByTestId(`penalty-restore-${id}`).waitFor()
    expect(await page.getByTestId(`penalty-${id}`).textContent()).toContain('Deleted')
    await dismissToasts(page)
    await shot(page, 'penalty-deleted')
    await page.getByRole('tab', { name: 'Payments' }).click()
    await expect.poll(penaltiesFigure).toBe(before)
    expect(await totalDue()).not.toBe(dueWithFine)

    await page.getByRole('tab', { name: 'Penalties' }).click()
    await page.getByTestId(`penalty-restore-${id}`).click()
    await page.getByTestId(`penalty-delete-${id}`).waitFor()
    await page.getByRole('tab', { name: 'Payments' }).click()
    await expect.poll(totalDue).toBe(dueWithFine)
    expect(errors).toEqual([])
    await page.close()
  })

  it('adds a repair for a tenant, changes its status and opens its details', async () => {
    const { page, errors } = await signIn()
    await page.locator(`[data-testid="menu-tile"][data-business="${RENTALS}"]`).click()
    await page.locator('[data-testid="sidebar-entry"][data-id="maintenance"] button').click()
    await page.getByTestId('rental-maintenance').waitFor()
    await page.getByTestId('time-filter-alltime').click()
    await page.locator('[data-testid^="repair-row-"]').first().waitFor()
    const repairs = await page.locator('[data-testid^="repair-row-"]').count()
    await expect.poll(() => page.getByTestId('repairs-pager').innerText()).toMatch(new RegExp(`Showing 1 to ${repairs} of \\d+ results`))
    await shot(page, 'maintenance')

    await page.getByTestId('add-maintenance').click()
    await page.getByTestId('repair-submit').click()
    expect(await page.getByTestId('repair-form-error').textContent()).toBe('Tenant is required')
    await page.getByTestId('repair-tenant').click()
    await page.getByRole('option', { name: /Lucy Wanjiru/ }).click()
    await page.getByTestId('repair-title').fill('Water heater not working')
    await page.getByTestId('repair-priority').click()
    await page.getByRole('option', { name: 'Emergency' }).click()
    await page.getByTestId('repair-description').fill('No hot water since Monday.')
    await shot(page, 'maintenance-form')
    await page.getByTestId('repair-submit').click()
    await page.getByTestId('repairs-table').waitFor()
    const row = page.locator('[data-testid^="repair-row-"]', { hasText: 'Water heater not working' })
    await row.waitFor()
    const id = Number((await row.getAttribute('data-testid'))!.replace('repair-row-', ''))
    const heldStatus = () => held(RENTALS, 'repairs', () => new RepairRequest()).find((r) => r.id === id)?.status

    await page.getByTestId(`repair-status-${id}`).click()
    await page.getByRole('option', { name: 'Completed' }).click()
    await expect.poll(heldStatus).toBe(2)
    await expect.poll(() => row.textContent()).toContain('completed')

    await page.getByTestId(`repair-view-${id}`).click()
    const details = page.getByTestId('repair-details')
    await details.waitFor()
    for (const text of ['Lucy Wanjiru', 'Emergency', 'No hot water since Monday.', 'Completed']) expect(await details.textContent()).toContain(text)
    await shot(page, 'maintenance-details')
    expect(errors).toEqual([])
    await page.close()
  })
})
