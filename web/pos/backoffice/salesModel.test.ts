// The sales page's sets and figures: which sessions a day offers, which
// session is shown, the tickets under the cashier and status filters, how
// far each customer's deposits cover their open tickets, and the totals.
import { describe, expect, it } from 'vitest'
import { DAY, countingDecode, customer, deposit, session, ticket } from '../../testing/pos/salesFixture'
import {
  chooseSession,
  combinedMethods,
  coverage,
  daySessions,
  isLiveSession,
  methodLabel,
  pendingCustomers,
  quantityText,
  salesAllocation,
  salesFigures,
  sessionDeposits,
  statusByPayments,
  ticketSets,
  ticketStatus,
  type StatusFilter,
} from './salesModel'
import { formatDatePart as dayOfText, isOnDay } from '../../foundation/format/date'

const YESTERDAY = '2026-12-16'

describe("the day's sessions", () => {
  const sessions = [
    session(1, `${YESTERDAY} 08:00:00`, { status: 1, stopped: `${YESTERDAY} 17:00:00` }),
    session(2, `${YESTERDAY} 20:00:00`, { status: 1, stopped: `${DAY} 02:00:00` }),
    session(3, `${DAY} 08:00:00`),
    session(4, '2026-12-10 08:00:00', { status: 1 }),
  ]
  const tickets = [
    ticket(10, { session: 1, total: 5, created: `${YESTERDAY} 09:00:00` }),
    ticket(11, { session: 2, total: 5, created: `${YESTERDAY} 21:00:00` }),
    ticket(12, { session: 2, total: 5, created: `${DAY} 00:40:00` }),
    // Written in UTC: 21:30 UTC on the 16th is 00:30 on the 17th in Nairobi.
    ticket(13, { session: 4, total: 5, created: '2026-12-16T21:30:00Z' }),
  ]

  it.each([
    ['the evening session sold past midnight on the next day, newest first', DAY, [4, 3, 2]],
    ['both sessions started on the day', YESTERDAY, [2, 1]],
    ['a day without sales or starts', '2026-12-18', []],
    ['the day a session started, whatever it sold later', '2026-12-10', [4]],
  ])('%s', (_, day, ids) => {
    expect(daySessions(sessions, tickets, day).map((s) => s.id)).toEqual(ids)
  })

  it('takes the date part of local texts, and the local date of a UTC one', () => {
    expect([dayOfText('2026-12-17 23:59:59'), dayOfText('2026-12-16T21:30:00Z'), dayOfText(''), dayOfText('nonsense')]).toEqual([
      '2026-12-17',
      '2026-12-17',
      '-',
      '-',
    ])
  })

  it.each([
    ['a local time', `${DAY} 23:59:59`, DAY, true],
    ['a date alone', DAY, DAY, true],
    ['a local time of the day before', `${YESTERDAY} 23:59:59`, DAY, false],
    ['a date alone of the day before', YESTERDAY, DAY, false],
    ['a UTC time on the local day', '2026-12-16T21:30:00Z', DAY, true],
    ['a UTC time on the local day before', '2026-12-16T20:30:00Z', DAY, false],
    ['a time with the T separator', `${DAY}T08:00:00`, DAY, true],
    ['a time cut short', `${DAY} 7`, DAY, true],
    ['a date with a tail', `${DAY}x`, DAY, false],
    ['an empty text', '', DAY, false],
    ['no text', null, DAY, false],
    ['an unreadable text on the same unreadable day', 'abcd-ef-gh', 'abcd-ef-gh', false],
    ['an unreadable time on the same unreadable day', 'abcd-ef-gh 10:00:00', 'abcd-ef-gh', false],
  ] as const)('%s is on the day or not', (_, text, day, on) => {
    expect(isOnDay(text, day)).toBe(on)
    // The day the text reads as agrees with the answer.
    expect(dayOfText(text) === day).toBe(on)
  })

  it.each([
    ['none chosen: the newest', 0, [5, 3], 5],
    ['none chosen, none on the day', 0, [], 0],
    ['the chosen one is still there', 3, [5, 3], 3],
    ['the chosen one left the day', 4, [5, 3], 0],
  ])('session choice, %s', (_, current, ids, expected) => {
    expect(chooseSession(current, ids)).toBe(expected)
  })
})

