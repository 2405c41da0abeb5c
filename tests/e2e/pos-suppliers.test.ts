// The suppliers pages of the point of sale in Chromium against the stand-in
// (company 4500, Duka Kuu Supermarket is business 2), as the manager (PIN
// 3690): a delivery recorded for today's session, saved, reopened and
// corrected; a supplier payment added, deleted and restored; and older
// payments shown for the last month. Screenshots are kept under
// build/test-reports/pos/ for people to look at; nothing compares pixels.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { FIXED_NOW } from './support/fixed-clock'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, chooseOption, openBusiness, openSidebarChild, dismissToasts, screenshotsOf, toastFrom } from './support/pages'
import { BEST_SUPPLIES } from '../../peer/areas/pos/index'
import { Delivery, DeliveryDetails, SupplierPayment } from '../../web/pos/core/records/index'

const SHOP = 2
const MANAGER_PIN = '3690'

const app = clientAgainstPeer({ clock: FIXED_NOW })

async function signIn() {
  const opened = await openSignedIn(app, MANAGER_PIN, DEMO_STORAGE, { viewport: { width: 1400, height: 1000 } })
  await openBusiness(opened.page, SHOP)
  return opened
}

const openSuppliers = (page: Page, child: string) => openSidebarChild(page, 'suppliers', child)

const choose = chooseOption

// Transitions are stopped so that a button just chosen shows its final colour.
const shot = screenshotsOf('pos', { fullPage: true, animations: 'disabled' })

function held<T>(name: string, make: () => { decode(o: never): T }): T[] {
  const col = app.peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => make().decode(o as never)) : []
}

/** Dismisses the outcome toasts (rather than waiting for them to go by themselves), so that a screenshot shows the page. */
const toastsGone = dismissToasts

/** Types into an editor input and leaves it, as a person moving to the next field. */
async function enter(page: Page, row: ReturnType<Page['locator']>, testId: string, value: string) {
  const input = row.getByTestId(testId)
  await input.fill(value)
  await input.press('Enter')
}

