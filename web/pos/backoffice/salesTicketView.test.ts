// A ticket of the sales page: its badge and due with the deposit share
// counted, the deposit as a payment line (never for the walk-in customer),
// items changed after the sale with their base, chips and audit lines, an
// edited price, and a customer the store does not hold.
import { describe, expect, it } from 'vitest'
import { PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import { decodeTicketDetails } from '../core/ticketBuilding'
import { methodLabel } from './salesModel'
import { ticketCard, ticketTime, type TicketCardContext } from './salesTicketView'

function ticket(id: number, cid: number, total: number, payments: [number, number][], items: Partial<TicketItem>[] = []): PosTicket {
  const d = new TicketDetails()
  for (const [m, a] of payments) d.payments.set(m, a)
  for (const i of items) d.items.set(i.id ?? 0, Object.assign(new TicketItem(), i))
  return Object.assign(new PosTicket(), { id, cid, uid: 8, total, created: '2026-01-15 21:05:00', details: d.toBytes() })
}

const ctx = (allocation: [number, number][] = []): TicketCardContext => ({
  decode: decodeTicketDetails,
  allocation: new Map(allocation),
  customerName: (cid) => (cid === 12 ? 'Juma Otieno' : undefined),
  userName: (uid) => `User ${uid}`,
  productName: (id) => (id === 17 ? 'Fresh Milk 500ml' : `Product #${id}`),
  methodName: (key) => methodLabel(key, new Map([[3, { name: 'M-Pesa' }]])),
})

describe('sales ticket card', () => {
  it.each([
    { name: 'paid by payments', t: ticket(5, 12, 500, [[0, 500]]), alloc: [], badge: 'PAID', due: '', balance: '', lines: ['Cash 500'] },
    { name: 'covered by the deposit share', t: ticket(5, 12, 500, [[3, 100]]), alloc: [[5, 400]], badge: 'PAID', due: '', balance: '', lines: ['M-Pesa 100', 'Deposit 400'] },
    { name: 'partly covered', t: ticket(9, 12, 400, []), alloc: [[9, 300]], badge: 'PARTIAL', due: '100', balance: '100', lines: ['Deposit 300'] },
    { name: 'walk-in, never a deposit line', t: ticket(7, 1, 1200, []), alloc: [[7, 50]], badge: 'PENDING', due: '1,200', balance: '1,200', lines: [] },
    { name: 'unpaid', t: ticket(8, 40, 1500.5, []), alloc: [], badge: 'PENDING', due: '1,500.5', balance: '1,500.5', lines: [] },
  ] as const)('$name', ({ t, alloc, badge, due, balance, lines }) => {
    const card = ticketCard(t, ctx(alloc as unknown as [number, number][]))
    expect([card.badge, card.due, card.balanceDue]).toEqual([badge, due, balance])
    expect(card.payments.map((p) => `${p.label} ${p.amount}`)).toEqual(lines)
  })

  it('names the customer or "Walk-in", the table or "N/A", and the time in en-US hours and minutes', () => {
    const card = ticketCard(Object.assign(ticket(5, 40, 10, []), { address: '' }), ctx())
    expect([card.customer, card.table, card.time]).toEqual(['Walk-in', 'N/A', '09:05 PM'])
    expect(ticketCard(Object.assign(ticket(5, 12, 10, []), { address: 'Table 4' }), ctx())).toMatchObject({ customer: 'Juma Otieno', table: 'Table 4' })
    expect(ticketTime('not a time')).toBe('not a time')
  })

  it('shows an item changed after the sale with its base, chips and audit lines, and an edited price', () => {
    const t = ticket(5, 12, 520, [], [
      {
        id: 17, quantity: 4, baseQuantity: 3, orig: 140, unit: 130, total: 520,
        adjustments: [
          { type: '+', quantity: 2, at: '2026-01-15T18:30:00.000Z', by: 8 },
          { type: '-', quantity: 1, at: '', by: 8 },
        ],
      },
      { id: 99, quantity: 1.5, orig: 0, unit: 10, total: 15 },
    ])
    const [milk, other] = ticketCard(t, ctx()).items
    expect(milk).toMatchObject({ name: 'Fresh Milk 500ml', quantity: '4', base: 'Base 3', chips: ['+2', '-1'], price: 'Price 140 → 130', total: '520' })
    expect(milk.audit).toEqual([
      { text: 'Added 2', time: 'Jan 15, 09:30 PM' },
      { text: 'Returned 1', time: 'pending' },
    ])
    expect(other).toMatchObject({ name: 'Product #99', quantity: '1.5', base: '', chips: [], audit: [], price: '' })
  })
})
