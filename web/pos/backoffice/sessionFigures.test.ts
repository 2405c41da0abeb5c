// The sessions page's figures from held records: per-session sums, the
// local-day buckets of the window (Nairobi time), collections and payment
// methods, the rolling window of the top cashiers, and durations.
import { describe, expect, it } from 'vitest'
import { parseJsonToSfs } from '../../foundation/sfs/index'
import { CustomerDeposit, PosSession, PosTicket } from '../core/records/index'
import { axisLabel, chartWindow, sessionDuration, sessionPageFigures } from './sessionFigures'

const payments = (p: Record<number, number>) => parseJsonToSfs(JSON.stringify({ payments: p })).toBinary()
const ticket = (id: number, session: number, created: string, total: number, pay: Record<number, number> = { 1: total }, uid = 3) =>
  Object.assign(new PosTicket(), { id, session, created, total, uid, details: payments(pay) })
const session = (id: number, started: string, stopped = '') => Object.assign(new PosSession(), { id, started, stopped, status: stopped === '' ? 0 : 1 })
const deposit = (id: number, created: string, amount: number, method = 2, deleted = false) => Object.assign(new CustomerDeposit(), { id, created, amount, method, deleted })

describe('day buckets in local time', () => {
  it.each([
    { now: new Date(2026, 0, 15, 0, 30), today: '2026-01-15' },
    { now: new Date(2026, 0, 15, 23, 30), today: '2026-01-15' },
  ])('at $now the window ends on $today and sales at 00:30 and 23:30 fall on their own local days', ({ now, today }) => {
    const w = chartWindow(now, 7)
    expect(w.days).toEqual(['2026-01-09', '2026-01-10', '2026-01-11', '2026-01-12', '2026-01-13', '2026-01-14', today])
    expect(w.labels.at(-1)).toBe('Jan 15')
    const f = sessionPageFigures({
      now,
      days: 7,
      sessions: [session(9, '2026-01-14 23:30:00', '2026-01-15 00:20:00'), session(10, '2026-01-15 00:30:00')],
      tickets: [ticket(1, 9, '2026-01-14 23:30:00', 100), ticket(2, 10, '2026-01-15 00:30:00', 40)],
      deposits: [],
    })
    expect(f.dailySales.slice(-2)).toEqual([100, 40])
    expect(f.collections.slice(-2)).toEqual([100, 40])
    expect(f.today).toEqual({ sessions: 1, tickets: 1, sales: 40, perSession: 40 })
  })
})

describe('the page\'s figures', () => {
  const now = new Date(2026, 0, 15, 12, 0)

  it('sums tickets per session to the cent; a ticket without a session counts only in collections and methods', () => {
    const tickets = [
      ...Array.from({ length: 10 }, (_, i) => ticket(i + 1, 30, '2026-01-15 08:00:00', 0.1)),
      ticket(20, 30, '2026-01-15 09:00:00', 98.99, { 1: 19.99, 2: 79 }),
      ticket(21, 0, '2026-01-15 09:30:00', 0.29, { 5: 0.29 }),
      ticket(22, 29, '2026-01-14 09:00:00', 19.99),
    ]
    const f = sessionPageFigures({
      now,
      days: 10,
      sessions: [session(29, '2026-01-14 06:00:00', '2026-01-14 22:00:00'), session(30, '2026-01-15 06:00:00')],
      tickets,
      deposits: [deposit(1, '2026-01-15 10:00:00', 500), deposit(2, '2026-01-15 10:00:00', 999, 7, true)],
    })
    // 10 × 0.10 + 98.99 in session 30; 19.99 in session 29
    expect(f.perSession.get(30)).toEqual({ tickets: 11, sales: 99.99, average: 9 })
    expect(f.perSession.get(29)).toEqual({ tickets: 1, sales: 19.99, average: 20 })
    expect(f.dailySales.slice(-2)).toEqual([19.99, 99.99])
    expect(f.dailyTickets.slice(-2)).toEqual([1, 11])
    // 1.00 + 19.99 + 79 + 0.29 + the deposit of 500
    expect(f.collections.slice(-2)).toEqual([19.99, 600.28])
    expect(f.methods).toEqual([{ id: 2, amount: 579 }, { id: 1, amount: 40.98 }, { id: 5, amount: 0.29 }])
    expect(f.today).toEqual({ sessions: 1, tickets: 11, sales: 99.99, perSession: 100 })
  })

  it('keeps the top cashiers over a rolling N × 24 hours and the other charts from midnight N − 1 days ago', () => {
    // N = 10: the window starts 2026-01-06 00:00; the cashiers' at 2026-01-05 12:00. Each bound is inside.
    const f = sessionPageFigures({
      now,
      days: 10,
      sessions: [],
      tickets: [
        ticket(1, 5, '2026-01-05 11:59:59', 70, { 1: 70 }, 4),
        ticket(2, 5, '2026-01-05 13:00:00', 30, { 1: 30 }, 4),
        ticket(4, 5, '2026-01-05 12:00:00', 20.29, { 1: 20.29 }, 4),
        ticket(3, 6, '2026-01-06 08:00:00', 80, { 2: 80 }, 3),
      ],
      deposits: [deposit(1, '2026-01-05 23:59:59', 40), deposit(2, '2026-01-06 00:00:00', 0.29, 5)],
    })
    expect(f.topCashiers).toEqual([{ uid: 3, sales: 80, tickets: 1, average: 80 }, { uid: 4, sales: 50.29, tickets: 2, average: 25 }])
    expect(f.methods).toEqual([{ id: 2, amount: 80 }, { id: 5, amount: 0.29 }])
    expect(f.collections).toEqual([80.29, 0, 0, 0, 0, 0, 0, 0, 0, 0])
    expect(f.today).toBeNull()
  })

  it('counts no payments for unreadable details and keeps at most eight methods, largest first', () => {
    const broken = Object.assign(ticket(1, 30, '2026-01-15 08:00:00', 5), { details: new Uint8Array([0x12, 0xff, 0x00]) })
    const many = Array.from({ length: 10 }, (_, i) => ticket(i + 2, 30, '2026-01-15 09:00:00', i + 1, { [i + 1]: i + 1 }))
    const f = sessionPageFigures({ now, days: 7, sessions: [session(30, '2026-01-15 06:00:00')], tickets: [broken, ...many], deposits: [] })
    expect(f.perSession.get(30)?.tickets).toBe(11)
    expect(f.methods.map((m) => m.id)).toEqual([10, 9, 8, 7, 6, 5, 4, 3])
    expect(f.dailySales).toHaveLength(7)
  })
})

describe('labels and durations', () => {
  it.each([
    [999, true, '999'],
    [1000, true, '1.0K'],
    [1_250_000, true, '1.3M'],
    [1_250_000, false, '1250.0K'],
  ])('axis label of %d (millions %s) is %s', (v, m, text) => expect(axisLabel(v, m)).toBe(text))

  it('gives whole hours and minutes, to now while live', () => {
    const now = new Date(2026, 0, 15, 12, 0, 59)
    expect(sessionDuration(session(1, '2026-01-14 22:15:00', '2026-01-15 01:20:30'), now)).toBe('3h 5m')
    expect(sessionDuration(session(2, '2026-01-15 06:00:00'), now)).toBe('6h 0m')
    expect(sessionDuration(null, now)).toBe('0h 0m')
  })
})
