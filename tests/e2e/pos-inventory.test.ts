// The point of sale's inventory pages in Chromium against the stand-in
// (company 4500, Duka Kuu Supermarket is business 2), as the manager (PIN
// 3690): products staged and saved in one request, Save held back by a
// refused field, categories added, renamed and deleted, closing counts that
// survive a failed save, stock handed to the cashier and an unsaved change
// that survives a worker's sale, and a reconciliation as of the current date. Screenshots are kept
// under build/test-reports/pos/ for people to look at.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { MessageCode } from '../../web/foundation/messageCodes'
import { PosProduct, StockSheet, StockSheetDetails } from '../../web/pos/core/records/index'
import type { ReceivedFrame } from '../../peer/frameRecorder'
import { clientAgainstPeer } from './support/client-against-peer'
import { FIXED_NOW } from './support/fixed-clock'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, chooseOption, openBusiness, openSidebarChild, screenshotsOf, toastFrom } from './support/pages'
import { runPosControl, workerSale } from '../../peer/areas/pos/index'

const SHOP = 2
const MANAGER_PIN = '3690'
const CASHIER = 3

const app = clientAgainstPeer({ record: true, clock: FIXED_NOW })

async function signIn() {
  const opened = await openSignedIn(app, MANAGER_PIN, DEMO_STORAGE, { viewport: { width: 1400, height: 1000 } })
  await openBusiness(opened.page, SHOP)
  return opened
}

const openInventory = (page: Page, child: string) => openSidebarChild(page, 'inventory', child)

const choose = chooseOption

const shot = screenshotsOf('pos')

const records = (name: string): Map<string, import('../../web/foundation/sfs/index').SFSObject> => {
  const col = app.peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}
const activeSheet = (): number => {
  const col = app.peer.company.collectionsOf(SHOP).get('activeSession')
  return col?.kind === 'dict' ? (col.record.getLong('stocksheet') ?? 0) : 0
}
const sheetDetails = (id: number) => StockSheetDetails.fromBytes(new StockSheet().decode(records('stocksheets').get(String(id))!).details)
const product = (id: number) => new PosProduct().decode(records('products').get(String(id))!)
const received = (code: number) => app.peer.messages.received.filter((f: ReceivedFrame) => f.code === code)

