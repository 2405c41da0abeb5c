// Expenses, payroll and bulk disbursement in Chromium against the stand-in
// (company 4500, the super user, PIN 2580): record an expense and see it on
// the dashboard, send from a favourite through its confirmation, create an
// employee and pay two, and pay a pasted list on the M-Pesa agency's
// Disburse page after its review. Screenshots are kept under
// build/test-reports/operations/ for people to look at. The agency's road:
// move float on the agent view and see both balances follow, then open the
// client account, whose debits its paybill view shows as well.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { dismissToasts, resizeTo, screenshotTo, toastFrom } from './support/pages'

const SHOTS = join(REPO_ROOT, 'build/test-reports/operations')
const STORED = { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }

const app = clientAgainstPeer()
beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
})

async function shot(page: Page, name: string, fullPage = false) {
  if (fullPage) await page.evaluate(() => window.scrollTo(0, 0))
  await screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage })
}


async function choose(page: Page, trigger: string, option: string) {
  await page.getByTestId(trigger).click()
  await page.getByRole('option', { name: option, exact: true }).click()
}

async function openBusiness(page: Page, business: number, entry: string) {
  await page.locator('[data-testid="menu-tile"]').first().waitFor()
  await page.locator(`[data-testid="menu-tile"][data-business="${business}"]`).click()
  await page.locator(`[data-testid="sidebar-entry"][data-id="${entry}"] button`).first().click()
}

/** With one account the chooser opens it straight away; with several, the account is picked. */
/** Opens an account's view: the chooser may forward to it by itself once its accounts arrive, so a click is only tried. */
async function chooseAccount(page: Page, view: string, name: string) {
  const target = page.getByTestId(view)
  await expect
    .poll(async () => {
      if ((await target.count()) > 0) return true
      const card = page.getByTestId('mpesa-provider').filter({ hasText: name })
      if ((await card.count()) > 0) await card.click({ timeout: 2000 }).catch(() => {})
      return (await target.count()) > 0
    }, { timeout: 30_000 })
    .toBe(true)
}

