// Changing sold tickets and keeping goods for customers in Chromium against
// the stand-in (company 4500, Duka Kuu Supermarket is business 2), signed in
// as the manager (PIN 3690). A part-paid ticket of a registered customer is
// laid in today's open session before the page opens; the manager adds and
// returns goods, adds and reprices a product, sets the table, takes the due
// in cash, saves and sees the receipt's updates; prints two tickets as one
// bill; keeps goods for the customer and hands them over on the holds page.
// On a phone: list, ticket, change, save, back on the list, and the holds as cards. Screenshots are
// kept under build/test-reports/pos/; nothing compares pixels.
import { beforeAll, describe, expect, it } from 'vitest'
import { mkdir } from 'node:fs/promises'
import { join } from 'node:path'
import type { Page } from 'playwright-core'
import { REPO_ROOT } from './support/static-server'
import { clientAgainstPeer } from './support/client-against-peer'
import { FIXED_NOW } from './support/fixed-clock'
import { openSignedIn } from './support/signed-in'
import { animationsSettled, dismissToasts, screenshotTo, toastFrom } from './support/pages'
import { installedKey } from '../../web/foundation/desktop/installPrompt'
import { MessageCode } from '../../web/foundation/messageCodes'
import { formatDateTime } from '../../web/foundation/format/date'
import { ActiveSession, PosTicket, TicketDetails, TicketItem } from '../../web/pos/core/records/index'
import { decodeTicketDetails } from '../../web/pos/core/ticketBuilding'
import type { ReceivedFrame } from '../../peer/frameRecorder'
import type { SFSObject } from '../../web/foundation/sfs/index'

const SHOTS = join(REPO_ROOT, 'build/test-reports/pos')
const SHOP = 2
const MANAGER_PIN = '3690'
const MANAGER = 2
const CUSTOMER = 5
const CASH = 1
const MILK = 101 // Fresh Milk 500ml, 65
const BREAD = 201 // White Bread 400g, 60
const MANDAZI = 203 // 10 each

const app = clientAgainstPeer({ record: true, clock: FIXED_NOW })
let ticketId = 0

/** A part-paid ticket of a registered customer, sold by the manager `minutesAgo` in today's open session. */
function layTicket(minutesAgo: number): number {
  const collections = app.peer.company.collectionsOf(SHOP)
  const active = collections.get('activeSession') as { record: SFSObject }
  const tickets = (collections.get('tickets') as { records: Map<string, SFSObject> }).records
  const older = app.peer.company.history.get(SHOP)?.get('tickets')?.keys() ?? []
  const id = Math.max(...[...tickets.keys(), ...older].map(Number)) + 1
  const d = new TicketDetails()
  d.items.set(MILK, Object.assign(new TicketItem(), { id: MILK, quantity: 3, unit: 65, unittype: 'pcs', total: 195 }))
  d.items.set(BREAD, Object.assign(new TicketItem(), { id: BREAD, quantity: 2, unit: 60, unittype: 'pcs', total: 120 }))
  d.payments.set(CASH, 200)
  const t = Object.assign(new PosTicket(), {
    id,
    cid: CUSTOMER,
    uid: MANAGER,
    session: new ActiveSession().decode(active.record).session,
    status: 0,
    total: 315,
    created: formatDateTime(new Date(Date.now() - minutesAgo * 60_000)),
    details: d.toBytes(),
  })
  tickets.set(String(id), t.encode())
  return id
}

