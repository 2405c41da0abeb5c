// The shop's customers page in Chromium against the stand-in (company 4500,
// Duka Kuu Supermarket is business 2), signed in as the manager (PIN 3690):
// a customer created from Customers > Listing; a seeded customer whose
// deposits cover open tickets, their tickets fetched from the service and
// the cover shown as "Deposit (from balance)"; a deposit added, which the
// stand-in keeps and the balance shows, then deleted and restored. Then the
// same on a phone. Screenshots go to build/test-reports/pos/; nothing
// compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { FIXED_NOW } from './support/fixed-clock'
import { openSignedIn } from './support/signed-in'
import { chooseOption, clearScreenshotsOf, DEMO_STORAGE, openBusiness, openSidebarChild, resizeTo, toastFrom } from './support/pages'
import type { SFSObject } from '../../web/foundation/sfs/index'
import { CustomerDeposit, PosCustomer, PosTicket, TicketDetails, TicketItem } from '../../web/pos/core/records/index'
import { formatLocalDate } from '../../web/foundation/format/date'

const SHOP = 2
const MANAGER_PIN = '3690'
const MANAGER = 2
const app = clientAgainstPeer({ clock: FIXED_NOW })
const shot = clearScreenshotsOf('pos')

/** Every record of a collection the stand-in holds, the older ones kept aside included. */
function everything<R extends { decode(o: SFSObject): R }>(name: string, make: () => R): R[] {
  const byKey = new Map<string, SFSObject>()
  const col = app.peer.company.collectionsOf(SHOP).get(name)
  if (col?.kind === 'records') for (const [k, o] of col.records) byKey.set(k, o)
  for (const [k, o] of app.peer.company.history.get(SHOP)?.get(name) ?? []) byKey.set(k, o)
  return [...byKey.values()].map((o) => make().decode(o))
}

/**
 * A customer of our own, laid over the seed: an opening debt of 300.29, a
 * ticket of 500.29 paid 100.30 and a newer one of 400.10 unpaid, deposits of
 * 619.99 and 400.59. The 720.29 the deposits hold beyond the debt pay the
 * older ticket's 399.99 and 320.30 of the newer one.
 */
const COVERED = { id: 9_001, name: 'Achieng Otieno', phone: '0799000111', older: 990_001, newer: 990_002 }

function addCoveredCustomer(): void {
  const records = (name: string) => {
    const col = app.peer.company.collectionsOf(SHOP).get(name)
    if (col?.kind !== 'records') throw new Error(`no ${name} held`)
    return col.records
  }
  const day = (back: number) => `${formatLocalDate(new Date(Date.now() - back * 86_400_000))} 10:00:00`
  const ticket = (id: number, total: number, paid: number, back: number) => {
    const d = new TicketDetails()
    d.items.set(1, Object.assign(new TicketItem(), { id: 1, quantity: 1, orig: total, unit: total, total, unittype: 'pcs' }))
    if (paid > 0) d.payments.set(1, paid)
    return Object.assign(new PosTicket(), { id, cid: COVERED.id, uid: MANAGER, total, created: day(back), details: d.toBytes() })
  }
  // balance: 619.99 + 400.59 − 300.29 − 399.99 − 400.10
  const customer = Object.assign(new PosCustomer(), { id: COVERED.id, did: COVERED.id, name: COVERED.name, phone: COVERED.phone, debt: 300.29, credit: 1020.58, balance: -79.8, created: day(30) })
  records('customers').set(String(COVERED.id), customer.encode())
  for (const t of [ticket(COVERED.older, 500.29, 100.3, 5), ticket(COVERED.newer, 400.1, 0, 4)]) records('tickets').set(String(t.id), t.encode())
  for (const [id, amount] of [[990_101, 619.99], [990_102, 400.59]]) {
    records('customerDeposits').set(String(id), Object.assign(new CustomerDeposit(), { id, uid: MANAGER, cid: COVERED.id, method: 1, amount, created: day(6) }).encode())
  }
}

