// The till in Chromium against the stand-in (company 4500, Duka Kuu
// Supermarket is business 2), signed in as the cashier (PIN 1470): a sale
// paid by the till number and cash, the sale the stand-in received, the
// stock pushed back and the receipt printed; a double press in the list
// view; the phone's steps; and a quote. Screenshots are kept under
// build/test-reports/pos/ for people to look at; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { dismissToasts, screenshotTo, toastFrom } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { MessageCode } from '../../web/foundation/messageCodes'
import { PosTicket } from '../../web/pos/core/records/index'
import { decodeTicketDetails } from '../../web/pos/core/ticketBuilding'
import type { ReceivedFrame } from '../../peer/frameRecorder'

const SHOTS = join(REPO_ROOT, 'build/test-reports/pos')
const SHOP = 2
const CASHIER_PIN = '1470'
const CASH = 1
const TILL = 2
const MILK = 101 // Fresh Milk 500ml, 65
const BREAD = 201 // White Bread 400g, 60
const SODA_2L = 402 // Soda 2L, 190, code 400123 (Soda 500ml has 4001234)

const app = clientAgainstPeer({ record: true })
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

/** Every receipt frame's print, recorded by the frame itself with what it showed. */
function recordPrints(page: Page) {
  return page.addInitScript(() => {
    window.print = () => {
      const top = window.top as Window & { __receiptPrints?: { path: string; text: string }[] }
      ;(top.__receiptPrints ??= []).push({ path: location.pathname, text: document.body?.innerText ?? '' })
    }
  })
}

