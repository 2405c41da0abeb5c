// The shop's Sales page in Chromium against the stand-in (company 4500, Duka
// Kuu Supermarket is business 2). The manager (PIN 3690) opens yesterday
// evening's session from the Sessions page: its tickets from before midnight,
// changed goods and prices, a deposit covering part of a ticket once the
// customers' older tickets have come, and the statistics. The cashier (PIN
// 1470) opens Sales from the menu and sees only their own tickets, then
// texts three customers their daily report while the stand-in holds the
// replies and lets them go one at a time. Screenshots go to
// build/test-reports/pos/; nothing compares pixels.
import { describe, expect, it } from 'vitest'
import type { Page } from 'playwright-core'
import { clientAgainstPeer } from './support/client-against-peer'
import { openSignedIn } from './support/signed-in'
import { DEMO_STORAGE, chooseOption, clearScreenshotsOf, heldRecords, openBusiness } from './support/pages'
import { formatDateTime } from '../../web/foundation/format/date'
import { PosCustomer, PosTicket, TicketDetails } from '../../web/pos/core/records/index'
import { MessageCode } from '../../web/foundation/messageCodes'
import { posSmsOutbox, runPosControl } from '../../peer/areas/pos/index'
import { YESTERDAY_EVENING_SESSION } from '../../peer/areas/pos/seed'
import { OPTED_OUT_WITH_OPEN_TICKET, OVERPAID_CUSTOMER } from '../../peer/areas/pos/salesSeed'

const SHOP = 2
const MANAGER_PIN = '3690'
const CASHIER_PIN = '1470'
const CASHIER = 3
const BUSINESS_NAME = 'Duka Kuu Supermarket'

const app = clientAgainstPeer()
const shot = clearScreenshotsOf('pos')

const dayOf = (d: Date) => formatDateTime(d).slice(0, 10)
const tickets = () => heldRecords(app.peer, SHOP, 'tickets', () => new PosTicket())
const nightTickets = (day: string) => tickets().filter((t) => t.session === YESTERDAY_EVENING_SESSION && t.created.startsWith(day))
const ticketCard = (page: Page, id: number) => page.locator(`[data-testid="sales-ticket"][data-ticket="${id}"]`)

/** Signs in on a wide window; `replies` counts the text replies the page has received. */
async function signIn(pin: string) {
  const replies = { sms: 0 }
  const opened = await openSignedIn(app, pin, DEMO_STORAGE, {
    viewport: { width: 1400, height: 1000 },
    prepare: (page: Page) =>
      page.on('websocket', (ws) =>
        ws.on('framereceived', ({ payload }) => {
          const frame = JSON.parse(String(payload)) as { c?: number; r?: number }
          if (frame.c === MessageCode.MESSAGE_POS_BULK_SMS && frame.r !== undefined) replies.sms++
        }),
      ),
  })
  await openBusiness(opened.page, SHOP)
  return { ...opened, replies }
}