describe('operations against the stand-in', () => {
  it('records an expense and sends one from a favourite', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1400, height: 950 } })
    await openBusiness(page, 5, 'create')
    await page.getByTestId('new-expense-page').waitFor()
    await page.getByTestId('ne-name').fill('Wanjiru Supplies')
    await choose(page, 'ne-payment', 'Office M-Pesa')
    await choose(page, 'ne-category', 'Office Supplies')
    await page.getByTestId('ne-amount').fill('1850')
    await choose(page, 'ne-subtype', 'Till Number')
    await page.getByTestId('ne-till').fill('5544332')
    await page.getByTestId('ne-description').fill('Printer toner')
    await shot(page, 'new-expense')
    await toastFrom(page, 'Expense created succesfully!', () => page.getByTestId('ne-submit').click())
    await expect.poll(() => page.getByTestId('ne-name').inputValue()).toBe('')
    await dismissToasts(page)

    await page.locator('[data-testid="sidebar-entry"][data-id="dashboard"] button').first().click()
    await page.getByTestId('expenses-dashboard').waitFor()
    const row = page.getByTestId('expense-row').filter({ hasText: 'Wanjiru Supplies' })
    await row.waitFor()
    expect(await row.innerText()).toContain('KES 1,850.00')
    expect(await row.innerText()).toContain('Office Supplies')
    await page.getByTestId('expenses-loading').waitFor({ state: 'detached' })
    expect(await page.getByTestId('expenses-total').innerText()).toContain('Total Expenses - Today')
    await shot(page, 'dashboard', true)
    await page.getByTestId('view-category').click()
    await page.getByTestId('expenses-categories').waitFor()
    await shot(page, 'dashboard-categories')
    await page.getByTestId('view-list').click()

    await page.locator('[data-testid="sidebar-entry"][data-id="favorites"] button').first().click()
    await page.getByTestId('favorites-page').waitFor()
    expect(await page.getByTestId('favorite-card').count()).toBe(4)
    const fuel = page.locator('[data-testid="favorite-card"][data-favorite="2"]')
    await page.locator('[data-testid="favorite-card"][data-favorite="1"]').getByTestId('favorite-description').fill('Office fuel')
    await fuel.getByTestId('favorite-amount').fill('12.7')
    expect(await fuel.getByTestId('favorite-send').innerText()).toContain('KES (12)')
    // The description typed on the first card now shows on the second.
    expect(await fuel.getByTestId('favorite-description').inputValue()).toBe('Office fuel')
    await shot(page, 'favorites')
    await fuel.getByTestId('favorite-send').click()
    await page.getByTestId('confirm-toast').waitFor()
    expect(await page.getByTestId('confirm-toast').innerText()).toContain('Send KES 12 to Total Energies Ngong Rd?')
    await shot(page, 'favorite-confirm')
    await toastFrom(page, 'Expense created succesfully!', () => page.getByTestId('confirm-ok').click())
    await expect.poll(() => fuel.getByTestId('favorite-send').innerText()).toContain('KES (0)')
    await dismissToasts(page)
    expect(errors).toEqual([])
    await page.close()
  })

  it('creates an employee and pays two', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1400, height: 950 } })
    await openBusiness(page, 6, 'employees')
    await page.getByTestId('payroll-employees').waitFor()
    await page.getByTestId('employee-row').first().waitFor()
    await shot(page, 'employees', true)
    await page.getByTestId('new-employee').click()
    await page.getByTestId('em-name').fill('Zawadi Njeri')
    await page.getByTestId('em-phone').fill('0712000999')
    await page.getByTestId('em-position').fill('Baker')
    await page.getByTestId('em-salary').fill('18000')
    await shot(page, 'employee-editor')
    await toastFrom(page, 'Employee created successfully!', () => page.getByTestId('em-save').click())
    await page.getByTestId('employee-row').filter({ hasText: 'Zawadi Njeri' }).waitFor()
    await dismissToasts(page)

    await page.locator('[data-testid="sidebar-entry"][data-id="pay-employees"] button').first().click()
    await page.getByTestId('pay-employees').waitFor()
    await choose(page, 'pay-method', 'Office M-Pesa (158940.5)')
    for (const name of ['Zawadi Njeri', 'Amina Hassan']) await page.getByTestId('pay-row').filter({ hasText: name }).getByTestId('pay-select').click()
    expect(await page.getByTestId('pay-count').innerText()).toBe('2')
    expect(await page.getByTestId('pay-total').innerText()).toBe('83000')
    await shot(page, 'pay-employees', true)
    await page.getByTestId('pay-process').click()
    await page.getByTestId('confirm-toast').waitFor()
    expect(await page.getByTestId('confirm-toast').innerText()).toContain('Pay 2 employees a total of KES 83000 through Office M-Pesa?')
    await toastFrom(page, 'Successfully processed payments for 2 employees', () => page.getByTestId('confirm-ok').click())
    await page.getByTestId('pay-footer').waitFor({ state: 'detached' })
    expect(errors).toEqual([])
    await page.close()
  })

  it('pays a pasted list after review and confirmation', async () => {
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1400, height: 950 } })
    await openBusiness(page, 8, 'disburse')
    await page.getByTestId('disburse-page').waitFor()
    await page.getByTestId('disburse-input').fill('0712345678,1500\n0723456789,1,000\n+254 734 567 890,250\n0712345678,300\nnot a phone,20')
    await shot(page, 'disburse-input')
    await page.getByTestId('disburse-parse').click()
    await page.getByTestId('disburse-entry').first().waitFor()
    expect(await page.getByTestId('disburse-entry').count()).toBe(3)
    const rejected = await page.getByTestId('disburse-rejected').innerText()
    expect(rejected).toContain('0723456789,1,000')
    expect(rejected).toContain('not a phone,20')
    expect(await page.getByTestId('disburse-entry').first().innerText()).toContain('Repeated phone')
    // The repeated phone goes before paying.
    await page.getByTestId('disburse-entry').nth(2).getByRole('button', { name: 'Remove' }).click()
    expect(await page.getByTestId('disburse-total').innerText()).toBe('KES 1,750.00')
    await choose(page, 'disburse-method', 'Office M-Pesa')
    await choose(page, 'disburse-source', 'Duka Kuu Agent')
    await choose(page, 'disburse-category', 'Staff Payments')
    await page.getByTestId('disburse-description').fill('Weekend casuals')
    await shot(page, 'disburse-review', true)
    await page.getByTestId('disburse-submit').click()
    await page.getByTestId('confirm-toast').waitFor()
    expect(await page.getByTestId('confirm-toast').innerText()).toContain('Pay 2 entries a total of KES 1,750.00 through Office M-Pesa?')
    await toastFrom(page, 'Bulk disburse started succesfully!', () => page.getByTestId('confirm-ok').click())
    await expect.poll(() => page.getByTestId('disburse-input').inputValue()).toBe('')
    await shot(page, 'disburse-sent')
    expect(errors).toEqual([])
    await page.close()
  })

  it('moves float on the agent view, and the client view turns its paybill view to the debits', async () => {
    // The office M-Pesa account is also one of the water utility's paybills here, so that its paybill view can be opened.
    app.peer.company.businesses.get(4)!.paybillProviders = '3,6'
    const { page, errors } = await openSignedIn(app, '2580', STORED, { viewport: { width: 1500, height: 950 } })
    await openBusiness(page, 8, 'agents')
    await chooseAccount(page, 'agent-view', 'Duka Kuu Agent')
    await page.getByTestId('agent-figures').waitFor()
    const balance = (id: string) => page.getByTestId(id).getByTestId('balance-amount').innerText()
    expect([await balance('float-balance'), await balance('working-balance')]).toEqual(['KES 84,320.00', 'KES 36,500.00'])
    await page.getByTestId('time-filter-month').click()
    await page.getByTestId('agent-row').first().waitFor()
    await shot(page, 'agent-view', true)
    await page.getByTestId('move-amount').fill('0')
    await toastFrom(page, 'Move amount must be more than 0', () => page.getByTestId('move-submit').click())
    await dismissToasts(page)
    await page.getByTestId('move-amount').fill('1500')
    await toastFrom(page, 'Move float started succesfully!', () => page.getByTestId('move-submit').click())
    await expect.poll(() => balance('float-balance')).toBe('KES 85,820.00')
    expect(await balance('working-balance')).toBe('KES 35,000.00')
    expect(await page.getByTestId('move-amount').inputValue()).toBe('')
    await dismissToasts(page)
    await shot(page, 'agent-float-moved')
    await page.getByTestId('tab-settings').click()
    await page.getByTestId('agent-settings').waitFor()
    await shot(page, 'agent-settings')

    await page.locator('[data-testid="sidebar-entry"][data-id="clients"] button').first().click()
    await chooseAccount(page, 'client-view', 'Office M-Pesa')
    await page.getByTestId('client-figures').waitFor()
    expect(await page.getByTestId('client-list-title').innerText()).toBe('Debit History')
    await page.getByTestId('time-filter-week').click()
    await page.getByTestId('client-row').first().waitFor()
    const debits = Number((await page.getByTestId('mode-1').innerText()).replace(/\D+/g, ''))
    expect(debits).toBeGreaterThan(0)
    expect(await page.locator('[data-testid="client-row"]:not([data-mode="1"])').count()).toBe(0)
    await shot(page, 'client-view', true)

    await page.getByTestId('main-menu').click()
    await openBusiness(page, 4, 'paybills')
    await page.getByText('Office M-Pesa').first().click()
    await page.getByTestId('paybill-view').waitFor()
    await expect.poll(() => page.getByTestId('paybill-row').count()).toBe(Math.min(debits, 20))
    await shot(page, 'client-paybill-view', true)
    for (const viewport of [{ width: 1280, height: 800 }, { width: 390, height: 844 }]) {
      await resizeTo(page, viewport)
      // a phone's menu that opened on the way closes before the picture
      const overlay = page.getByTestId('sidebar-overlay')
      if (await overlay.isVisible()) await overlay.click({ position: { x: viewport.width - 10, y: 400 } })
      await expect.poll(() => page.getByTestId('sidebar').evaluate((el) => el.getBoundingClientRect().right <= 0 || innerWidth >= 1024)).toBe(true)
      await expect.poll(() => page.getByTestId('paybill-view').evaluate((el) => el.getBoundingClientRect().left >= 0)).toBe(true)
      await shot(page, `client-paybill-view-${viewport.width}`)
    }
    expect(errors).toEqual([])
    await page.close()
  })

  it('changes the agent PIN: a wrong old PIN says so and keeps both fields, the right one is confirmed', async () => {
    const { page, errors } = await openSignedIn(app, '2580', { ...STORED, currentRoute: '/mpesa/8/agents/provider/5' }, { viewport: { width: 1280, height: 800 } })
    await page.getByTestId('agent-view').waitFor()
    await page.getByTestId('tab-settings').click()
    await page.getByTestId('agent-settings').waitFor()
    const oldPin = page.getByTestId('old-pin')
    const newPin = page.getByTestId('new-pin')
    const save = page.getByTestId('save-pin')

    await oldPin.fill('1234')
    await newPin.fill('97531')
    await toastFrom(page, ['The old PIN is not correct.', 'Change PIN'], () => save.click())
    expect([await oldPin.inputValue(), await newPin.inputValue()]).toEqual(['1234', '97531'])
    await expect.poll(() => save.isEnabled()).toBe(true)
    await shot(page, 'agent-pin-refused')
    await dismissToasts(page)

    await oldPin.fill('0468')
    await toastFrom(page, 'MPESA PIN changed successfully!', () => save.click())
    expect([await oldPin.inputValue(), await newPin.inputValue()]).toEqual(['', ''])
    await shot(page, 'agent-pin-changed')
    await resizeTo(page, { width: 390, height: 844 })
    await shot(page, 'agent-pin-changed-phone')
    expect(errors).toEqual([])
    await page.close()
  })

  it('opens the messaging page by its address and chats on its demo data', async () => {
    const { page, errors } = await openSignedIn(app, '2580', { ...STORED, currentRoute: '/payments/1/whatsapp' }, { viewport: { width: 1400, height: 950 } })
    await page.getByTestId('whatsapp-page').waitFor()
    await page.getByTestId('whatsapp-device').first().waitFor()
    await shot(page, 'whatsapp-devices')
    await page.getByTestId('whatsapp-device').filter({ hasText: 'Duka Kuu Front Desk' }).click()
    await page.getByTestId('whatsapp-contact').filter({ hasText: 'Grace Wambui' }).click()
    await page.getByTestId('whatsapp-text').fill('Karibu tena!')
    await page.getByTestId('whatsapp-text').press('Enter')
    await expect.poll(() => page.getByTestId('whatsapp-messages').innerText()).toContain('Karibu tena!')
    expect(await page.getByTestId('whatsapp-text').inputValue()).toBe('')
    await shot(page, 'whatsapp-chat')

    // attaching goes through the system's file picker; the same file may be attached twice
    const attach = async (file: { name: string; mimeType: string; buffer: Buffer }) => {
      const chooser = page.waitForEvent('filechooser')
      await page.getByRole('button', { name: 'Attach a file' }).click()
      await (await chooser).setFiles(file)
    }
    const receipt = { name: 'risiti.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n%%EOF\n') }
    await attach({ name: 'meter.png', mimeType: 'image/png', buffer: Buffer.from('89504e470d0a1a0a', 'hex') })
    await attach(receipt)
    await attach(receipt)
    await expect.poll(async () => (await page.getByTestId('whatsapp-messages').innerText()).match(/\[(Image: )?[a-z]+\.(png|pdf)\]/g)).toEqual([
      '[Image: meter.png]',
      '[risiti.pdf]',
      '[risiti.pdf]',
    ])
    await shot(page, 'whatsapp-attached')
    await resizeTo(page, { width: 390, height: 844 })
    await shot(page, 'whatsapp-attached-phone')
    expect(errors).toEqual([])
    await page.close()
  })

  it('shows the expense, employee and agency lists as cards on a phone', async () => {
    const { page, errors } = await openSignedIn(app, '2580', { ...STORED, currentRoute: '/expenses/5/dashboard' }, { viewport: { width: 390, height: 844 } })
    const go = (path: string) =>
      page.evaluate((to) => {
        const vue = (document.querySelector('#app') as unknown as { __vue_app__: { config: { globalProperties: { $router: { push(p: string): Promise<unknown> } } } } }).__vue_app__
        return vue.config.globalProperties.$router.push(to).then(() => true)
      }, path)
    await page.getByTestId('expenses-dashboard').waitFor()
    await page.getByTestId('time-filter-month').click()
    await page.getByTestId('expense-card').first().waitFor()
    await shot(page, 'dashboard-phone')
    await go('/payroll/6/employees')
    await page.getByTestId('employee-card').first().waitFor()
    await shot(page, 'employees-phone')
    await go('/mpesa/8/agents/provider/5')
    await page.getByTestId('time-filter-month').click()
    await page.getByTestId('agent-row').first().waitFor()
    await shot(page, 'agent-view-phone')
    expect(errors).toEqual([])
    await page.close()
  })
})