// Session 7 of DAY, cashiers 2 and 3. Customer 20 has deposits and an open
// older ticket; 21 paid in full today; 22 has no deposits.
const TICKETS = [
  ticket(1, { cid: 20, uid: 2, total: 300, created: `${YESTERDAY} 10:00:00`, session: 6 }),
  ticket(2, { cid: 20, uid: 2, total: 500, pay: { 0: 100 } }),
  ticket(3, { cid: 21, uid: 2, total: 200, pay: { 0: 200 } }),
  ticket(4, { cid: 22, uid: 3, total: 400 }),
  ticket(5, { cid: 1, uid: 3, total: 150, pay: { 4: 150 } }),
  ticket(6, { cid: 1, uid: 2, total: 80 }),
  ticket(7, { cid: 20, uid: 3, total: 100, pay: { 4: 30 } }),
  ticket(8, { cid: 22, uid: 2, total: 50, session: 7, created: `${YESTERDAY} 23:00:00` }),
]
const CUSTOMERS = [customer(1, 'Walk-in'), customer(20, 'Amina'), customer(21, 'Baraka'), customer(22, 'Chege')]
const DEPOSITS = [deposit(1, 20, 500), deposit(2, 20, 1000, { deleted: true }), deposit(3, 22, 0)]

describe('ticket sets under the cashier and status filters', () => {
  const sets = (cashier: number, status: StatusFilter, sessionId = 7) =>
    ticketSets({ tickets: TICKETS, customers: CUSTOMERS, deposits: DEPOSITS, session: sessionId, day: DAY, cashier, status, decode: countingDecode().decode })

  it.each([
    // Customer 20: pool 500 covers ticket 1 (300, older) and 200 of ticket 2.
    [0, 'all', [2, 3, 4, 5, 6, 7], [7, 6, 5, 4, 3, 2]],
    [0, 'paid', [2, 3, 4, 5, 6, 7], [5, 3]],
    [0, 'partial', [2, 3, 4, 5, 6, 7], [7, 2]],
    [0, 'pending', [2, 3, 4, 5, 6, 7], [6, 4]],
    [0, 'deposit', [2, 3, 4, 5, 6, 7], [2]],
    [2, 'all', [2, 3, 6], [6, 3, 2]],
    [3, 'all', [4, 5, 7], [7, 5, 4]],
    [3, 'partial', [4, 5, 7], [7]],
  ] as const)('cashier %i, status %s', (cashier, status, A, L) => {
    const s = sets(cashier, status)
    expect(s.S.map((t) => t.id)).toEqual([2, 3, 4, 5, 6, 7])
    expect(s.A.map((t) => t.id)).toEqual(A)
    expect(s.L.map((t) => t.id)).toEqual(L)
  })

  it('is empty with no session chosen, even beside tickets held without a session', () => {
    const withoutSession = ticket(9, { cid: 20, total: 70, session: 0 })
    const s = ticketSets({ tickets: [...TICKETS, withoutSession], customers: CUSTOMERS, deposits: DEPOSITS, session: 0, day: DAY, cashier: 0, status: 'all', decode: countingDecode().decode })
    expect([s.S, s.A, s.L, s.pending, [...s.allocation]]).toEqual([[], [], [], [], []])
  })

  it('lists newest first whatever order the tickets are held in, and reads them from any collection', () => {
    const shuffled = [TICKETS[4], TICKETS[1], TICKETS[6], TICKETS[0], TICKETS[2], TICKETS[5], TICKETS[3], TICKETS[7]]
    const from = (tickets: Iterable<ReturnType<typeof ticket>>) =>
      ticketSets({ tickets, customers: CUSTOMERS, deposits: DEPOSITS, session: 7, day: DAY, cashier: 0, status: 'all', decode: countingDecode().decode })
    for (const [name, tickets] of [
      ['shuffled', shuffled],
      ['a map of the held records', new Map(shuffled.map((t) => [t.id, t])).values()],
    ] as const) {
      const s = from(tickets)
      expect(s.L.map((t) => t.id), name).toEqual([7, 6, 5, 4, 3, 2])
      expect([...s.allocation].sort((a, b) => a[0] - b[0]), name).toEqual([[1, 300], [2, 200]])
    }
  })

  it('counts pending customers over the cashier’s tickets alone, never walk-in or none', () => {
    const { decode } = countingDecode()
    // An open ticket of no customer (0) is nobody's to cover.
    expect(pendingCustomers([...TICKETS, ticket(9, { cid: 0, total: 60 })], decode)).toEqual([20, 22])
    // In ascending order whatever the tickets' order.
    expect(pendingCustomers([...TICKETS].reverse(), decode)).toEqual([20, 22])
    expect(sets(0, 'all').pending).toEqual([20, 22])
    // Cashier 3 sold customer 20 an open ticket too, and 22's open ticket.
    expect(sets(3, 'all').pending).toEqual([20, 22])
    expect(sets(2, 'all').pending).toEqual([20])
  })

  it('gives deposits only to customers with open tickets among the cashier’s', () => {
    // Cashier 2's tickets of customer 20 are all paid: 20 is not pending, so nothing is given.
    const t = [ticket(1, { cid: 20, uid: 3, total: 300 }), ticket(2, { cid: 20, uid: 2, total: 100, pay: { 0: 100 } })]
    const s = ticketSets({ tickets: t, customers: CUSTOMERS, deposits: DEPOSITS, session: 7, day: DAY, cashier: 2, status: 'all', decode: countingDecode().decode })
    expect(s.allocation.size).toBe(0)
    const all = ticketSets({ tickets: t, customers: CUSTOMERS, deposits: DEPOSITS, session: 7, day: DAY, cashier: 0, status: 'all', decode: countingDecode().decode })
    expect([...all.allocation]).toEqual([[1, 300]])
  })
})

