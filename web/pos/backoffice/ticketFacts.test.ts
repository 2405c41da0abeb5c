import { describe, expect, it } from 'vitest'
import { PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import { eachTicketFacts, factsOfList, keepFactsOfList, ticketFacts } from './ticketFacts'

const details = (paid: number) => {
  const d = new TicketDetails()
  d.items.set(1, Object.assign(new TicketItem(), { id: 1, quantity: 1, unit: 100, total: 100 }))
  d.payments.set(1, paid)
  return d.toBytes()
}

describe('ticket facts', () => {
  it('are worked out again when a ticket is changed in place, never read stale', () => {
    const t = Object.assign(new PosTicket(), { id: 1, created: '2026-01-15 10:00:00', details: details(19.99) })
    expect(ticketFacts(t)).toMatchObject({ ms: new Date(2026, 0, 15, 10).getTime(), creditCents: 1999 })
    expect(ticketFacts(t)).toBe(ticketFacts(t))
    t.details = details(0.29)
    t.created = '2026-01-16 09:00:00'
    expect(ticketFacts(t)).toMatchObject({ ms: new Date(2026, 0, 16, 9).getTime(), creditCents: 29 })
  })
})

describe('ticket facts along walks of the held tickets', () => {
  const made = (id: number, paid: number, created = '2026-01-15 10:00:00') => Object.assign(new PosTicket(), { id, created, details: details(paid) })
  const walk = (tickets: Iterable<PosTicket>) => {
    const seen: [number, number][] = []
    eachTicketFacts(tickets, (f, t) => {
      expect(f.ticket).toBe(t)
      seen.push([t.id, f.creditCents / 100])
    })
    return seen
  }

  it('reads a record pushed in place of another, one changed in place, and records added or removed', () => {
    const store = new Map([1, 2, 3, 4].map((id) => [id, made(id, id)] as const))
    expect(walk(store.values())).toEqual([[1, 1], [2, 2], [3, 3], [4, 4]])
    store.set(2, made(2, 20))
    expect(walk(store.values())).toEqual([[1, 1], [2, 20], [3, 3], [4, 4]])
    store.get(3)!.details = details(30)
    expect(walk(store.values())).toEqual([[1, 1], [2, 20], [3, 30], [4, 4]])
    store.delete(1)
    store.set(5, made(5, 5))
    expect(walk(store.values())).toEqual([[2, 20], [3, 30], [4, 4], [5, 5]])
    // Another collection, then the first again: each walk reads its own.
    expect(walk([made(9, 9), store.get(4)!])).toEqual([[9, 9], [4, 4]])
    expect(walk(store.values())).toEqual([[2, 20], [3, 30], [4, 4], [5, 5]])
  })

  it('left beside a list, hold only while the list and its tickets are unchanged', () => {
    const list = [made(1, 1), made(2, 2), made(3, 3)]
    keepFactsOfList(list, list.map(ticketFacts))
    list[0] = made(1, 10)
    list[1].details = details(20)
    const at = factsOfList(list)
    expect([0, 1, 2].map((i) => [at(i).ticket.id, at(i).creditCents / 100])).toEqual([[1, 10], [2, 20], [3, 3]])
  })
})
