// The point of sale's quotes and invoices in Chromium against the stand-in
// (company 4500, Duka Kuu Supermarket is business 2), as the manager (PIN
// 3690): a quote edited line by line and saved, loaded into the cashier,
// converted into a sale that then shows on the invoices, and an invoice
// sent by WhatsApp; and the ledger of the customer who brought a debt from a
// previous system. Screenshots go under build/test-reports/pos/.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { animationsSettled, dismissToasts, resizeTo, screenshotTo, toastFrom } from './support/pages'
import { OPENING_DEBT_CUSTOMER, whatsAppSendsOf } from '../../peer/areas/pos/index'
import { PosTicket } from '../../web/pos/core/records/index'
import { installedKey } from '../../web/foundation/desktop/installPrompt'

const SHOTS = join(REPO_ROOT, 'build/test-reports/pos')
const SHOP = 2
const MANAGER_PIN = '3690'

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

const poll = <T>(fn: () => Promise<T> | T) => expect.poll(fn, { timeout: 20_000 })
const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })

async function openFromSidebar(page: Page, entry: string, child: string) {
  const button = page.locator(`[data-testid="sidebar-entry"][data-id="${entry}"] button`).first()
  await button.waitFor({ state: 'attached' })
  // A menu still sliding in (a tile's click opens it) would read as closed and be toggled shut.
  await animationsSettled(page)
  const box = await button.boundingBox()
  if (!box || box.x + box.width <= 0) await page.getByTestId('toggle-sidebar').click()
  const childButton = page.locator(`[data-testid="sidebar-child"][data-id="${entry}/${child}"] button`).first()
  if (!(await childButton.isVisible())) await button.click()
  await childButton.click()
}

/** Narrows the window to a phone's and slides the menu away if it opened over the page. */
async function phone(page: Page) {
  await resizeTo(page, { width: 390, height: 844 })
  const sidebar = await page.getByTestId('sidebar').boundingBox()
  if (sidebar && sidebar.x + sidebar.width > 0) await page.getByTestId('toggle-sidebar').click()
  await poll(async () => {
    const b = await page.getByTestId('sidebar').boundingBox()
    return !b || b.x + b.width <= 0
  }).toBe(true)
}

/** The shop's quotes and tickets as the stand-in holds them. */
function held(name: 'invoices' | 'tickets'): PosTicket[] {
  const col = app.peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? [...col.records.values()].map((o) => new PosTicket().decode(o)) : []
}