describe('deposit cover on this page', () => {
  // Deposits 1,020.58, opening debt 300.29, tickets #5 (500, paid 100) and #9 (400).
  const buyer = customer(30, 'Wanjiru', { debt: 300.29 })
  const deposits = [deposit(1, 30, 619.99), deposit(2, 30, 400.59)]
  const open = [ticket(5, { cid: 30, total: 500, pay: { 0: 100 } }), ticket(9, { cid: 30, total: 400 })]
  const overpaidOlder = ticket(2, { cid: 30, total: 200, status: 1, pay: { 0: 250 }, created: '2026-11-01 10:00:00', session: 3 })

  const standing = (tickets: ReturnType<typeof ticket>[], extra: Partial<Parameters<typeof salesAllocation>[0]> = {}) => {
    const { decode } = countingDecode()
    const allocation = salesAllocation({ tickets, customers: [buyer, customer(1, 'Walk-in')], deposits, pending: [30], decode, ...extra })
    return { allocation, of: (id: number) => coverage(tickets.find((t) => t.id === id)!, allocation, decode) }
  }

  it('spends the pool of 720.29 oldest first: #5 paid, #9 partial with 79.71 due', () => {
    const { allocation, of } = standing(open)
    expect([...allocation]).toEqual([[5, 400], [9, 320.29]])
    expect(of(5)).toEqual({ paid: 100, allocated: 400, covered: 500, status: 'paid', due: 0 })
    expect(of(9)).toEqual({ paid: 0, allocated: 320.29, covered: 320.29, status: 'partial', due: 79.71 })
    // The status the page filters by counts the deposit share too.
    const { decode } = countingDecode()
    expect(open.map((t) => ticketStatus(t, allocation, decode))).toEqual(['paid', 'partial'])
    expect(open.map((t) => ticketStatus(t, new Map(), decode))).toEqual(['partial', 'pending'])
  })

  it('adds what an older ticket was overpaid by: #9 gets 370.29', () => {
    expect(standing([...open, overpaidOlder]).allocation.get(9)).toBe(370.29)
  })

  it.each([
    ['a customer that is not pending', { pending: [] }, open],
    ['a pending customer that is not held', { customers: [customer(1, 'Walk-in')] }, open],
    ['the walk-in customer, with deposits of its own', { pending: [1], deposits: [deposit(9, 1, 1000)] }, [ticket(5, { cid: 1, total: 500 })]],
    ['a settled ticket short of its total', {}, [ticket(5, { cid: 30, total: 500, status: 1, pay: { 0: 100 } })]],
  ] as const)('gives nothing to %s', (_, extra, tickets) => {
    const all = [...tickets]
    const allocation = standing(all, extra as Partial<Parameters<typeof salesAllocation>[0]>).allocation
    expect(allocation.size).toBe(0)
  })

  it('a walk-in ticket never shows a deposit share, even with walk-in deposits held', () => {
    const walkIn = ticket(6, { cid: 1, total: 80 })
    const { decode } = countingDecode()
    const s = ticketSets({
      tickets: [walkIn],
      customers: [customer(1, 'Walk-in')],
      deposits: [deposit(1, 1, 1000)],
      session: 7,
      day: DAY,
      cashier: 0,
      status: 'all',
      decode,
    })
    expect(coverage(walkIn, s.allocation, decode)).toMatchObject({ allocated: 0, status: 'pending', due: 80 })
  })
})