describe('inventory against the stand-in', () => {
  it('refuses negative prices and units per package in the product form, staging nothing', async () => {
    const { page, errors } = await signIn()
    await openInventory(page, 'products')
    await page.getByTestId('product-row').first().waitFor()
    await page.getByTestId('lock-button').click()
    await page.locator('[data-testid="product-row"][data-product="101"]').click()
    await page.getByTestId('product-form').waitFor()
    const cases: [string, string, string][] = [
      ['product-sell-input', '-5', 'product-sell-error'],
      ['product-buy-input', '-1', 'product-buy-error'],
      ['product-pack-input', '-3', 'product-pack-error'],
    ]
    for (const [input, typed, error] of cases) {
      await page.getByTestId(input).fill(typed)
      await page.getByTestId(input).press('Tab')
      await expect.poll(() => page.getByTestId(error).textContent(), { message: input }).toMatch(/must be (numbers|a number) of 0 or more/)
      expect(await page.getByTestId(input).getAttribute('aria-invalid'), input).toBe('true')
    }
    await shot(page, 'inventory-product-form-refused')
    expect(await page.getByTestId('products-save').isDisabled()).toBe(true)
    // A good value clears the refusal and is staged.
    await page.getByTestId('product-pack-input').fill('6')
    await page.getByTestId('product-pack-input').press('Tab')
    await expect.poll(() => page.getByTestId('product-pack-error').count()).toBe(0)
    expect(await page.getByTestId('products-save').textContent()).toContain('Save (1)')
    expect(errors).toEqual([])
  })

  it('holds Save back while a staged price sits beside a refused field, and shows a package count of 0 as the 1 it saves', async () => {
    const { page, errors } = await signIn()
    await openInventory(page, 'products')
    await page.getByTestId('product-row').first().waitFor()
    await page.getByTestId('lock-button').click()
    const open102 = async () => {
      await page.locator('[data-testid="product-row"][data-product="102"]').click()
      await page.getByTestId('product-form').waitFor()
    }
    const type = async (input: string, text: string) => {
      await page.getByTestId(input).fill(text)
      await page.getByTestId(input).press('Tab')
    }
    await open102()
    await type('product-sell-input', '70')
    await expect.poll(() => page.getByTestId('products-save').isEnabled()).toBe(true)
    await type('product-pack-input', '-3')
    await page.getByTestId('product-pack-error').waitFor()
    expect(await page.getByTestId('products-save').isDisabled()).toBe(true)
    await shot(page, 'inventory-product-form-held')

    await type('product-pack-input', '0')
    await expect.poll(() => page.getByTestId('product-pack-error').count()).toBe(0)
    await expect.poll(() => page.getByTestId('product-pack-input').inputValue()).toBe('1')
    await page.getByTestId('product-back').click()
    await open102()
    expect(await page.getByTestId('product-pack-input').inputValue()).toBe('1')
    const before = received(MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT).length
    await page.getByTestId('products-save').click()
    await expect.poll(() => product(102).sell).toBe(70)
    expect(received(MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT).length - before).toBe(1)
    expect(product(102).unitsperpackage).toBe(0)
    await expect.poll(() => page.getByTestId('product-pack-input').inputValue()).toBe('1')
    expect(errors).toEqual([])
  })

  it('stages two new products and a price, saves them in one request, and keeps categories', async () => {
    const { page, errors } = await signIn()
    await openInventory(page, 'products')
    await page.getByTestId('pos-products').waitFor()
    await page.getByTestId('product-row').first().waitFor()
    // Locked at first: Create does nothing.
    expect(await page.getByTestId('products-create').isDisabled()).toBe(true)
    await page.getByTestId('lock-button').click()
    await page.getByTestId('products-bulk-count').fill('2')
    await page.getByTestId('products-create').click()
    await expect.poll(() => page.getByTestId('stat-modified').textContent()).toBe('2')

    await page.locator('[data-testid="product-row"][data-product="101"]').click()
    await page.getByTestId('product-form').waitFor()
    await page.getByTestId('product-sell-input').fill('70')
    await page.getByTestId('product-sell-input').press('Tab')
    await shot(page, 'inventory-product-form')
    await page.getByTestId('product-back').click()
    await expect.poll(() => page.getByTestId('stat-modified').textContent()).toBe('3')
    await shot(page, 'inventory-products-staged')

    const before = received(MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT).length
    await page.getByTestId('products-save').click()
    await expect.poll(() => page.getByTestId('stat-modified').textContent()).toBe('0')
    expect(received(MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT).length - before).toBe(1)
    expect([product(101).sell, product(1).name, product(2).name]).toEqual([70, 'New Product 1', 'New Product 2'])
    await expect.poll(() => page.locator('[data-testid="product-row"][data-product="101"] [data-testid="product-sell"]').textContent()).toBe('70.00')
    await shot(page, 'inventory-products-saved')

    await openInventory(page, 'categories')
    await page.getByTestId('pos-categories').waitFor()
    await page.getByTestId('category-add').click()
    await page.getByTestId('category-name-input').fill('Spices')
    await page.getByTestId('category-icon-input').fill('🌶️🧂🍋')
    expect(await page.getByTestId('category-icon-input').inputValue()).toBe('🌶️🧂')
    await shot(page, 'inventory-category-editor')
    await page.getByTestId('category-save').click()
    const card = page.getByTestId('category-card').filter({ hasText: 'Spices' })
    await card.waitFor()
    await card.getByTestId('category-edit').click()
    await page.getByTestId('category-name-input').fill('Spices & Herbs')
    await page.getByTestId('category-save').click()
    await expect.poll(() => card.getByTestId('category-name').textContent()).toBe('Spices & Herbs')
    // The outcome toasts cover the page: dismissed one by one (one may leave by itself meanwhile).
    const toasts = page.getByTestId('notification-toast')
    await expect
      .poll(async () => {
        if ((await toasts.count()) > 0) await toasts.first().getByRole('button', { name: 'Dismiss' }).click({ timeout: 1000 }).catch(() => {})
        return toasts.count()
      })
      .toBe(0)
    await shot(page, 'inventory-categories')
    const count = await page.getByTestId('category-card').count()
    await card.getByTestId('category-delete').click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Delete "Spices & Herbs"? This action cannot be undone.' }).waitFor()
    await page.getByTestId('confirm-ok').click()
    await page.getByTestId('confirm-toast').filter({ hasText: 'Are you sure you want to delete?' }).waitFor()
    await page.getByTestId('confirm-ok').click()
    await expect.poll(() => page.getByTestId('category-card').count()).toBe(count - 1)
    expect(errors).toEqual([])
    await page.close()
  })

  it('keeps closing counts through a failed save and saves them on the retry', async () => {
    const { page, errors } = await signIn()
    await openInventory(page, 'stocksheets')
    const row = (id: number) => page.locator(`[data-testid="stock-row"][data-product="${id}"]`)
    await row(101).waitFor()
    await row(101).getByTestId('stock-close').fill('5')
    await row(101).getByTestId('stock-close').press('Tab')
    await row(102).getByTestId('stock-close').fill('3')
    await row(102).getByTestId('stock-close').press('Tab')

    runPosControl(app.peer.company, 'stocksheet-save fail The stock room is locked.')
    await toastFrom(page, 'The stock room is locked.', () => page.getByTestId('stock-save').click())
    expect(await row(101).getByTestId('stock-close').inputValue()).toBe('5')
    await expect.poll(() => page.getByTestId('stock-save').isEnabled()).toBe(true)
    await shot(page, 'inventory-stocksheet-failed')

    await page.getByTestId('stock-save').click()
    await expect.poll(() => page.getByTestId('stock-save').isDisabled()).toBe(true)
    const saved = sheetDetails(activeSheet())
    expect([saved.items.get(101)?.close, saved.items.get(102)?.close]).toEqual([5, 3])
    // The pushed sheet is what the page now shows.
    expect(await row(101).getByTestId('stock-close').inputValue()).toBe('5')
    await shot(page, 'inventory-stocksheet')
    expect(errors).toEqual([])
    await page.close()
  })

  it('hands stock to the cashier, and an unsaved change survives a worker sale', async () => {
    const { page, errors } = await signIn()
    await openInventory(page, 'transfer')
    await page.getByTestId('pos-transfers').waitFor()
    const worker = page.locator(`[data-testid="view-worker"][data-worker="${CASHIER}"]`)
    await worker.click()
    const ledgerRow = (key: string) => page.locator(`[data-testid="ledger-row"][data-key="${key}"]`)
    await ledgerRow('3_101').getByTestId('ledger-given').fill('10')
    await ledgerRow('3_101').getByTestId('ledger-given').press('Enter')
    await page.getByTestId('transfer-save').click()
    await expect.poll(() => sheetDetails(activeSheet()).transfers.get('3_101')?.add).toBe(10)
    await expect.poll(() => page.getByTestId('transfer-save').isDisabled()).toBe(true)

    await page.getByTestId('view-main').click()
    const mainRow = page.locator('[data-testid="main-row"][data-product="101"]')
    await expect.poll(() => mainRow.getByTestId('main-issued').textContent()).toBe('10')
    await shot(page, 'inventory-transfers-main-store')

    await worker.click()
    await choose(page, 'transfer-activity', 'With Activity Only')
    await ledgerRow('3_401').getByTestId('ledger-taken').fill('3')
    await ledgerRow('3_401').getByTestId('ledger-taken').press('Enter')
    const active = await ledgerRow('3_401').getByTestId('ledger-active').textContent()
    expect(workerSale(app.peer, SHOP, CASHIER, 401, 1)).toBe(true)
    await expect.poll(() => ledgerRow('3_401').getByTestId('ledger-active').textContent()).not.toBe(active)
    expect(await ledgerRow('3_401').getByTestId('ledger-taken').inputValue()).toBe('3')
    expect(await page.getByTestId('transfer-save').isEnabled()).toBe(true)
    await shot(page, 'inventory-transfers-worker')
    await page.getByTestId('transfer-save').click()
    await expect.poll(() => sheetDetails(activeSheet()).transfers.get('3_401')?.take).toBe(3)
    expect(sheetDetails(activeSheet()).transfers.get('3_401')?.sold).toBe(6)
    expect(errors).toEqual([])
    await page.close()
  })

  it('reconciles a count as of the current date', async () => {
    const { page, errors } = await signIn()
    await openInventory(page, 'reconciliation')
    await page.getByTestId('pos-reconciliation').waitFor()
    await choose(page, 'rec-mode', 'Current Date')
    const row = page.locator('[data-testid="rec-row"][data-product="102"]')
    await row.getByTestId('rec-count').fill('42')
    await row.getByTestId('rec-count').press('Tab')
    await expect.poll(() => page.getByTestId('rec-changed').textContent()).toBe('1')
    await shot(page, 'inventory-reconciliation')
    const before = received(MessageCode.MESSAGE_POS_RECONCILE_STOCK).length
    await page.getByTestId('rec-save').click()
    await expect.poll(() => row.getByTestId('rec-stock').textContent()).toBe('42 pcs')
    const sent = received(MessageCode.MESSAGE_POS_RECONCILE_STOCK).slice(before)
    expect(sent.map((f) => f.message?.getUtfString('mode'))).toEqual(['current'])
    expect(product(102).quantity).toBe(42)
    expect(await page.getByTestId('rec-changed').textContent()).toBe('0')
    expect(errors).toEqual([])
    await page.close()
  })

  it('shows the inventory pages as cards on a phone', async () => {
    const { page, errors } = await openSignedIn(
      app,
      MANAGER_PIN,
      { ...DEMO_STORAGE, currentRoute: `/pos/${SHOP}/inventory/products` },
      { viewport: { width: 390, height: 844 } },
    )
    const go = (path: string) =>
      page.evaluate((to) => {
        const vue = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $router: { push(p: string): Promise<unknown> } } } } }).__vue_app__
        return vue.config.globalProperties.$router.push(to).then(() => true)
      }, `/pos/${SHOP}/inventory/${path}`)
    await page.getByTestId('product-card').first().waitFor()
    await shot(page, 'inventory-products-phone')
    await go('stocksheets')
    await page.getByTestId('pos-stocksheet-mobile').getByText('Fresh Milk 500ml').waitFor()
    await shot(page, 'inventory-stocksheet-phone')
    await go('transfer')
    await page.getByTestId('pos-transfers-mobile').waitFor()
    await shot(page, 'inventory-transfers-phone')
    await go('reconciliation')
    await page.getByTestId('pos-reconciliation-mobile').getByText('Fresh Milk 500ml').waitFor()
    await shot(page, 'inventory-reconciliation-phone')
    expect(errors).toEqual([])
    await page.close()
  })
})
