// Ticket details are decoded once per details object: renders that read the
// same ticket again reuse it; a ticket pushed with new details is decoded
// again. What the details sum to holds for details that cannot keep it.
import { describe, expect, it } from 'vitest'
import { PosTicket, TicketDetails } from '../core/records/index'
import { createTicketDecodeCache } from './ticketDecodeCache'
import { ticket, DAY, countingDecode } from '../../testing/pos/salesFixture'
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

describe('ticket decode cache along repeated walks', () => {
  const counting = () => {
    const decoded: number[] = []
    const decode = createTicketDecodeCache((t: Pick<PosTicket, 'id' | 'details'>) => {
      decoded.push(t.id)
      return TicketDetails.fromBytes(t.details)
    })
    return { decode, decoded }
  }
  const paidOf = (decode: (t: PosTicket) => TicketDetails, list: PosTicket[]) => list.map((t) => decode(t).payments.get(0))

  it('gives each ticket its own details walking forwards, backwards and skipping, decoding each once', () => {
    const { decode, decoded } = counting()
    const tickets = Array.from({ length: 6 }, (_, i) => ticket(i + 1, { total: 100, pay: { 0: i + 1 } }))
    const forwards = [1, 2, 3, 4, 5, 6]
    for (const order of [forwards, [6, 5, 4, 3, 2, 1], forwards, [1, 3, 4, 6], [6, 5, 4, 3, 2, 1], [2, 2, 5, 1]]) {
      expect(paidOf(decode, order.map((id) => tickets[id - 1]))).toEqual(order)
    }
    expect(decoded).toEqual(forwards)
  })

  it('decodes a ticket replaced between walks again, and never serves a pruned one from a walk', () => {
    const { decode, decoded } = counting()
    const tickets = [1, 2, 3].map((id) => ticket(id, { total: 100, pay: { 0: id } }))
    paidOf(decode, tickets)
    paidOf(decode, tickets)
    // Sync pushes ticket 2 with new details: the walk passes its old place.
    tickets[1] = ticket(2, { total: 100, pay: { 0: 20 } })
    expect(paidOf(decode, tickets)).toEqual([1, 20, 3])
    expect(paidOf(decode, [...tickets].reverse())).toEqual([3, 20, 1])
    expect(decoded).toEqual([1, 2, 3, 2])

    decode.prune([1, 3])
    expect(paidOf(decode, tickets)).toEqual([1, 20, 3])
    expect(decoded).toEqual([1, 2, 3, 2, 2])
    decode.clear()
    expect(paidOf(decode, tickets)).toEqual([1, 20, 3])
    expect(decoded).toEqual([1, 2, 3, 2, 2, 1, 2, 3])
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