describe('figures over the listed tickets', () => {
  it('P, D, D − P, unpaid, counts and payments by method', () => {
    const { decode } = countingDecode()
    const s = ticketSets({ tickets: TICKETS, customers: CUSTOMERS, deposits: DEPOSITS, session: 7, day: DAY, cashier: 0, status: 'all', decode })
    const f = salesFigures(s.L, s.allocation, decode)
    expect(f).toEqual({
      tickets: 6,
      totalSales: 1430,
      paidCount: 2,
      partialCount: 2,
      pendingCount: 2,
      paidByPayments: 480,
      covered: 680,
      fromDeposits: 200,
      unpaid: 480,
      methods: new Map([[0, 300], [4, 180]]),
    })
  })

  it('sums payments by method in the order the methods first appear, whatever their ids', () => {
    const { decode } = countingDecode()
    const tickets = [
      ticket(1, { total: 100, pay: { 70000: 10, 4: 5 } }),
      ticket(2, { total: 100, pay: { 63: 1, 64: 2 } }),
      ticket(3, { total: 100, pay: { 4: 5, 70000: 0.1, 0: 3 } }),
    ]
    expect([...salesFigures(tickets, new Map(), decode).methods]).toEqual([
      [4, 10],
      [70000, 10.1],
      [63, 1],
      [64, 2],
      [0, 3],
    ])
  })

  it('adds cents without a binary tail', () => {
    const { decode } = countingDecode()
    const tickets = Array.from({ length: 10 }, (_, i) => ticket(i + 1, { total: 0.1, pay: { 0: 0.1 } }))
    const f = salesFigures(tickets, new Map(), decode)
    expect([f.totalSales, f.paidByPayments, f.paidCount]).toEqual([1, 1, 10])
  })

  it('counts each amount to its nearest cent: 19.99, 0.29 and 0.1 + 0.2', () => {
    const { decode } = countingDecode()
    const tickets = [
      ticket(1, { total: 19.99, pay: { 0: 19.99 } }),
      ticket(2, { total: 0.29, pay: { 0: 0.29 } }),
      ticket(3, { total: 20.28, pay: { 0: 19.99 } }),
      ticket(4, { total: 0.3, pay: { 0: 0.1, 4: 0.2 } }),
      ticket(5, { total: 0.29 }),
    ]
    expect(salesFigures(tickets, new Map(), decode)).toEqual({
      tickets: 5,
      totalSales: 41.15,
      paidCount: 3,
      partialCount: 1,
      pendingCount: 1,
      paidByPayments: 40.57,
      covered: 40.57,
      fromDeposits: 0,
      unpaid: 0.29,
      methods: new Map([[0, 40.37], [4, 0.2]]),
    })
  })

  it('sums details a decoder handed out frozen, every time it is asked', () => {
    const { decode } = countingDecode()
    const frozen = (t: Parameters<typeof decode>[0]) => Object.freeze(decode(t))
    const tickets = [ticket(1, { total: 19.99, pay: { 0: 19.99 } }), ticket(2, { total: 0.3, pay: { 0: 0.1, 4: 0.2 } })]
    for (let round = 0; round < 2; round++) {
      const f = salesFigures(tickets, new Map(), frozen)
      expect([f.paidByPayments, f.paidCount, [...f.methods]], `round ${round}`).toEqual([20.29, 2, [[0, 20.09], [4, 0.2]]])
    }
  })

  it('an overpaid ticket is paid with nothing due', () => {
    const { decode } = countingDecode()
    expect(coverage(ticket(1, { total: 19.99, pay: { 0: 20 } }), new Map(), decode)).toEqual({ paid: 20, allocated: 0, covered: 20, status: 'paid', due: 0 })
    expect(coverage(ticket(2, { total: 1.005 }), new Map([[2, 1.01]]), decode)).toEqual({ paid: 0, allocated: 1.01, covered: 1.01, status: 'paid', due: 0 })
  })

  it('status by payments alone: paid, partial, pending', () => {
    const { decode } = countingDecode()
    expect([
      statusByPayments(ticket(1, { total: 100, pay: { 0: 100 } }), decode),
      statusByPayments(ticket(2, { total: 100, pay: { 0: 99.99 } }), decode),
      statusByPayments(ticket(3, { total: 100 }), decode),
    ]).toEqual(['paid', 'partial', 'pending'])
  })
})