describe('the Sales page against the stand-in', () => {
  it('the manager opens yesterday evening\'s session from Sessions and sees its tickets and statistics', async () => {
    const { page, errors } = await signIn(MANAGER_PIN)
    const opened = app.peer.company.createdAt
    const yesterday = dayOf(new Date(opened.getFullYear(), opened.getMonth(), opened.getDate() - 1))

    await page.locator('[data-testid="sidebar-entry"][data-id="sessions"] button').first().click()
    await page.getByTestId('pos-sessions').waitFor()
    await page.locator(`[data-testid="session-row"][data-session="${YESTERDAY_EVENING_SESSION}"]`).click()
    await page.getByTestId('pos-sales').waitFor()
    await expect.poll(() => page.getByTestId('sales-session').textContent()).toContain(`#${YESTERDAY_EVENING_SESSION}`)
    expect(await page.getByTestId('sales-day').inputValue()).toBe(yesterday)

    // Yesterday's part of the night: every cashier's tickets from before midnight.
    const before = nightTickets(yesterday)
    await expect.poll(() => page.getByTestId('sales-tickets-title').textContent()).toBe(`Tickets (${before.length})`)
    expect(new Set(await page.getByTestId('ticket-cashier').allTextContents())).toEqual(new Set(['Otieno Manager', 'Akinyi Cashier']))
    await expect.poll(() => page.getByTestId('adjustment-chip').count()).toBeGreaterThan(0)
    expect(await page.getByTestId('price-edited').first().textContent()).toContain('→')
    // Once the customers' older tickets and deposits have come, the deposits left after them cover part of last night's ticket.
    const covered = before.find((t) => t.cid === OVERPAID_CUSTOMER)!
    await expect.poll(() => ticketCard(page, covered.id).getByTestId('ticket-payment').filter({ hasText: 'Deposit' }).count()).toBe(1)
    expect(await ticketCard(page, covered.id).getByTestId('ticket-badge').textContent()).toBe('PARTIAL')
    await shot(page, 'sales-tickets')

    await page.getByTestId('sales-tab-statistics').click()
    await page.getByTestId('sales-statistics').waitFor()
    expect(await page.getByTestId('stat-card').count()).toBe(6)
    const cards = (await page.getByTestId('stat-card').allTextContents()).join(' | ')
    for (const title of ['Total Tickets', 'Total Sales', 'Paid (Cash)', 'Paid (Deposits)', 'Total Paid Now', 'Unpaid']) expect(cards).toContain(title)
    // A deposit was paid in at the till during the night.
    expect(await page.getByTestId('deposit-methods').getByTestId('method-row').allTextContents()).toEqual([expect.stringContaining('Duka Kuu Till')])
    await page.getByTestId('cashier-performance').waitFor()
    expect(await page.getByTestId('cashier-row').count()).toBe(2)
    expect(await page.getByTestId('stocksheet-analysis').textContent()).toContain(`#${YESTERDAY_EVENING_SESSION}`)
    await shot(page, 'sales-statistics')

    await page.getByTestId('sales-tab-summary').click()
    await page.getByTestId('deliveries-summary').waitFor()
    await expect.poll(() => page.getByTestId('delivery-row').count()).toBeGreaterThan(1)
    await shot(page, 'sales-summary')
    expect(errors).toEqual([])
    await page.close()
  })

  it('the cashier sees only their own tickets and texts three customers their report, the replies coming back one by one', async () => {
    const { page, errors, replies } = await signIn(CASHIER_PIN)
    const today = dayOf(app.peer.company.createdAt)
    await page.locator('[data-testid="sidebar-entry"][data-id="sales"] button').first().click()
    await page.getByTestId('pos-sales').waitFor()
    expect(await page.getByTestId('sales-cashier').count()).toBe(0)
    await expect.poll(() => page.getByTestId('sales-session').textContent()).toContain('#')
    await chooseOption(page, 'sales-session', `#${YESTERDAY_EVENING_SESSION}`)

    const mine = nightTickets(today).filter((t) => t.uid === CASHIER)
    expect(nightTickets(today).length).toBeGreaterThan(mine.length)
    await expect.poll(() => page.getByTestId('sales-tickets-title').textContent()).toBe(`Tickets (${mine.length})`)
    expect(new Set(await page.getByTestId('ticket-cashier').allTextContents())).toEqual(new Set(['Akinyi Cashier']))
    expect((await page.getByTestId('sales-ticket').evaluateAll((els) => els.map((e) => Number(e.getAttribute('data-ticket'))))).sort()).toEqual(mine.map((t) => t.id).sort())
    expect(await page.getByTestId('sales-top-bar').textContent()).not.toContain('All Cashiers')
    await shot(page, 'sales-cashier')

    await page.getByTestId('sales-tab-smsReports').click()
    await page.getByTestId('sales-sms').waitFor()
    // The customers of the cashier's tickets who take texts; the one who opted out is not offered.
    const offered = [...new Set(mine.map((t) => t.cid))].filter((id) => id > 1 && id !== OPTED_OUT_WITH_OPEN_TICKET).sort((a, b) => a - b)
    expect(mine.some((t) => t.cid === OPTED_OUT_WITH_OPEN_TICKET)).toBe(true)
    expect(offered).toHaveLength(3)
    const rows = page.getByTestId('sms-row')
    await expect.poll(() => rows.count()).toBe(3)
    expect((await rows.evaluateAll((els) => els.map((e) => Number(e.getAttribute('data-customer'))))).sort((a, b) => a - b)).toEqual(offered)
    for (const id of offered) await page.locator(`[data-testid="sms-row"][data-customer="${id}"]`).getByTestId('sms-row-check').click()
    const send = page.getByTestId('sms-send')
    await expect.poll(() => send.textContent()).toContain('Send (3)')
    await shot(page, 'sales-sms-selected')

    expect(runPosControl(app.peer.company, 'sms-replies hold')).toContain('holding')
    await send.click()
    await expect.poll(() => posSmsOutbox(app.peer.company).length).toBe(3)
    await expect.poll(() => send.textContent()).toContain('Sending...')
    expect(await send.isDisabled()).toBe(true)
    await shot(page, 'sales-sms-sending')
    // Released out of order: the send is still on its way until the last reply is in.
    for (const [k, n] of [[2, 1], [3, 2]]) {
      runPosControl(app.peer.company, `sms-replies release ${k}`)
      await expect.poll(() => replies.sms).toBe(n)
      expect(await send.textContent()).toContain('Sending...')
      expect(await page.getByTestId('sms-select-all').isDisabled()).toBe(true)
    }
    // A toast goes by itself within a second: each one shown is kept in the
    // page as it appears, so a late look still counts it.
    await page.evaluate(() => {
      const w = window as unknown as { __queued: Set<Element> }
      w.__queued = new Set()
      new MutationObserver(() => {
        for (const t of document.querySelectorAll('[data-testid=notification-toast]')) if (t.textContent?.includes('SMS queued successfully!')) w.__queued.add(t)
      }).observe(document.body, { subtree: true, childList: true, characterData: true })
    })
    runPosControl(app.peer.company, 'sms-replies release 1')
    await expect.poll(() => send.textContent()).toContain('Send (3)')
    expect(replies.sms).toBe(3)
    await expect.poll(() => page.evaluate(() => (window as unknown as { __queued: Set<Element> }).__queued.size)).toBe(1)
    runPosControl(app.peer.company, 'sms-replies go')

    // Three requests, one customer each, with the report's text.
    const sent = posSmsOutbox(app.peer.company)
    expect(sent.map((m) => m.customers.length)).toEqual([1, 1, 1])
    expect(sent.flatMap((m) => m.customers).sort((a, b) => a - b)).toEqual(offered)
    expect(sent.every((m) => m.uid === CASHIER)).toBe(true)
    // Every one of them is greeted by the name the shop holds for them.
    const customers = new Map(heldRecords(app.peer, SHOP, 'customers', () => new PosCustomer()).map((c) => [c.id, c.name]))
    for (const m of sent) {
      const name = customers.get(m.customers[0])
      expect(name, `customer ${m.customers[0]}`).toMatch(/\S/)
      const opening = `Hello ${name},\n\nYour business report from ${BUSINESS_NAME} for ${today}:\nItems: `
      expect(m.message.slice(0, opening.length)).toBe(opening)
      expect(m.message).toMatch(/\nTotal: KES [\d,]+\nPaid: KES [\d,]+\n(Owed: KES [\d,]+\n)?Balance: KES [\d,]+( \(Debt\))?$/)
    }
    // The overpaid customer's: one can of oil today, 200 paid of 520; the balance owes every older ticket's due.
    const oil = sent.find((m) => m.customers[0] === OVERPAID_CUSTOMER)!.message
    const night = mine.find((t) => t.cid === OVERPAID_CUSTOMER)!
    const item = [...TicketDetails.fromBytes(night.details).items.values()][0]
    expect(oil).toContain(`\nItems: Cooking Oil 2L×${item.quantity}\nTotal: KES 520\nPaid: KES 200\nOwed: KES 320\nBalance: KES 500 (Debt)`)
    await shot(page, 'sales-sms-sent')
    expect(errors).toEqual([])
    await page.close()
  })
})