describe('suppliers against the stand-in', () => {
  it('records a delivery for today\'s session, then reopens and corrects it', async () => {
    const { page, errors } = await signIn()
    await openSuppliers(page, 'deliveries')
    await page.getByTestId('pos-deliveries').waitFor()
    // Today has one session: it is chosen by itself.
    await page.getByTestId('tab-deliveries').waitFor()
    await expect.poll(() => page.getByTestId('delivery-card').count()).toBeGreaterThan(0)
    await shot(page, 'suppliers-deliveries')

    await page.getByTestId('tab-new').click()
    await page.getByTestId('supplier-choice').waitFor()
    await page.getByTestId('supplier-search').fill('best')
    await expect.poll(() => page.getByTestId('supplier-option').count()).toBe(1)
    await shot(page, 'suppliers-choose-supplier')
    await page.getByTestId('supplier-option').click()
    await page.getByTestId('delivery-editor').waitFor()

    const rows = page.getByTestId('delivery-row')
    await enter(page, rows.nth(0), 'row-quantity', '3')
    await enter(page, rows.nth(2), 'row-quantity', '2.5')
    await expect.poll(() => page.getByTestId('total-quantity').textContent()).toBe('5.5')
    const prices = await Promise.all([0, 2].map(async (i) => Number(await rows.nth(i).getByTestId('row-buy').inputValue())))
    const amount = Math.round((3 * prices[0] + 2.5 * prices[1]) * 100) / 100
    expect(Number((await page.getByTestId('total-amount').textContent())!.replace(/,/g, ''))).toBe(amount)
    await shot(page, 'suppliers-new-delivery')

    const before = new Set(held('deliveries', () => new Delivery()).map((d) => d.id))
    await toastFrom(page, 'Delivery created successfully!', () => page.getByTestId('delivery-save').click())
    await page.getByTestId('supplier-choice').waitFor()
    const made = held('deliveries', () => new Delivery()).find((d) => !before.has(d.id))!
    expect([...DeliveryDetails.fromBytes(made.details).items.values()].map((i) => i.quantity).sort()).toEqual([2.5, 3])

    await page.getByTestId('tab-deliveries').click()
    const card = page.getByTestId('delivery-card').first()
    await expect.poll(() => card.textContent()).toContain(`#${made.id}`)
    expect(await card.textContent()).toContain(BEST_SUPPLIES)
    expect(Number((await card.getByTestId('delivery-total').textContent())!)).toBe(amount)

    await card.click()
    await expect.poll(() => page.getByTestId('delivery-title').textContent()).toContain(`Editing Delivery #${made.id}`)
    await enter(page, rows.nth(0), 'row-buy', '99')
    await expect.poll(() => rows.nth(0).getByTestId('row-amount').textContent()).toBe('297')
    await toastFrom(page, 'Delivery updated successfully!', () => page.getByTestId('delivery-save').click())
    await expect.poll(() => DeliveryDetails.fromBytes(held('deliveries', () => new Delivery()).find((d) => d.id === made.id)!.details).items.size).toBe(2)
    expect([...DeliveryDetails.fromBytes(held('deliveries', () => new Delivery()).find((d) => d.id === made.id)!.details).items.values()].map((i) => i.buy)).toContain(99)
    await toastsGone(page)
    await shot(page, 'suppliers-edit-delivery')
    expect(errors).toEqual([])
  })

  it('adds, deletes and restores a payment, and shows older payments for the last month', async () => {
    const { page, errors } = await signIn()
    await openSuppliers(page, 'payments')
    await page.getByTestId('pos-supplier-payments').waitFor()
    const payments = page.getByTestId('payment-row')
    const todays = await payments.count()
    await page.getByTestId('payment-add').click()
    await choose(page, 'payment-supplier', BEST_SUPPLIES)
    await page.getByTestId('payment-hint').waitFor()
    await page.getByTestId('payment-amount').fill('4321')
    await choose(page, 'payment-method', 'Cash')
    await page.locator('#payment-notes').fill('Crates of milk')
    await shot(page, 'suppliers-payment-editor')
    await toastFrom(page, 'Supplier Payment Created', () => page.getByTestId('payment-save').click())
    const mine = payments.filter({ hasText: 'Crates of milk' })
    await mine.waitFor()
    expect(await payments.count()).toBe(todays + 1)
    const kept = held('supplierPayments', () => new SupplierPayment()).find((p) => p.notes === 'Crates of milk')!
    expect([kept.amount, kept.uid, kept.deleted]).toEqual([4321, 2, false])

    await mine.getByTestId('payment-delete').click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Delete Payment?' }).waitFor()
    await toastFrom(page, 'Payment has been marked as deleted.', () => page.getByTestId('confirm-ok').click())
    await expect.poll(() => mine.getAttribute('data-deleted')).toBe('true')
    await toastsGone(page)
    await shot(page, 'suppliers-payment-deleted')
    await toastFrom(page, 'Payment has been restored.', () => mine.getByTestId('payment-restore').click())
    await expect.poll(() => mine.getAttribute('data-deleted')).toBe('false')

    await page.getByTestId('payment-ranges').getByRole('button', { name: 'Last Month' }).click()
    await expect.poll(() => payments.count()).toBeGreaterThan(todays + 5)
    await expect.poll(() => page.getByTestId('payment-row').filter({ has: page.getByTestId('payment-restore') }).count()).toBeGreaterThan(0)
    await shot(page, 'suppliers-payments-month')
    expect(errors).toEqual([])
  })

  it('adds, renames and deletes a supplier, the delete confirmed twice', async () => {
    const { page, errors } = await signIn()
    await openSuppliers(page, 'manage')
    await page.getByTestId('pos-manage-suppliers').waitFor()
    const cards = page.getByTestId('supplier-card')
    await expect.poll(() => cards.filter({ hasText: BEST_SUPPLIES }).count()).toBe(1)
    await page.getByTestId('supplier-add').click()
    await expect.poll(() => page.getByTestId('supplier-save').isDisabled()).toBe(true)
    await page.getByTestId('supplier-name').fill('Mama Mboga Wholesalers Ltd')
    await toastFrom(page, 'Supplier Created', () => page.getByTestId('supplier-save').click())
    const mine = cards.filter({ hasText: 'Mama Mboga Wholesalers Ltd' })
    await mine.waitFor()
    await shot(page, 'suppliers-manage')

    await mine.getByRole('button', { name: 'Edit Mama Mboga Wholesalers Ltd' }).click()
    await page.getByTestId('supplier-name').fill('Mama Mboga Wholesalers')
    await toastFrom(page, 'Supplier Updated', () => page.getByTestId('supplier-save').click())
    const renamed = cards.filter({ hasText: 'Mama Mboga Wholesalers' }).filter({ hasNotText: 'Ltd' })
    await expect.poll(() => renamed.count()).toBe(1)

    await renamed.getByRole('button', { name: 'Delete Mama Mboga Wholesalers' }).click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Delete "Mama Mboga Wholesalers"? This action cannot be undone.' }).waitFor()
    await page.getByTestId('confirm-ok').click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Are you sure you want to delete?' }).waitFor()
    await toastFrom(page, 'Supplier Deleted', () => page.getByTestId('confirm-ok').click())
    await expect.poll(() => cards.filter({ hasText: 'Mama Mboga' }).count()).toBe(0)
    expect(errors).toEqual([])
  })

  it('on a phone, lays a new delivery\'s products out as cards', async () => {
    const { page, errors } = await openSignedIn(
      app,
      MANAGER_PIN,
      { ...DEMO_STORAGE, currentRoute: `/pos/${SHOP}/suppliers/deliveries` },
      { viewport: { width: 390, height: 844 } },
    )
    const phone = page.getByTestId('pos-deliveries-mobile')
    await phone.waitFor()
    await phone.getByRole('button', { name: 'New Delivery' }).click()
    await phone.getByRole('button', { name: new RegExp(BEST_SUPPLIES) }).click()
    const first = phone.getByLabel(/^Quantity of /).first()
    await first.fill('2')
    await first.press('Enter')
    await expect.poll(() => phone.getByText('1 items').count()).toBe(1)
    await shot(page, 'suppliers-delivery-phone')
    expect(errors).toEqual([])
  })
})
