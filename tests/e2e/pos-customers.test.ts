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
import { clientAgainstPeer, signInWithPin } from './support/client-against-peer'
import { chooseOption, clearScreenshotsOf, DEMO_STORAGE, openBusiness, openSidebarChild } from './support/pages'
import type { SFSObject } from '../../web/foundation/sfs/index'
import { CustomerDeposit, PosCustomer, PosTicket } from '../../web/pos/core/records/index'
import { decodeTicketDetails } from '../../web/pos/core/ticketBuilding'
import { allocateDeposits } from '../../web/pos/core/allocateDeposits'

const SHOP = 2
const MANAGER_PIN = '3690'
const MANAGER = 2
const app = clientAgainstPeer()
const shot = clearScreenshotsOf('pos')

/** Every record of a collection the stand-in holds, the older ones kept aside included. */
function everything<R extends { decode(o: SFSObject): R }>(name: string, make: () => R): R[] {
  const byKey = new Map<string, SFSObject>()
  const col = app.peer.company.collectionsOf(SHOP).get(name)
  if (col?.kind === 'records') for (const [k, o] of col.records) byKey.set(k, o)
  for (const [k, o] of app.peer.company.history.get(SHOP)?.get(name) ?? []) byKey.set(k, o)
  return [...byKey.values()].map((o) => make().decode(o))
}

/** A seeded customer whose deposits cover part of their open tickets, and those tickets' shares. */
function coveredCustomer(): { customer: PosCustomer; given: Map<number, number> } {
  const tickets = everything('tickets', () => new PosTicket())
  const deposits = everything('customerDeposits', () => new CustomerDeposit())
  for (const customer of everything('customers', () => new PosCustomer()).sort((a, b) => a.id - b.id)) {
    const own = tickets.filter((t) => t.cid === customer.id).map((t) => ({ id: t.id, cid: t.cid, status: t.status, total: t.total, paid: [...decodeTicketDetails(t).payments.values()].reduce((s, a) => s + a, 0) }))
    const given = allocateDeposits(customer, own, deposits)
    if (given.size > 0) return { customer, given }
  }
  throw new Error('The seed has no customer whose deposits cover a ticket')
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
    ;({ page, errors } = await app.open(DEMO_STORAGE, { viewport: { width: 1440, height: 1000 } }))
    await signInWithPin(page, MANAGER_PIN)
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
    await page.getByTestId('customers-filters').click()

    // A new customer with no e-mail.
    await page.getByTestId('customers-new').click()
    await page.getByTestId('create-name').fill('Wambui Njeri')
    expect(await page.getByTestId('create-submit').isDisabled()).toBe(true)
    await page.getByTestId('create-phone').fill('0712 345 678')
    await page.getByTestId('create-address').fill('Thika Road, Nairobi')
    await shot(page, 'customers-create')
    await page.getByTestId('create-submit').click()
    await page.getByText('Customer created successfully!').waitFor()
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

  it('a customer\'s tickets show what their deposits cover, and a deposit added is kept by the stand-in', async () => {
    const { customer, given } = coveredCustomer()
    const covered = Math.max(...given.keys())
    await page.getByTestId('customers-search').fill(customer.phone)
    await page.locator(`[data-testid="customer-row"][data-id="${customer.id}"]`).click()
    await page.getByTestId('customer-view').waitFor()
    expect(await page.getByTestId('customer-name').textContent()).toBe(customer.name)
    expect(await page.getByTestId('details-name').inputValue()).toBe(customer.name)
    await shot(page, 'customer-details')
    await page.getByTestId('tab-tickets').click()
    const row = page.locator(`[data-testid="ticket-row"][data-id="${covered}"]`)
    // Newest first: the covered tickets are the older ones, some pages on.
    for (let i = 0; i < 20 && (await row.count()) === 0; i++) await page.getByTestId('tickets-pager').getByRole('button', { name: 'Next' }).click()
    await row.waitFor()
    expect(await row.getByTestId('ticket-payment').allTextContents()).toContain(`Deposit (from balance): Ksh${given.get(covered)!.toLocaleString('en-KE', { minimumFractionDigits: 2 })}`)
    await shot(page, 'customer-tickets')
    await row.getByTestId('ticket-view').click()
    await page.getByTestId('ticket-view').waitFor()
    expect(await page.getByTestId('ticket-title').textContent()).toBe(`Ticket #${covered} Details`)
    await expect.poll(() => page.getByTestId('ticket-payments').getByTestId('ticket-payment').allTextContents()).toContain(
      `Deposit (from balance)Ksh${given.get(covered)!.toLocaleString('en-KE', { minimumFractionDigits: 2 })}`,
    )
    await shot(page, 'customer-ticket')
    expect(await page.getByTestId('figure-count').textContent()).toBe(String(held.length + 1))
    await page.getByTestId('ticket-close').click()

    // A deposit: kept by the stand-in for this customer, and the balance moves.
    await page.getByTestId('tab-deposits').click()
    const before = new Set(everything('customerDeposits', () => new CustomerDeposit()).map((d) => d.id))
    await page.getByTestId('deposit-open').click()
    await page.getByTestId('deposit-amount').fill('1500')
    await page.getByTestId('deposit-notes').fill('Paid at the counter')
    await shot(page, 'customer-deposit-form')
    await page.getByTestId('deposit-submit').click()
    await page.getByText('Successfully added deposit of Ksh1500.00').waitFor()
    const added = everything('customerDeposits', () => new CustomerDeposit()).filter((d) => !before.has(d.id))
    expect(added).toHaveLength(1)
    expect(added[0]).toMatchObject({ cid: customer.id, amount: 1500, uid: MANAGER, deleted: false, notes: 'Paid at the counter' })
    expect(added[0].method).toBeGreaterThan(0)
    await page.getByTestId('deposit-form').waitFor({ state: 'detached' })
    await page.locator(`[data-testid="deposit-row"][data-id="${added[0].id}"]`).waitFor()
    const balance = everything('customers', () => new PosCustomer()).find((c) => c.id === customer.id)!.balance
    expect(Math.round((balance - customer.balance) * 100)).toBe(150000)
    await shot(page, 'customer-deposits')

    // Deleted after the question, it stops counting; restored, it counts again.
    const addedRow = page.locator(`[data-testid="deposit-row"][data-id="${added[0].id}"]`)
    await addedRow.getByTestId('deposit-delete').click()
    await page.getByTestId('confirm-toast').getByText('Delete Deposit?').waitFor()
    await page.getByTestId('confirm-ok').click()
    await addedRow.getByTestId('deposit-restore').waitFor()
    expect(everything('customerDeposits', () => new CustomerDeposit()).find((d) => d.id === added[0].id)!.deleted).toBe(true)
    await addedRow.getByTestId('deposit-restore').click()
    await addedRow.getByTestId('deposit-delete').waitFor()
    const restored = everything('customers', () => new PosCustomer()).find((c) => c.id === customer.id)!.balance
    expect(Math.round((restored - customer.balance) * 100)).toBe(150000)
    expect(errors).toEqual([])
  })

  it('on a phone the customer\'s tickets and the list are cards', async () => {
    await page.setViewportSize({ width: 390, height: 844 })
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