describe('quotes and invoices against the stand-in', () => {
  it('the manager edits a quote, loads it into the cashier, converts it into a sale and sends the invoice by WhatsApp', async () => {
    const { page, errors } = await openSignedIn(app, MANAGER_PIN, { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }, { viewport: { width: 1400, height: 1000 } })
    const tile = page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`)
    if (await tile.count()) await tile.click()

    await openFromSidebar(page, 'kiosk', 'quotes')
    await page.getByTestId('pos-quotes').waitFor()
    // Today's quote: lines in grams on products kept in kilograms.
    const quote = held('invoices').sort((a, b) => b.created.localeCompare(a.created))[0]
    const row = page.locator(`[data-testid="invoice-row"][data-id="${quote.id}"]`)
    await row.waitFor()
    await shot(page, 'quotes')

    await row.getByTestId('quote-edit').click()
    const editor = page.getByTestId('quote-editor')
    await editor.waitFor()
    const firstLine = editor.getByTestId('quote-line').first()
    expect(Number(await firstLine.getByTestId('line-qty').inputValue())).toBeGreaterThan(1)
    const before = await editor.getByTestId('quote-total').textContent()
    // A line total of four times the price makes the quantity 4 (the line is in its base unit).
    const price = Number(await firstLine.getByTestId('line-price').inputValue())
    await firstLine.getByTestId('line-total').fill(String(price * 4))
    await firstLine.getByTestId('line-total').press('Tab')
    await poll(() => editor.getByTestId('quote-total').textContent()).not.toBe(before)
    expect(await firstLine.getByTestId('line-qty').inputValue()).toBe('4')
    const edited = (await editor.getByTestId('quote-total').textContent())!.trim()
    await shot(page, 'quote-editor')
    await toastFrom(page, 'Quote Updated', () => editor.getByTestId('quote-save').click())
    await poll(() => row.getByTestId('invoice-total').textContent()).toBe(edited)
    const saved = held('invoices').find((q) => q.id === quote.id)!

    await row.getByTestId('quote-pos').click()
    await page.getByTestId('quote-note').waitFor()
    await poll(() => page.getByTestId('cart-line').count()).toBe(3)
    await shot(page, 'quote-in-cashier')

    await openFromSidebar(page, 'kiosk', 'quotes')
    await page.getByTestId('pos-quotes').waitFor()
    const tickets = held('tickets').length
    await page.locator(`[data-testid="invoice-row"][data-id="${quote.id}"]`).getByTestId('quote-sale').click()
    await page.getByTestId('confirm-toast').filter({ hasText: `Convert quote #${quote.id} to a sale?` }).waitFor()
    await toastFrom(page, 'Converted', () => page.getByTestId('confirm-ok').click())
    await poll(() => page.locator(`[data-testid="invoice-row"][data-id="${quote.id}"]`).count()).toBe(0)
    expect(held('tickets')).toHaveLength(tickets + 1)
    const sale = held('tickets').sort((a, b) => b.id - a.id)[0]
    expect(sale).toMatchObject({ cid: saved.cid, total: saved.total, status: 0 })

    await openFromSidebar(page, 'kiosk', 'invoices')
    await page.getByTestId('pos-invoices').waitFor()
    const saleRow = page.locator(`[data-testid="invoice-row"][data-id="${sale.id}"]`)
    await poll(() => saleRow.getByTestId('invoice-total').textContent()).toBe(edited)
    await shot(page, 'invoices')
    await saleRow.getByTestId('invoice-whatsapp').click()
    const dialog = page.getByTestId('whatsapp-dialog')
    await dialog.getByTestId('whatsapp-phone').fill('0712')
    expect(await dialog.getByTestId('whatsapp-send').isDisabled()).toBe(true)
    await dialog.getByTestId('whatsapp-phone').fill('+254712345678')
    await shot(page, 'invoice-whatsapp')
    await toastFrom(page, 'WhatsApp Sent', () => dialog.getByTestId('whatsapp-send').click())
    await dialog.waitFor({ state: 'detached' })
    expect(whatsAppSendsOf(app.peer.company)).toEqual([expect.objectContaining({ invoiceId: sale.id, phoneNumber: '+254712345678' })])

    // On a phone each record is a card; its details open under it.
    await dismissToasts(page)
    await phone(page)
    const card = page.locator(`[data-testid="invoice-card"][data-id="${sale.id}"]`)
    await card.waitFor()
    await card.getByRole('button', { name: 'Details' }).click()
    await card.getByTestId('invoice-details').waitFor()
    await shot(page, 'invoices-phone')
    expect(errors).toEqual([])
    await page.close()
  })

  it('the manager generates the ledger of the customer whose debt came from the previous system', async () => {
    const { page, errors } = await openSignedIn(app, MANAGER_PIN, { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }, { viewport: { width: 1400, height: 1000 } })
    const tile = page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`)
    if (await tile.count()) await tile.click()
    await page.locator('[data-testid="sidebar-entry"][data-id="reports"] button').first().click()
    await page.getByTestId('pos-reports').waitFor()
    await page.getByTestId('ledger-type').click()
    await page.getByRole('option', { name: 'Customer' }).click()
    await page.getByTestId('ledger-search').fill('Kamau')
    await page.getByTestId('ledger-suggestion').filter({ hasText: OPENING_DEBT_CUSTOMER }).click()
    await page.getByTestId('ledger-filter-alltime').click()
    await page.getByTestId('ledger-generate').click()
    await poll(() => page.getByTestId('ledger-title').textContent()).toBe(OPENING_DEBT_CUSTOMER)
    const opening = page.locator('[data-testid="ledger-row"][data-key="opening-debt"]')
    await poll(() => opening.textContent()).toContain('B/F')
    // The debt brought forward, two tickets and a deposit, newest first.
    await poll(() => page.getByTestId('ledger-row').count()).toBe(4)
    expect(await page.getByTestId('ledger-row').last().getAttribute('data-key')).toBe('opening-debt')
    await page.getByTestId('print-statement').waitFor()
    await shot(page, 'customer-ledger')
    // On a phone the rows are cards.
    await phone(page)
    await poll(() => page.getByTestId('ledger-card').count()).toBe(4)
    await shot(page, 'customer-ledger-phone')
    expect(errors).toEqual([])
    await page.close()
  })
})