async function openTill(viewport = { width: 1400, height: 1000 }) {
  const opened = await openSignedIn(app, CASHIER_PIN, { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }, { viewport, prepare: recordPrints })
  const { page } = opened
  const tile = page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`)
  if (await tile.count()) await tile.click()
  const kiosk = page.locator('[data-testid="sidebar-entry"][data-id="kiosk"] button').first()
  await kiosk.waitFor({ state: 'attached' })
  if (!(await kiosk.isVisible())) await page.getByTestId('toggle-sidebar').click()
  await kiosk.click()
  await page.locator('[data-testid="sidebar-child"][data-id="kiosk/cashier"] button').first().click()
  return opened
}

// Conditions the page reaches after a push or a timer: waited for, on any machine's pace.
const poll = <T>(fn: () => Promise<T> | T) => expect.poll(fn, { timeout: 20_000 })
const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })
const sales = () => app.peer.messages.received.filter((f: ReceivedFrame) => f.code === MessageCode.MESSAGE_POS_CREATE_TICKET)
const quotes = () => app.peer.messages.received.filter((f: ReceivedFrame) => f.code === MessageCode.MESSAGE_POS_CREATE_INVOICE)
const tileStock = (page: Page, id: number) => page.locator(`[data-testid="product-tile"][data-product="${id}"] [data-testid="tile-stock"]`).textContent().then(Number)

/** A collection of the shop as the page holds it (through the mounted app, as devtools do). */
function shopCollectionSize(page: Page, key: string): Promise<number> {
  return page.evaluate(
    ([id, k]) => {
      const app = (document.querySelector('#app') as unknown as { __vue_app__?: { config: { globalProperties: Record<string, unknown> } } }).__vue_app__
      const pinia = app?.config.globalProperties.$pinia as { _s: Map<string, { business: { getBusiness(id: number): Record<string, Map<number, unknown>> } }> }
      return pinia._s.get('tlrState')!.business.getBusiness(id)[k].size
    },
    [SHOP, key] as const,
  )
}

describe('the till against the stand-in', () => {
  it('sells by tap, scan and keypad, paid by the till number and cash, and prints the receipt', async () => {
    const { page, errors } = await openTill()
    await page.getByTestId('pos-cashier').waitFor()
    await page.locator(`[data-testid="product-tile"][data-product="${MILK}"]`).waitFor()
    await page.getByTestId('display-limit').click()
    await page.getByRole('option', { name: 'Show All' }).click()
    await page.locator(`[data-testid="product-tile"][data-product="${SODA_2L}"]`).waitFor()
    const before = { milk: await tileStock(page, MILK), bread: await tileStock(page, BREAD), soda: await tileStock(page, SODA_2L) }
    await shot(page, 'cashier-products')

    await page.locator(`[data-testid="product-tile"][data-product="${MILK}"]`).click()
    await page.locator(`[data-testid="product-tile"][data-product="${BREAD}"]`).click()
    await page.getByTestId('scan-mode').click()
    await page.getByTestId('cashier-search').fill('400123')
    const lines = page.getByTestId('cart-line')
    await poll(() => lines.count()).toBe(3)
    expect(await page.getByTestId('cashier-search').inputValue()).toBe('')
    expect(await lines.nth(2).getAttribute('data-product')).toBe(String(SODA_2L))
    await shot(page, 'cashier-scanned')

    await lines.nth(1).click()
    await page.getByTestId('keypad-clear').click()
    await page.getByTestId('keypad-2').click()
    await page.getByTestId('keypad-set').click()
    await poll(() => page.getByTestId('cart-total').textContent()).toBe('375.00')
    await page.getByTestId('discount-on').click()
    await page.getByTestId('discount-amount').fill('25')
    await poll(() => page.getByTestId('cart-total').textContent()).toBe('350.00')
    await shot(page, 'cashier-cart')

    await page.getByTestId('tab-payment').click()
    await page.getByTestId('payment-amount').fill('150')
    await page.locator(`[data-testid="payment-method"][data-method="${TILL}"]`).click()
    await poll(() => page.getByTestId('payment-balance').textContent()).toBe('-200.00')
    await page.locator(`[data-testid="payment-method"][data-method="${CASH}"]`).click()
    await page.getByTestId('cash-received').fill('500')
    await page.getByTestId('cash-apply').click()
    await poll(() => page.getByTestId('change-to-give').textContent()).toContain('KES 300.00')
    expect(await page.getByTestId('payment-balance').textContent()).toBe('0.00')
    await shot(page, 'cashier-payment')

    // One toast with the message and the title (matched case and all).
    await toastFrom(page, ['Order submitted successfully!', 'Ticket Created'], () => page.getByTestId('checkout').click())
    await shot(page, 'cashier-checked-out')
    await page.getByTestId('tab-cart').click()
    await page.getByTestId('cart-empty').waitFor()

    // The sale as the stand-in received it.
    expect(sales()).toHaveLength(1)
    const message = sales()[0].message!
    const ticket = new PosTicket().decode(message.getSFSObject('ticket')!)
    const details = decodeTicketDetails(ticket)
    expect([ticket.total, ticket.discount, ticket.tax]).toEqual([350, 25, 0])
    expect([...details.items.values()].map((i) => [i.id, i.quantity, i.total]).sort((a, b) => a[0] - b[0])).toEqual([
      [MILK, 1, 65],
      [BREAD, 2, 120],
      [SODA_2L, 1, 190],
    ])
    expect(Object.fromEntries(details.payments)).toEqual({ [TILL]: 150, [CASH]: 200 })
    const drawer = message.getSFSObject('cashDrawer')!
    expect([drawer.getLong('credit'), drawer.getLong('debit'), drawer.getUtfString('note')]).toEqual([50000, 30000, 'Cash sale; received 500.00; change 300.00'])

    // Stock pushed back to every open till (a sale resets the till, its display limit too).
    await page.getByTestId('display-limit').click()
    await page.getByRole('option', { name: 'Show All' }).click()
    await poll(() => tileStock(page, BREAD)).toBe(before.bread - 2)
    expect([await tileStock(page, MILK), await tileStock(page, SODA_2L)]).toEqual([before.milk - 1, before.soda - 1])

    // The receipt: printed once from its frame, which then goes away.
    const prints = () => page.evaluate(() => (window as Window & { __receiptPrints?: { path: string; text: string }[] }).__receiptPrints ?? [])
    await poll(async () => (await prints()).length).toBe(1)
    const [printed] = await prints()
    expect(printed.path).toBe('/receipt.html')
    const ticketId = await latestTicketId(page)
    expect(printed.text).toMatch(new RegExp(`Receipt :\\s*${ticketId}\\b`))
    for (const name of ['Fresh Milk 500ml', 'White Bread 400g', 'Soda 2L']) expect(printed.text).toContain(name)
    expect(printed.text).toMatch(/TOTAL:\s*KES 350\b/)
    await page.locator('#velto-receipt-print').waitFor({ state: 'detached' })
    expect((await prints()).length).toBe(1)
    expect(errors).toEqual([])
    await page.close()
  })

  it('in the list view two presses on Checkout in one task book one sale', async () => {
    const { page, errors } = await openTill()
    await page.getByTestId('pos-cashier').waitFor()
    const ticketsBefore = await shopCollectionSize(page, 'tickets')
    const salesBefore = sales().length
    await page.getByTestId('view-list').click()
    await page.getByTestId('cashier-search').fill('mandazi')
    await page.getByTestId('search-result').first().waitFor()
    await shot(page, 'cashier-list-dropdown')
    await page.getByTestId('search-result').first().dispatchEvent('mousedown')
    await poll(() => page.getByTestId('cart-line').count()).toBe(1)
    // More than the stock typed in the line: refused, and the field shows what the line holds.
    await page.getByTestId('cart-line').first().click()
    await toastFrom(page, 'Only 60 pcs available', () => page.getByTestId('line-quantity').fill('999'))
    expect(await page.getByTestId('line-quantity').inputValue()).toBe('1')
    await dismissToasts(page)
    await page.getByTestId('tab-payment').click()
    await page.locator(`[data-testid="payment-method"][data-method="${CASH}"]`).click()
    await page.getByTestId('cash-exact').click()
    await page.getByTestId('cash-apply').click()
    await toastFrom(page, 'Order submitted successfully!', () =>
      page.evaluate(() => {
        const button = document.querySelector<HTMLElement>('[data-testid="checkout"]')!
        button.click()
        button.click()
      }),
    )
    await poll(() => shopCollectionSize(page, 'tickets')).toBe(ticketsBefore + 1)
    expect(sales().length).toBe(salesBefore + 1)
    expect(errors).toEqual([])
    await page.close()
  })

  it('on a phone: products, cart, info and payment, "Full" by the till number, and back to an empty cart', async () => {
    const { page, errors } = await openTill({ width: 390, height: 844 })
    const till = page.getByTestId('pos-cashier-mobile')
    await till.waitFor()
    await page.locator(`[data-testid="product-tile"][data-product="${MILK}"]`).click()
    await page.locator(`[data-testid="product-tile"][data-product="${BREAD}"]`).click()
    await poll(() => page.getByTestId('item-count').textContent()).toBe('2 items')
    await shot(page, 'cashier-phone-products')
    await page.getByTestId('mobile-primary').click()
    await poll(() => till.getAttribute('data-step')).toBe('cart')
    await shot(page, 'cashier-phone-cart')
    await page.getByTestId('mobile-primary').click()
    await poll(() => till.getAttribute('data-step')).toBe('info')
    await shot(page, 'cashier-phone-info')
    await page.getByTestId('mobile-primary').click()
    await poll(() => till.getAttribute('data-step')).toBe('payment')
    await page.getByTestId('payment-full').click()
    expect(await page.getByTestId('payment-amount').inputValue()).toBe('125')
    await page.locator(`[data-testid="payment-method"][data-method="${TILL}"]`).click()
    await poll(() => page.getByTestId('payment-balance').textContent()).toBe('0.00')
    await shot(page, 'cashier-phone-payment')
    const salesBefore = sales().length
    await page.getByTestId('mobile-primary').click()
    await poll(() => till.getAttribute('data-step')).toBe('products')
    expect(await page.getByTestId('item-count').textContent()).toBe('0 items')
    expect(sales().length).toBe(salesBefore + 1)
    await shot(page, 'cashier-phone-done')
    expect(errors).toEqual([])
    await page.close()
  })

  it('in quote mode payment is refused and a confirmed quote is saved and pushed', async () => {
    const { page, errors } = await openTill()
    await page.getByTestId('pos-cashier').waitFor()
    await page.locator(`[data-testid="product-tile"][data-product="${MILK}"]`).click()
    await page.getByTestId('mode-quote').click()
    await page.getByTestId('quote-note').waitFor()
    // One toast with the message and the title (matched case and all).
    await toastFrom(page, ['Payment not available in quote mode', 'Quote Mode'], () => page.getByTestId('tab-payment').click())
    await shot(page, 'cashier-quote-warning')
    await dismissToasts(page)
    await page.getByTestId('tab-info').click()
    const invoicesBefore = await shopCollectionSize(page, 'invoices')
    await page.getByTestId('generate-quote').click()
    await page.getByRole('alertdialog').filter({ hasText: 'Save quote and clear cart?' }).waitFor()
    await shot(page, 'cashier-quote-confirm')
    await page.getByRole('alertdialog').getByRole('button', { name: 'Generate Quote' }).click()
    await poll(() => shopCollectionSize(page, 'invoices')).toBe(invoicesBefore + 1)
    expect(quotes()).toHaveLength(1)
    await page.getByTestId('tab-cart').click()
    await page.getByTestId('cart-empty').waitFor()
    expect(errors).toEqual([])
    await page.close()
  })
})

/** The highest ticket id the page holds. */
function latestTicketId(page: Page): Promise<number> {
  return page.evaluate((id) => {
    const app = (document.querySelector('#app') as unknown as { __vue_app__?: { config: { globalProperties: Record<string, unknown> } } }).__vue_app__
    const pinia = app?.config.globalProperties.$pinia as { _s: Map<string, { business: { getBusiness(id: number): { tickets: Map<number, unknown> } } }> }
    return Math.max(...pinia._s.get('tlrState')!.business.getBusiness(id).tickets.keys())
  }, SHOP)
}