describe('deposits of the session and methods', () => {
  const closed = session(7, `${DAY} 08:00:00`, { status: 1, stopped: `${DAY} 18:00:00` })
  const list = [
    deposit(1, 20, 100, { method: 0, created: `${DAY} 08:00:00` }),
    deposit(2, 20, 250.5, { method: 4, created: `${DAY} 12:00:00` }),
    deposit(3, 21, 40, { method: 4, created: `${DAY} 18:00:00` }),
    deposit(4, 21, 999, { method: 4, created: `${DAY} 12:00:00`, deleted: true }),
    deposit(5, 21, 70, { method: 0, created: `${DAY} 19:00:00` }),
    deposit(6, 21, 30, { method: 0, created: `${DAY} 07:59:59` }),
  ]

  it.each([
    ['a stopped session: from its start to its stop', closed, new Date(2026, 11, 17, 23, 0), 390.5, [[0, 100], [4, 290.5]]],
    ['a live session: until now', session(7, `${DAY} 08:00:00`), new Date(2026, 11, 17, 19, 30), 460.5, [[0, 170], [4, 290.5]]],
    ['no session', undefined, new Date(2026, 11, 17, 19, 30), 0, []],
    ['a live session with a stop left from before: until now', session(7, `${DAY} 08:00:00`, { stopped: `${DAY} 12:00:00` }), new Date(2026, 11, 17, 19, 30), 460.5, [[0, 170], [4, 290.5]]],
    ['a stopped session without a readable stop: until now', session(7, `${DAY} 08:00:00`, { status: 1, stopped: 'never' }), new Date(2026, 11, 17, 18, 30), 390.5, [[0, 100], [4, 290.5]]],
    ['a session without a readable start', session(7, 'soon'), new Date(2026, 11, 17, 19, 30), 0, []],
  ] as const)('%s', (_, s, now, total, methods) => {
    const b = sessionDeposits(list, s, now)
    expect(b.total).toBe(total)
    expect([...b.methods]).toEqual(methods)
  })

  it('a session is live while its status is open, whatever its stop text', () => {
    expect([session(1, `${DAY} 08:00:00`), session(2, `${DAY} 08:00:00`, { stopped: `${DAY} 09:00:00` }), closed].map(isLiveSession)).toEqual([true, true, false])
  })

  it('combines ticket payments and deposits by method', () => {
    const c = combinedMethods(new Map([[0, 300], [4, 180.25]]), new Map([[4, 0.75], [9, 50]]))
    expect(c).toEqual({ total: 531, methods: new Map([[0, 300], [4, 181], [9, 50]]) })
  })

  it.each([
    [0, undefined, 'Cash'],
    ['deposit', undefined, 'Deposit'],
    [4, new Map([[4, { name: 'M-Pesa Till' }]]), 'M-Pesa Till'],
    [5, new Map([[4, { name: 'M-Pesa Till' }]]), 'Method 5'],
    [4, (id: number) => (id === 4 ? 'Paybill' : undefined), 'Paybill'],
  ] as const)('method %s is labelled', (key, providers, label) => {
    expect(methodLabel(key, providers)).toBe(label)
  })

  it.each([
    [3, '3'],
    [1.5, '1.5'],
    [0.333333, '0.33'],
    [2.1, '2.1'],
    [1.999, '2'],
    [NaN, '0'],
    [1.001, '1'],
    [-0.001, '0'],
    [-1.5, '-1.5'],
    [0.1 + 0.2, '0.3'],
  ])('quantity %s reads %s', (q, text) => {
    expect(quantityText(q)).toBe(text)
  })
})
