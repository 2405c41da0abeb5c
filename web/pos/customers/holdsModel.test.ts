import { describe, expect, it } from 'vitest'
import { CustomerHold, HoldMovement, PosCustomer, PosProduct } from '../core/records/index'
import { filteredHolds, holdBadge, holdMovements, holdSummary, movementLabel, movementQuantity, releaseRefusal, type HoldStatusFilter } from './holdsModel'

const hold = (id: number, fields: Partial<CustomerHold>) => Object.assign(new CustomerHold(), { id, cid: 7, product: 4, quantity: 2, remaining: 2, ticket: 100 + id, created: `2026-01-1${id} 10:00:00`, ...fields })
const look = {
  customers: new Map([
    [7, Object.assign(new PosCustomer(), { name: 'Wanjiru Kamau', phone: '0711 222 333' })],
    [8, Object.assign(new PosCustomer(), { name: 'Baraka Otieno', phone: '0722 444 555' })],
  ]),
  products: new Map([[4, Object.assign(new PosProduct(), { name: 'Sugar 2kg' })], [5, Object.assign(new PosProduct(), { name: 'Maize Flour' })]]),
}
const holds = [
  hold(1, { status: 1, remaining: 0 }),
  hold(2, { cid: 8, product: 5, remaining: 1.5, note: 'behind the counter' }),
  hold(3, { status: 2, remaining: 0 }),
  hold(4, {}),
]

describe('the holds listed', () => {
  it.each<[string, HoldStatusFilter, string, number[]]>([
    ['open holds, newest first', 'open', '', [4, 2]],
    ['collected', 'closed', '', [1]],
    ['all records, the voided one too', 'all', '', [4, 3, 2, 1]],
    ['by customer name', 'all', '  baraka ', [2]],
    ['by phone', 'all', '0711', [4, 3, 1]],
    ['by product', 'open', 'flour', [2]],
    ['by ticket number', 'all', '103', [3]],
    ['by note', 'all', 'COUNTER', [2]],
  ])('%s', (_name, filter, search, ids) => {
    expect(filteredHolds(holds, filter, search, look).map((h) => h.id)).toEqual(ids)
  })

  it('sums the open holds and shows a voided one as collected', () => {
    expect(holdSummary(holds)).toEqual({ openLots: 2, quantityHeld: 3.5, customers: 2, oldest: 'Jan 12, 10:00 AM' })
    expect(holdSummary([]).oldest).toBe('—')
    expect(holds.map(holdBadge)).toEqual(['Collected', 'Open', 'Collected', 'Open'])
  })
})

describe('releasing held goods', () => {
  it.each<[string, number, unknown, string | null]>([
    ['all that remains', 2.5, '2.5', null],
    ['part of it', 2.5, 1, null],
    ['more than remains', 2.5, '2.6', 'Too much: Only 2.5 remains on this hold.'],
    ['nothing', 2.5, '0', 'Quantity required: Enter the quantity being collected.'],
    ['an empty field', 2.5, '', 'Quantity required: Enter the quantity being collected.'],
  ])('%s', (_name, remaining, typed, refusal) => {
    const r = releaseRefusal({ remaining }, typed)
    expect(r && `${r.title}: ${r.message}`).toBe(refusal)
  })
})

describe('a hold\'s history', () => {
  it('lists its movements oldest first with their labels and signed quantities', () => {
    const m = (id: number, hold: number, action: string, quantity: number, created: string) => Object.assign(new HoldMovement(), { id, hold, action, quantity, created })
    const list = holdMovements([m(3, 1, 'release', -1, '2026-01-15 12:00:00'), m(1, 1, 'open', 2, '2026-01-15 09:00:00'), m(2, 9, 'open', 1, '2026-01-15 10:00:00'), m(4, 1, 'void', -1, '2026-01-15 13:00:00'), m(5, 1, '', 0, '2026-01-15 14:00:00')], 1)
    expect(list.map((x) => [movementLabel(x), movementQuantity(x.quantity)])).toEqual([
      ['Kept for customer', '+2'],
      ['Collected by customer', '-1'],
      ['Hold voided', '-1'],
      ['Movement', '0'],
    ])
  })
})
