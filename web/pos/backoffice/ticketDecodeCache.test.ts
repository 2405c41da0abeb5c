// Ticket details are decoded once per details object: renders that read the
// same ticket again reuse it; a ticket pushed with new details is decoded
// again. What the details sum to holds for details that cannot keep it.
import { describe, expect, it } from 'vitest'
import { PosTicket, TicketDetails } from '../core/records/index'
import { createTicketDecodeCache } from './ticketDecodeCache'
import { ticket, DAY, countingDecode } from '../testing/salesFixture'
import { salesFigures, ticketSets } from './salesModel'

describe('ticket decode cache', () => {
  it('decodes the same details object once across calls, and a new object again', () => {
    let calls = 0
    const decode = createTicketDecodeCache((t: Pick<PosTicket, 'id' | 'details'>) => {
      calls++
      return TicketDetails.fromBytes(t.details)
    })
    const t = ticket(1, { total: 100, pay: { 0: 40 } })
    const first = decode(t)
    expect(decode(t)).toBe(first)
    // Sync replaces the record: a new object with the same bytes object is still the same details.
    expect(decode(Object.assign(new PosTicket(), { ...t }))).toBe(first)
    expect(calls).toBe(1)

    const pushed = ticket(1, { total: 100, pay: { 0: 100 } })
    expect(decode(pushed).payments.get(0)).toBe(100)
    expect(calls).toBe(2)
    expect(decode(ticket(2, { total: 5 }))).not.toBe(first)
    expect([calls, decode.size]).toEqual([3, 2])

    decode.prune([2])
    decode(pushed)
    expect([calls, decode.size]).toEqual([4, 2])
  })

  it('a render of sets, allocation and figures decodes each ticket once, and the next render none', () => {
    const tickets = Array.from({ length: 30 }, (_, i) => ticket(i + 1, { cid: 20 + (i % 3), total: 100, pay: i % 2 ? { 0: 50 } : {}, created: `${DAY} 10:00:00` }))
    const { decode, calls } = countingDecode()
    const render = () => {
      const s = ticketSets({ tickets, customers: [], deposits: [], session: 7, day: DAY, cashier: 0, status: 'partial', decode })
      return salesFigures(s.L, s.allocation, decode)
    }
    expect(render().tickets).toBe(15)
    expect(calls()).toBe(30)
    render()
    expect(calls()).toBe(30)
  })
})

describe('sums of decoded details', () => {
  it('are the same from a frozen details object, which is summed afresh', () => {
    const t = ticket(1, { total: 100, pay: { 0: 40.1, 4: 20.2 } })
    const frozen = Object.freeze(TicketDetails.fromBytes(t.details))
    const f = salesFigures([t, t], new Map(), () => frozen)
    expect([f.paidByPayments, [...f.methods]]).toEqual([120.6, [[0, 80.2], [4, 40.4]]])
  })
})
