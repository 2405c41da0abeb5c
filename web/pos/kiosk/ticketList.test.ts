import { describe, expect, it } from 'vitest'
import { SFSObject } from '../../foundation/sfs/index'
import { PosCustomer, PosSession, PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import { buildCombinedTicket } from '../core/ticketBuilding'
import { combinedPreview, listedTickets, offeredSessions, paymentOf, sessionLabel, ticketCounters, ticketPayment, staffName, ticketSellers, ticketTime, type TicketFilter } from './ticketList'

const session = (id: number, started: string, status = 1) => Object.assign(new PosSession(), { id, started, status })

function ticket(fields: Partial<PosTicket>, items: [number, number, number][] = [], payments: [number, number][] = []): PosTicket {
  const d = new TicketDetails()
  for (const [id, quantity, unit] of items) d.items.set(id, Object.assign(new TicketItem(), { id, quantity, unit, total: quantity * unit }))
  for (const [id, amount] of payments) d.payments.set(id, amount)
  return Object.assign(new PosTicket(), { created: '2026-01-15 10:00:00', session: 5, uid: 3, ...fields, details: d.toBytes() })
}

describe('the sessions offered for a day', () => {
  const sessions = [session(3, '2026-01-14 06:00:00'), session(4, '2026-01-14 22:10:00'), session(5, '2026-01-15 06:00:00', 0), session(6, '2026-01-15 18:00:00')]
  it.each<[string, PosTicket[], number[]]>([
    ['those started that day, newest first', [], [6, 5]],
    ['and one started the day before with a ticket sold that day', [ticket({ session: 4, created: '2026-01-15 00:20:00' })], [6, 5, 4]],
    ['but not for a ticket sold the day before', [ticket({ session: 3, created: '2026-01-14 09:00:00' })], [6, 5]],
  ])('%s', (_name, tickets, ids) => {
    expect(offeredSessions(sessions, tickets, '2026-01-15').map((s) => s.id)).toEqual(ids)
  })

  it('labels a session with its start time, marking the open one', () => {
    expect(sessionLabel(session(5, '2026-01-15 06:00:00', 0))).toBe('#5 - 06:00 AM 🟢')
    expect(sessionLabel(session(6, '2026-01-15 18:05:00'))).toBe('#6 - 06:05 PM')
    expect(sessionLabel(session(6, '2026-01-15 18:05:00'), true)).toBe('#6 - 06:05 PM ⚫')
  })
})

describe('the tickets listed', () => {
  const customers = new Map([[7, Object.assign(new PosCustomer(), { id: 7, name: 'Wanjiru Kamau' })]])
  const tickets = [
    ticket({ id: 10, status: 1, uid: 3 }),
    ticket({ id: 11, status: 0, uid: 2, cid: 7 }),
    ticket({ id: 12, status: 1, uid: 3, address: 'T4' }),
    ticket({ id: 13, status: 0, uid: 3, session: 4 }),
    ticket({ id: 14, status: 0, uid: 3, created: '2026-01-14 23:00:00' }),
  ]
  const base: TicketFilter = { day: '2026-01-15', sessionId: 5, status: 'all', search: '', uid: 3, isAdmin: true, userFilter: 0 }
  it.each<[string, Partial<TicketFilter>, number[]]>([
    ['none before a session is chosen', { sessionId: 0 }, []],
    ['all of the session and day for an administrator, newest first', {}, [12, 11, 10]],
    ['status "0"', { status: '0' }, [11]],
    ['status "1"', { status: '1' }, [12, 10]],
    ['search by id', { search: '12' }, [12]],
    ['search by customer name, any case', { search: 'WANJ' }, [11]],
    ['search by table', { search: 't4' }, [12]],
    ['an administrator choosing one seller', { userFilter: 2 }, [11]],
    ['a cashier sees only their own, whatever the filter', { isAdmin: false, userFilter: 2 }, [12, 10]],
  ])('%s', (_name, change, ids) => {
    expect(listedTickets(tickets, customers, { ...base, ...change }).map((t) => t.id)).toEqual(ids)
  })
})

describe('how far a ticket is paid', () => {
  it.each<[string, number, [number, number][], { paid: number; due: number; state: string }]>([
    ['paid in full by two methods', 150, [[1, 100], [2, 50]], { paid: 150, due: 0, state: 'paid' }],
    ['overpaid', 150, [[1, 200]], { paid: 200, due: 0, state: 'paid' }],
    ['part paid', 150, [[1, 100]], { paid: 100, due: 50, state: 'partial' }],
    ['nothing paid', 150, [], { paid: 0, due: 150, state: 'pending' }],
    ['a zero entry left by a reset', 150, [[1, 0]], { paid: 0, due: 150, state: 'pending' }],
    ['floating sums read to the cent', 0.3, [[1, 0.1], [2, 0.2]], { paid: 0.3, due: 0, state: 'paid' }],
    ['19.99 paid to the cent', 19.99, [[1, 19.99]], { paid: 19.99, due: 0, state: 'paid' }],
    ['0.29 still owed', 20.28, [[1, 19.99]], { paid: 19.99, due: 0.29, state: 'partial' }],
    ['0.29 paid of 1.29', 1.29, [[2, 0.29]], { paid: 0.29, due: 1, state: 'partial' }],
  ])('%s', (_name, total, payments, expected) => {
    expect(paymentOf(total, payments.map(([, a]) => a))).toEqual(expected)
    expect(ticketPayment(ticket({ total }, [], payments))).toEqual(expected)
  })

  it('counts the listed tickets by payment state', () => {
    const list = [ticket({ total: 100 }, [], [[1, 100]]), ticket({ total: 100 }, [], [[1, 40]]), ticket({ total: 100 }), ticket({ total: 100 })]
    expect(ticketCounters(list)).toEqual({ total: 4, paid: 1, partial: 1, unpaid: 2 })
  })
})

describe('sellers and times', () => {
  it('names the sellers from the staff list, sorted by name, and unknown ones by id', () => {
    const users = new Map([[3, { username: 'Akinyi Cashier' }]])
    expect(ticketSellers([ticket({ uid: 9 }), ticket({ uid: 3 }), ticket({ uid: 0 }), ticket({ uid: 3 })], users)).toEqual([
      { id: 3, name: 'Akinyi Cashier', username: 'Akinyi Cashier', label: 'Akinyi Cashier' },
      { id: 9, name: 'User 9', username: 'user9', label: 'User 9 (user9)' },
    ])
  })

  it.each([
    { who: 'someone on the staff list', id: 3, want: 'Akinyi Cashier' },
    { who: 'the signed-in user, missing from the list', id: 2, want: 'Otieno Manager' },
    { who: 'someone unknown', id: 9, want: 'User 9' },
  ])('names $who in a ticket\'s history', ({ id, want }) => {
    const users = new Map([[3, { username: 'Akinyi Cashier' }]])
    expect(staffName(id, users, { id: 2, name: 'Otieno Manager' })).toBe(want)
  })

  it('shows a sale time or N/A', () => {
    expect(ticketTime('2026-01-15 14:07:00')).toBe('Jan 15, 02:07 PM')
    expect(ticketTime('')).toBe('N/A')
  })
})

describe('the combined bill', () => {
  it('previews exactly the lines the request sends for tickets sharing a product at 50 and 19.99', () => {
    const tickets = new Map([
      [1, ticket({ id: 1, total: 170.29 }, [[100, 2, 50], [200, 1, 70.29]])],
      [2, ticket({ id: 2, total: 19.99 }, [[100, 1, 19.99]])],
    ])
    const preview = combinedPreview([1, 2, 99], tickets)
    const sent = buildCombinedTicket([1, 2, 99], tickets) as SFSObject
    const items = sent.getSFSArray('items')!
    const request = Array.from({ length: items.size() }, (_, i) => {
      const o = items.getSFSObject(i)!
      return { id: o.getLong('id'), quantity: o.getDouble('quantity'), unit: o.getDouble('unit'), total: o.getDouble('total'), unittype: o.getUtfString('unittype') }
    })
    expect(preview.lines).toEqual(request)
    expect(preview.lines).toEqual([
      { id: 100, quantity: 3, unit: 50, total: 119.99, unittype: 'pcs' },
      { id: 200, quantity: 1, unit: 70.29, total: 70.29, unittype: 'pcs' },
    ])
    expect([preview.grandTotal, sent.getDouble('total')]).toEqual([190.28, 190.28])
  })
})