async function openListing(page: Page): Promise<void> {
  await openSidebarChild(page, 'customers', 'listing')
  await page.getByTestId('pos-customers').waitFor()
}

describe('the shop\'s customers page against the stand-in', () => {
  // One signed-in page for the whole file, each test going on from where the last left it.
  let page: Page
  let errors: string[]
  let held: PosCustomer[]

  beforeAll(async () => {
    addCoveredCustomer()
    ;({ page, errors } = await openSignedIn(app, MANAGER_PIN, DEMO_STORAGE, { viewport: { width: 1440, height: 1000 } }))
    await openBusiness(page, SHOP)
    await openListing(page)
    held = everything('customers', () => new PosCustomer())
  })

  it('the manager creates a customer with no e-mail from Customers > Listing', async () => {
    await expect.poll(() => page.getByTestId('figure-count').textContent()).toBe(String(held.length))
    await shot(page, 'customers-list')

    // Those in debt by more than a cent, then every customer again.
    const inDebt = held.filter((c) => c.balance < -0.01).length
    await page.getByTestId('customers-filters').click()
    await chooseOption(page, 'customers-balance', `With Debt (${inDebt})`)
    await expect.poll(() => page.getByTestId('pager-range').first().textContent()).toContain(`of ${inDebt} customers`)
    await shot(page, 'customers-filtered')
    await page.getByTestId('customers-clear-filters').click()
    await expect.poll(() => page.getByTestId('pager-range').first().textContent()).toContain(`of ${held.length} customers`)
    // A created bound starts blank, narrows the list when set, and a cleared
    // one stays blank rather than becoming now, so every customer is back.
    const from = page.locator('#customers-created-from')
    expect(await from.inputValue()).toBe('')
    expect(await page.locator('#customers-created-to').inputValue()).toBe('')
    await from.fill('2999-01-01T00:00')
    await expect.poll(() => page.getByTestId('customer-row').count()).toBe(0)
    await from.fill('')
    await expect.poll(() => page.getByTestId('pager-range').first().textContent()).toContain(`of ${held.length} customers`)
    expect(await from.inputValue()).toBe('')
    await page.getByTestId('customers-filters').click()

    // A new customer with no e-mail.
    await page.getByTestId('customers-new').click()
    await page.getByTestId('create-name').fill('Wambui Njeri')
    expect(await page.getByTestId('create-submit').isDisabled()).toBe(true)
    await page.getByTestId('create-phone').fill('0712 345 678')
    await page.getByTestId('create-address').fill('Thika Road, Nairobi')
    await shot(page, 'customers-create')
    await toastFrom(page, 'Customer created successfully!', () => page.getByTestId('create-submit').click())
    const created = everything('customers', () => new PosCustomer()).find((c) => c.name === 'Wambui Njeri')
    expect(created).toMatchObject({ phone: '0712 345 678', email: '', address: 'Thika Road, Nairobi' })
    // The form stays, blank, for the next one; the list has them.
    expect(await page.getByTestId('create-name').inputValue()).toBe('')
    await expect.poll(() => page.getByTestId('figure-count').textContent()).toBe(String(held.length + 1))
    await page.getByTestId('create-cancel').click()
    await page.getByTestId('customers-search').fill('wambui njeri')
    await expect.poll(() => page.getByTestId('customer-row').count()).toBe(1)
    expect(await page.getByTestId('customer-row').getAttribute('data-id')).toBe(String(created!.id))
    expect(errors).toEqual([])
  })

  it('a customer\'s tickets show what their deposits cover, and a deposit added is kept by the stand-in and moves balance and credit', async () => {
    const stored = () => everything('customers', () => new PosCustomer()).find((c) => c.id === COVERED.id)!
    await page.getByTestId('customers-search').fill(COVERED.phone)
    await page.locator(`[data-testid="customer-row"][data-id="${COVERED.id}"]`).click()
    await page.getByTestId('customer-view').waitFor()
    expect(await page.getByTestId('customer-name').textContent()).toBe(COVERED.name)
    expect(await page.getByTestId('details-name').inputValue()).toBe(COVERED.name)
    await shot(page, 'customer-details')
    await page.getByTestId('tab-tickets').click()
    const row = (id: number) => page.locator(`[data-testid="ticket-row"][data-id="${id}"]`)
    await row(COVERED.newer).waitFor()
    expect(await row(COVERED.older).getByTestId('ticket-payment').allTextContents()).toContain('Deposit (from balance): Ksh399.99')
    expect(await row(COVERED.newer).getByTestId('ticket-payment').allTextContents()).toContain('Deposit (from balance): Ksh320.30')
    await shot(page, 'customer-tickets')
    await row(COVERED.newer).getByTestId('ticket-view').click()
    await page.getByTestId('ticket-view').waitFor()
    expect(await page.getByTestId('ticket-title').textContent()).toBe(`Ticket #${COVERED.newer} Details`)
    await expect.poll(() => page.getByTestId('ticket-payments').getByTestId('ticket-payment').allTextContents()).toContain('Deposit (from balance)Ksh320.30')
    await shot(page, 'customer-ticket')
    expect(await page.getByTestId('figure-count').textContent()).toBe(String(held.length + 1))
    await page.getByTestId('ticket-close').click()

    // A deposit of 19.99: kept by the stand-in for this customer; the balance and the credit move by it.
    await page.getByTestId('tab-deposits').click()
    const before = new Set(everything('customerDeposits', () => new CustomerDeposit()).map((d) => d.id))
    await page.getByTestId('deposit-open').click()
    await page.getByTestId('deposit-amount').fill('19.99')
    await page.getByTestId('deposit-notes').fill('Paid at the counter')
    await shot(page, 'customer-deposit-form')
    await toastFrom(page, 'Successfully added deposit of Ksh19.99', () => page.getByTestId('deposit-submit').click())
    const added = everything('customerDeposits', () => new CustomerDeposit()).filter((d) => !before.has(d.id))
    expect(added).toHaveLength(1)
    expect(added[0]).toMatchObject({ cid: COVERED.id, amount: 19.99, uid: MANAGER, deleted: false, notes: 'Paid at the counter' })
    expect(added[0].method).toBeGreaterThan(0)
    await page.getByTestId('deposit-form').waitFor({ state: 'detached' })
    await page.locator(`[data-testid="deposit-row"][data-id="${added[0].id}"]`).waitFor()
    expect(stored()).toMatchObject({ balance: -59.81, credit: 1040.57 })
    await shot(page, 'customer-deposits')

    // Deleted after the question, it stops counting; restored, it counts again.
    const addedRow = page.locator(`[data-testid="deposit-row"][data-id="${added[0].id}"]`)
    await addedRow.getByTestId('deposit-delete').click()
    await page.getByTestId('confirm-toast').getByText('Delete Deposit?').waitFor()
    await page.getByTestId('confirm-ok').click()
    await addedRow.getByTestId('deposit-restore').waitFor()
    expect(everything('customerDeposits', () => new CustomerDeposit()).find((d) => d.id === added[0].id)!.deleted).toBe(true)
    expect(stored()).toMatchObject({ balance: -79.8, credit: 1020.58 })
    await addedRow.getByTestId('deposit-restore').click()
    await addedRow.getByTestId('deposit-delete').waitFor()
    expect(stored()).toMatchObject({ balance: -59.81, credit: 1040.57 })
    expect(errors).toEqual([])
  })

  it('on a phone the customer\'s tickets and the list are cards', async () => {
    await resizeTo(page, { width: 390, height: 844 })
    // Choosing the page from the sidebar closes it on a phone; the customer stays open.
    await openListing(page)
    await page.getByTestId('customer-view').waitFor()
    await page.getByTestId('tab-tickets').click()
    await page.getByTestId('ticket-card').first().waitFor()
    await shot(page, 'customer-tickets-phone')
    await page.getByTestId('customer-back').click()
    await page.getByTestId('customers-search').fill('')
    await page.getByTestId('customer-row').first().waitFor()
    await shot(page, 'customers-list-phone')
    expect(errors).toEqual([])
  })
})
