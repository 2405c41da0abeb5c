import { describe, expect, it } from 'vitest'
import { PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import { ticketFacts } from './ticketFacts'

const details = (paid: number) => {
  const d = new TicketDetails()
  d.items.set(1, Object.assign(new TicketItem(), { id: 1, quantity: 1, unit: 100, total: 100 }))
  d.payments.set(1, paid)
  return d.toBytes()
}

describe('ticket facts', () => {
  it('are worked out again when a ticket is changed in place, never read stale', () => {
    const t = Object.assign(new PosTicket(), { id: 1, created: '2026-01-15 10:00:00', details: details(40) })
    expect(ticketFacts(t)).toMatchObject({ ms: new Date(2026, 0, 15, 10).getTime(), creditCents: 4000 })
    expect(ticketFacts(t)).toBe(ticketFacts(t))
    t.details = details(100)
    t.created = '2026-01-16 09:00:00'
    expect(ticketFacts(t)).toMatchObject({ ms: new Date(2026, 0, 16, 9).getTime(), creditCents: 10000 })
  })
})