beforeAll(async () => {
  await mkdir(SHOTS, { recursive: true })
  // Two tickets of the session at any hour (early in the morning the seed's own have not been sold yet): the newest opens by itself, and two are ticked for a combined bill.
  layTicket(2)
  ticketId = layTicket(1)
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

async function signIn(viewport: { width: number; height: number }) {
  const opened = await openSignedIn(app, MANAGER_PIN, { 'tillro.businessCode': '4500', [installedKey('tillro')]: '1' }, { viewport, prepare: recordPrints })
  const tile = opened.page.locator(`[data-testid="menu-tile"][data-business="${SHOP}"]`)
  if (await tile.count()) await tile.click()
  return opened
}

async function openFromSidebar(page: Page, entry: string, child: string) {
  const button = page.locator(`[data-testid="sidebar-entry"][data-id="${entry}"] button`).first()
  await button.waitFor({ state: 'attached' })
  // A menu still sliding in (a tile's click opens it) would read as closed and be toggled shut.
  await animationsSettled(page)
  // On a phone the sidebar slides out of view once a page opens.
  const box = await button.boundingBox()
  if (!box || box.x + box.width <= 0) await page.getByTestId('toggle-sidebar').click()
  const childButton = page.locator(`[data-testid="sidebar-child"][data-id="${entry}/${child}"] button`).first()
  if (!(await childButton.isVisible())) await button.click()
  await childButton.click()
}

const shot = (page: Page, name: string) => screenshotTo(page, { path: join(SHOTS, `${name}.png`), fullPage: true })
const framesOf = (code: number) => app.peer.messages.received.filter((f: ReceivedFrame) => f.code === code)
const item = (page: Page, id: number) => page.locator(`[data-testid="ticket-item"][data-product="${id}"]`)
/** Dismisses every toast (rather than waiting for them to go by themselves), so that the page under them takes clicks again. */
async function settle(page: Page) {
  await dismissToasts(page)
  await expect.poll(() => page.getByTestId('notification-toast').count(), { timeout: 20_000 }).toBe(0)
}

describe('changing a sold ticket and keeping goods for the customer', () => {
  it('the manager changes, pays and saves a ticket, prints a combined bill, keeps goods and hands them over', async () => {
    const { page, errors } = await signIn({ width: 1400, height: 1000 })
    await openFromSidebar(page, 'kiosk', 'tickets')
    await page.getByTestId('pos-tickets').waitFor()
    // Today's open session is chosen and its newest ticket opens by itself.
    await expect.poll(() => page.getByTestId('ticket-session').textContent()).toContain('🟢')
    await expect.poll(() => page.getByTestId('editing-title').textContent()).toBe(`Ticket #${ticketId}`)
    await shot(page, 'tickets-opened')

    await item(page, MILK).getByTestId('item-quantity').fill('1')
    await item(page, MILK).getByTestId('item-add').click()
    await item(page, BREAD).getByTestId('item-minus').click()
    await expect.poll(() => item(page, MILK).getByTestId('item-actual').textContent()).toContain('4')
    await expect.poll(() => item(page, BREAD).getByTestId('item-actual').textContent()).toContain('1')
    await expect.poll(() => page.locator('[data-testid="adjustment"][data-pending="true"]').count()).toBe(2)

    await page.getByTestId('picker-open').click()
    await page.getByTestId('picker-search').fill('mandazi')
    await page.locator(`[data-testid="picker-product"][data-product="${MANDAZI}"]`).click()
    await page.getByTestId('picker-quantity').fill('2')
    await shot(page, 'tickets-picker')
    await toastFrom(page, 'Mandazi added to the ticket', () => page.getByTestId('picker-add').click())
    await settle(page)
    await item(page, MANDAZI).getByTestId('item-unit-price').fill('12')
    await item(page, MANDAZI).getByTestId('item-unit-price').blur()
    await item(page, MANDAZI).getByTestId('price-edited').waitFor()
    await expect.poll(() => page.getByTestId('ticket-total').textContent()).toBe('KES 344.00')
    await shot(page, 'tickets-items-changed')

    await page.getByTestId('tab-info').click()
    await page.getByTestId('ticket-table').fill('T4')
    await shot(page, 'tickets-info')

    await page.getByTestId('tab-payment').click()
    await page.locator(`[data-testid="payment-method"][data-method="${CASH}"]`).click()
    await page.getByTestId('cash-received').fill('200')
    await page.getByTestId('cash-apply').click()
    await expect.poll(() => page.getByTestId('change-to-give').textContent()).toContain('56.00')
    await shot(page, 'tickets-paid')

    // One toast with the message and the title (matched case and all).
    await toastFrom(page, ['Ticket updated successfully!', 'Ticket Updated'], () => page.getByTestId('ticket-save').click())
    await shot(page, 'tickets-saved')
    await settle(page)

    // What the stand-in received: one save with the sold base, the changes without the page's marks, the sale time and the drawer entry.
    const saves = framesOf(MessageCode.MESSAGE_POS_UPDATE_TICKET)
    expect(saves).toHaveLength(1)
    expect(saves[0].text).not.toContain('_pending')
    const sent = new PosTicket().decode(saves[0].message!.getSFSObject('ticket')!)
    const items = decodeTicketDetails(sent).items
    expect([items.get(MILK)!.baseQuantity, items.get(MILK)!.adjustments.map((a) => [a.type, a.quantity])]).toEqual([3, [['+', 1]]])
    expect([items.get(BREAD)!.baseQuantity, items.get(BREAD)!.adjustments.map((a) => [a.type, a.quantity])]).toEqual([2, [['-', 1]]])
    expect(items.get(MANDAZI)).toMatchObject({ baseQuantity: 0, quantity: 2, orig: 10, unit: 12 })
    expect([sent.address, sent.total, sent.created.length]).toEqual(['T4', 344, 19])
    const drawer = saves[0].message!.getSFSObject('cashDrawer')!
    expect([drawer.getLong('credit'), drawer.getLong('debit')]).toEqual([20000, 5600])

    // Reopened from the pushed ticket: the history is frozen, nothing pending.
    await page.getByTestId('tab-items').click()
    await expect.poll(() => page.locator('[data-testid="adjustment"][data-pending="true"]').count()).toBe(0)
    await expect.poll(() => item(page, MILK).getByTestId('item-history').textContent()).toContain('Frozen after save')
    expect(await item(page, MILK).getByTestId('item-history').textContent()).not.toContain('pending')
    // each change names who made it
    expect(await item(page, MILK).getByTestId('adjustment').first().textContent()).toContain('· Otieno Manager')
    await shot(page, 'tickets-reopened')

    // The receipt printed from its frame lists this save's updates.
    const prints = () => page.evaluate(() => (window as Window & { __receiptPrints?: { path: string; text: string }[] }).__receiptPrints ?? [])
    await expect.poll(async () => (await prints()).length).toBe(1)
    const [printed] = await prints()
    expect(printed.text).toContain('TICKET UPDATES')
    expect(printed.text).toContain('+ ADDED Fresh Milk 500ml')
    expect(printed.text).toContain('- RETURNED White Bread 400g')

    // Two tickets ticked, printed as one bill.
    const rows = page.getByTestId('ticket-row')
    await rows.nth(0).getByTestId('ticket-tick').click()
    await rows.nth(1).getByTestId('ticket-tick').click()
    await page.getByTestId('combine-open').click()
    await page.getByTestId('combine-modal').waitFor()
    await shot(page, 'tickets-combined')
    await page.getByTestId('combine-print').click()
    await expect.poll(() => framesOf(MessageCode.MESSAGE_POS_REPRINT_RECEIPT).length).toBe(1)
    expect(framesOf(MessageCode.MESSAGE_POS_REPRINT_RECEIPT)[0].message!.getSFSObject('combinedTicket')!.getLongArray('ticketIds')).toHaveLength(2)
    await settle(page)

    // Two milk kept for the ticket's customer.
    await page.getByTestId('keep-open').click()
    await page.getByTestId('keep-modal').waitFor()
    await page.locator(`[data-testid="keep-row"][data-product="${MILK}"]`).getByTestId('keep-quantity').fill('2')
    await shot(page, 'tickets-keep')
    await toastFrom(page, '1 item moved to Customer Holds.', () => page.getByTestId('keep-submit').click())
    await settle(page)
    expect(framesOf(MessageCode.MESSAGE_POS_CREATE_CUSTOMER_HOLD)).toHaveLength(1)

    // Customers → Customer Holds: the hold is open; one collected, then its history.
    await openFromSidebar(page, 'customers', 'holds')
    await page.getByTestId('pos-holds').waitFor()
    const row = page.getByTestId('hold-row').filter({ hasText: `#${ticketId}` })
    await row.waitFor()
    expect(await page.getByTestId('holds-status').textContent()).toContain('Open holds')
    expect(await row.getByTestId('hold-remaining').textContent()).toBe('2')
    await shot(page, 'holds-open')
    await row.getByTestId('hold-collect').click()
    await page.getByTestId('release-quantity').fill('1')
    await toastFrom(page, 'released to', () => page.getByTestId('release-submit').click())
    await settle(page)
    await expect.poll(() => row.getByTestId('hold-remaining').textContent()).toBe('1')
    await row.getByTestId('hold-history').click()
    await expect.poll(() => page.getByTestId('movement-label').allTextContents()).toEqual(['Kept for customer', 'Collected by customer'])
    await shot(page, 'holds-history')
    expect(errors).toEqual([])
    await page.close()
  }, 180_000)

  it('on a phone: the list, a ticket, a change, "Save Changes", back on the list, and the holds as cards', async () => {
    const { page, errors } = await signIn({ width: 390, height: 844 })
    await openFromSidebar(page, 'kiosk', 'tickets')
    await page.getByTestId('pos-tickets-phone').waitFor()
    const card = page.getByTestId('ticket-row').first()
    await card.waitFor()
    await shot(page, 'tickets-phone-list')
    const id = await card.getAttribute('data-ticket')
    await card.click()
    await expect.poll(() => page.getByTestId('editing-title').textContent()).toBe(`Ticket #${id}`)
    await page.getByTestId('ticket-item').first().getByTestId('item-add').click()
    await expect.poll(() => page.locator('[data-testid="adjustment"][data-pending="true"]').count()).toBe(1)
    await shot(page, 'tickets-phone-edit')
    const saves = framesOf(MessageCode.MESSAGE_POS_UPDATE_TICKET).length
    expect(await page.getByTestId('ticket-save').textContent()).toContain('Save Changes')
    await page.getByTestId('ticket-save').click()
    await page.getByTestId('ticket-filters').waitFor()
    expect(framesOf(MessageCode.MESSAGE_POS_UPDATE_TICKET)).toHaveLength(saves + 1)
    await shot(page, 'tickets-phone-saved')

    // The holds as cards on a phone.
    await settle(page)
    await openFromSidebar(page, 'customers', 'holds')
    await page.getByTestId('hold-card').first().waitFor()
    await shot(page, 'holds-phone')
    expect(errors).toEqual([])
    await page.close()
  }, 120_000)
})
