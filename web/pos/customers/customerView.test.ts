// One customer on the customers page: the period's bounds, the figure cards,
// which tickets the deposits cover (and that the period never changes a
// share), the status filter, and the range requests of their records.
import { describe, expect, it } from 'vitest'
import { CustomerDeposit, PosTicket } from '../core/records/index'
import { customerCards, customerDataRequest, customerDeposits, customerTickets, inPeriod, periodBounds, shownTickets } from './customerView'

const NOW = new Date(2026, 0, 15, 12, 0)
const period = (customerDataTimeFilter: string, customerDataCustomStart = '', customerDataCustomEnd = '') => ({ customerDataTimeFilter, customerDataCustomStart, customerDataCustomEnd })

const ticket = (id: number, total: number, created: string, status = 0, cid = 12) => Object.assign(new PosTicket(), { id, cid, total, status, created })
const deposit = (id: number, amount: number, created: string, deleted = false, cid = 12) => Object.assign(new CustomerDeposit(), { id, cid, amount, created, deleted, method: 1 })

/** Payments by ticket id; ticket 40's details cannot be read. */
const PAYMENTS: Record<number, [number, number][]> = { 3: [], 8: [], 5: [[1, 250]], 9: [[2, 100]] }
const decode = (t: PosTicket) => ({ items: new Map([[1, {}]]), payments: new Map(PAYMENTS[t.id] ?? []), failed: t.id === 40 })

describe('a customer\'s period', () => {
  it.each([
    ['All Time has no bounds', period('alltime'), '1999-01-01 00:00:00', true],
    ['Today starts at midnight', period('today'), '2026-01-15 00:00:00', true],
    ['Today leaves out yesterday', period('today'), '2026-01-14 23:59:59', false],
    ['Last Week goes 7 days back from midnight', period('week'), '2026-01-08 00:00:00', true],
    ['a custom range ends at the end of its last day', period('custom', '2026-01-01', '2026-01-10'), '2026-01-10 23:59:59', true],
    ['a custom range with no end ends today', period('custom', '2026-01-01', ''), '2026-01-15 18:00:00', true],
    ['a custom range with no start starts today', period('custom', '', '2026-01-20'), '2026-01-14 10:00:00', false],
    ['a record of unreadable date is outside any bounds', period('month'), 'soon', false],
  ])('%s', (_, p, created, inside) => {
    expect(inPeriod(created, periodBounds(p, NOW))).toBe(inside)
  })
})

describe('a customer\'s tickets and deposits', () => {
  const customer = { id: 12, debt: 300, balance: -250 }
  const tickets = [ticket(3, 500, '2026-01-02 10:00:00'), ticket(8, 400, '2026-01-15 09:00:00'), ticket(5, 250, '2026-01-15 08:00:00', 1), ticket(7, 90, '2026-01-15 08:00:00', 0, 99)]
  const deposits = [deposit(1, 1000, '2026-01-01 10:00:00'), deposit(2, 700, '2026-01-15 10:00:00', true), deposit(3, 50, '2026-01-15 10:00:00', false, 99)]

  it('covers the oldest open ticket in full and the next in part; the settled one takes nothing, whatever the period', () => {
    const rows = customerTickets(customer, tickets, deposits, decode)
    expect(rows.map((r) => [r.ticket.id, r.status, r.given, r.due, r.payments])).toEqual([
      [8, 'partial', 200, 200, [{ method: -1, amount: 200 }]],
      [5, 'paid', 0, 0, [{ method: 1, amount: 250 }]],
      [3, 'paid', 500, 0, [{ method: -1, amount: 500 }]],
    ])
    // Today's period shows only today's tickets, each with the same share.
    const today = shownTickets(rows, 'all', periodBounds(period('today'), NOW))
    expect(today.map((r) => [r.ticket.id, r.given])).toEqual([[8, 200], [5, 0]])
    expect(shownTickets(rows, 'pending', null)).toEqual([])
    expect(shownTickets(rows, 'paid', null).map((r) => r.ticket.id)).toEqual([5, 3])
  })

  it('shows every open ticket pending once the deposit is deleted, and "Pending Only" lists them', () => {
    const rows = customerTickets(customer, tickets, [deposit(1, 1000, '2026-01-01 10:00:00', true)], decode)
    expect(shownTickets(rows, 'pending', null).map((r) => [r.ticket.id, r.status, r.due])).toEqual([[8, 'pending', 400], [3, 'pending', 500]])
  })

  it('marks a ticket whose details cannot be read, with no items and no payments', () => {
    const [row] = customerTickets(customer, [ticket(40, 100, '2026-01-15 09:00:00')], [], decode)
    expect([row.failed, row.status, row.due]).toEqual([true, 'pending', 100])
  })

  it('sums the cards over the period: settled and credit sales, and deposits that stand', () => {
    const bounds = periodBounds(period('today'), NOW)
    const shown = customerDeposits(12, deposits, bounds)
    expect(shown.map((d) => d.id)).toEqual([2])
    expect(customerCards(customer, shownTickets(customerTickets(customer, tickets, deposits, decode), 'all', bounds).map((r) => r.ticket), shown)).toEqual({
      purchased: 650, deposits: 0, paid: 250, credited: 400, totalGiven: 250, openingDebt: 300, net: -250,
    })
    expect(customerCards(customer, [ticket(1, 0.1, ''), ticket(2, 0.2, '')], [deposit(4, 0.1, ''), deposit(5, 0.2, '')])).toMatchObject({ purchased: 0.3, credited: 0.3, deposits: 0.3 })
    // 19.99 and 0.29 are held just below their cents
    expect(customerCards({ debt: 19.99, balance: -0.29 }, [ticket(1, 19.99, '', 1), ticket(2, 0.29, '')], [deposit(4, 19.99, ''), deposit(5, 0.29, ''), deposit(6, 5, '', true)])).toEqual({
      purchased: 20.28, deposits: 20.28, paid: 19.99, credited: 0.29, totalGiven: 40.27, openingDebt: 19.99, net: -0.29,
    })
  })

  it.each([
    ['all time: no dates', period('alltime'), '', ''],
    ['a custom range: its whole days', period('custom', '2026-01-01', '2026-01-10'), '2026-01-01 00:00:00', '2026-01-10 23:59:59'],
  ])('asks for the customer\'s records not held, %s', (_, p, startDate, endDate) => {
    const r = customerDataRequest('customerDeposits', 12, deposits, periodBounds(p, NOW))
    expect([r.keys, r.filters, r.existingKeys, r.startDate, r.endDate]).toEqual([['customerDeposits'], [12], [1, 2], startDate, endDate])
  })
})
