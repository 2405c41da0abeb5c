// The shop's customer deposits page in Chromium against the stand-in (company
// 4500, Duka Kuu Supermarket is business 2), signed in as the manager (PIN
// 3690): All Time brings in the older months' deposits, the user, method and
// search filters narrow the list, and a deposit deleted after the question
// and restored again moves the customer's balance down and back. Screenshots
// go to build/test-reports/pos/; nothing compares pixels.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, chooseOption, clearScreenshotsOf, dismissToasts, heldRecords, openBusiness, openSidebarChild, resizeTo, toastFrom } from './support/pages'
import { PaymentProvider } from '../../web/foundation/records/index'
import { CustomerDeposit, PosCustomer } from '../../web/pos/core/records/index'

const SHOP = 2
const MANAGER_PIN = '3690'
const CASHIER = 3
const app = clientAgainstPeer()
const shot = clearScreenshotsOf('pos')

/** Every deposit the stand-in holds, the older months' too, the live copy winning. */
function allDeposits(): CustomerDeposit[] {
  const live = heldRecords(app.peer, SHOP, 'customerDeposits', () => new CustomerDeposit())
  const liveIds = new Set(live.map((d) => d.id))
  const older = [...(app.peer.company.history.get(SHOP)?.get('customerDeposits')?.values() ?? [])].map((o) => new CustomerDeposit().decode(o)).filter((d) => !liveIds.has(d.id))
  return [...live, ...older]
}
const customer = (id: number) => heldRecords(app.peer, SHOP, 'customers', () => new PosCustomer()).find((c) => c.id === id)!
const balanceCents = (id: number) => Math.round(customer(id).balance * 100)
const deposit = (id: number) => allDeposits().find((d) => d.id === id)!
const plural = (n: number) => `Showing ${n} deposit${n === 1 ? '' : 's'}`
const kes = (amount: number) => `KES ${new Intl.NumberFormat('en-US', { minimumFractionDigits: Number.isInteger(amount) ? 0 : 2, maximumFractionDigits: 2 }).format(amount)}`
const sumCents = (list: CustomerDeposit[]) => list.reduce((s, d) => s + Math.round(d.amount * 100), 0)

describe('the customer deposits page against the stand-in', () => {
  let page: Page
  let errors: string[]

  it('the manager lists every deposit, filters them, and deletes one and restores it, the balance moving back', async () => {
    ;({ page, errors } = await openSignedIn(app, MANAGER_PIN, DEMO_STORAGE, { viewport: { width: 1440, height: 1000 } }))
    await openBusiness(page, SHOP)
    await openSidebarChild(page, 'customers', 'deposits')
    const view = page.getByTestId('pos-customer-deposits')
    await view.waitFor()
    const count = page.getByTestId('deposits-count')
    await shot(page, 'deposits-today')

    // All Time asks for what is not held and lists every deposit, deleted ones included.
    const every = allDeposits()
    expect([every.some((d) => d.deleted), every.some((d) => d.uid === CASHIER)]).toEqual([true, true])
    await page.getByTestId('period-alltime').click()
    await expect.poll(() => count.textContent()).toBe(plural(every.length))
    await page.getByTestId('deposits-loading').waitFor({ state: 'detached' })
    expect(await page.getByTestId('deposits-total').textContent()).toBe(` Total: ${kes(sumCents(every) / 100)}`)
    const standing = every.filter((d) => !d.deleted)
    expect(await page.getByTestId('deposit-card-total').getByTestId('figure-value').textContent()).toBe(kes(sumCents(standing) / 100))
    expect(await page.getByTestId('deposit-card-total').getByTestId('figure-note').textContent()).toBe(`${standing.length} deposits`)
    expect(await page.getByTestId('deposits-showing').textContent()).toContain(`Showing 1 to ${Math.min(20, every.length)} of ${every.length} deposits`)
    await shot(page, 'deposits-all-time')

    // The cashier's deposits by one method, then a customer's name among them.
    const chosen = every.find((d) => d.uid === CASHIER && !d.deleted)!
    const method = chosen.method
    await chooseOption(page, 'deposits-user', 'Akinyi Cashier')
    await chooseOption(page, 'deposits-method', heldRecords(app.peer, SHOP, 'paymentProviders', () => new PaymentProvider()).find((p) => p.id === method)!.name)
    const byCashier = every.filter((d) => d.uid === CASHIER && d.method === method)
    await expect.poll(() => count.textContent()).toBe(plural(byCashier.length))
    const someone = customer(chosen.cid).name
    const typed = someone.split(' ')[0].toLowerCase()
    await page.getByTestId('deposits-search').fill(typed)
    const named = byCashier.filter((d) => customer(d.cid).name.toLowerCase().includes(typed) || d.notes.toLowerCase().includes(typed))
    await expect.poll(() => count.textContent()).toBe(plural(named.length))
    expect((await page.getByTestId('deposit-row').allTextContents()).some((text) => text.includes(someone))).toBe(true)
    await shot(page, 'deposits-filtered')

    // Back to every user and method; the newest standing deposit of that customer is deleted after a yes.
    await chooseOption(page, 'deposits-user', 'All Users')
    await chooseOption(page, 'deposits-method', 'All Methods')
    const theirs = every.filter((d) => customer(d.cid).name === someone && !d.deleted).sort((a, b) => b.created.localeCompare(a.created) || b.id - a.id)
    await page.getByTestId('deposits-search').fill(someone)
    await expect.poll(() => count.textContent()).toBe(plural(every.filter((d) => customer(d.cid).name === someone).length))
    const target = theirs[0]
    const balance = balanceCents(target.cid)
    const row = page.locator(`[data-testid="deposit-row"][data-id="${target.id}"]`)
    await row.getByTestId('deposit-delete').click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Delete Deposit?' }).waitFor()
    await shot(page, 'deposit-delete-confirm')
    await toastFrom(page, 'Deposit has been marked as deleted.', () => page.getByTestId('confirm-ok').click())
    await expect.poll(() => row.getAttribute('data-deleted')).toBe('true')
    expect([deposit(target.id).deleted, balanceCents(target.cid)]).toEqual([true, balance - Math.round(target.amount * 100)])
    expect(await row.getByTestId('deposit-status').textContent()).toBe('Deleted')
    await shot(page, 'deposit-deleted')

    await dismissToasts(page)
    await toastFrom(page, 'Deposit has been restored.', () => row.getByTestId('deposit-restore').click())
    await expect.poll(() => row.getAttribute('data-deleted')).toBe('false')
    expect([deposit(target.id).deleted, balanceCents(target.cid)]).toEqual([false, balance])
    await shot(page, 'deposit-restored')

    expect(errors).toEqual([])
  })

  it('on a phone the deposits are cards and the pager is the short one', async () => {
    await resizeTo(page, { width: 390, height: 844 })
    // Choosing the page from the sidebar closes it on a phone.
    await openSidebarChild(page, 'customers', 'deposits')
    await page.getByTestId('period-alltime').click()
    await page.getByTestId('deposits-search').fill('')
    const every = allDeposits()
    const pager = page.getByTestId('deposits-pager')
    await expect.poll(() => pager.textContent()).toContain(`Page 1 of ${Math.ceil(every.length / 20)}`)
    expect(await pager.textContent()).toContain(`${every.length} total`)
    const first = page.getByTestId('deposit-row').first()
    expect(await first.textContent()).toContain('Customer ID')
    await first.scrollIntoViewIfNeeded()
    await shot(page, 'deposits-phone')
    expect(errors).toEqual([])
  })
})
