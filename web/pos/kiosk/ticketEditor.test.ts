import { describe, expect, it } from 'vitest'
import { CustomerHold, PosProduct, PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import {
  ENTER_QUANTITY,
  RETURN_TOO_MUCH,
  UNREADABLE_ITEMS,
  addPayment,
  addProductToCopy,
  addToItem,
  amountDue,
  applyCash,
  drawerEntryOf,
  minusFromItem,
  newTally,
  openWorkingCopy,
  removeItemAdjustment,
  setItemPrice,
  setItemUnit,
} from './ticketEditor'
import { keepLines, keepRefusal, keepRows, REGISTERED_CUSTOMER_FIRST, SELECT_TICKET_FIRST } from './ticketHolds'

const product = (id: number, quantity: number, fields: Partial<PosProduct> = {}) => Object.assign(new PosProduct(), { id, name: `P${id}`, quantity, sell: 100, baseunit: 'pcs', ...fields })

/** A sold ticket of 5 pcs of product 4 at 100, paid 300. */
function soldTicket(items: Partial<TicketItem>[] = [{ id: 4, quantity: 5, unit: 100, total: 500 }], fields: Partial<PosTicket> = {}) {
  const d = new TicketDetails()
  for (const i of items) d.items.set(i.id!, Object.assign(new TicketItem(), i))
  d.payments.set(1, 300)
  return Object.assign(new PosTicket(), { id: 21, cid: 7, total: 500, created: '2026-01-15 10:00:00', details: d.toBytes(), ...fields })
}

const pending = (copy: ReturnType<typeof openWorkingCopy>['copy'], id = 4) => copy.items.get(id)!.adjustments.map((a) => `${a.type}${a.quantity}${a._pending ? '*' : ''}`)

describe('the working copy', () => {
  it('copies the ticket with each item based and shown, leaving the synced ticket alone', () => {
    const t = soldTicket([{ id: 4, quantity: 7, unit: 100, total: 700, adjustments: [{ type: '+', quantity: 2, at: '2026-01-15T08:00:00Z', by: 2 }] }])
    const { copy, unreadable } = openWorkingCopy(t)
    expect(unreadable).toBe(false)
    expect(copy.items.get(4)).toMatchObject({ quantity: 7, baseQuantity: 5, displayQuantity: 7 })
    expect(copy.payments).toEqual(new Map([[1, 300]]))
    addToItem(copy, 4, 1, product(4, 10), 2)
    expect(openWorkingCopy(t).copy.items.get(4)!.adjustments).toHaveLength(1)
  })

  it('marks a ticket whose details cannot be read', () => {
    const { copy, unreadable } = openWorkingCopy(Object.assign(new PosTicket(), { id: 3, details: new Uint8Array([1, 2, 3]) }))
    expect(unreadable).toBe(true)
    expect(copy.items.size).toBe(0)
    expect(UNREADABLE_ITEMS).toBe("This ticket's items could not be read; it cannot be changed here.")
  })
})

describe('adding and returning goods on an item of 5 pcs with 1 in stock', () => {
  it('counts pending returns and pending additions against the stock', () => {
    const { copy } = openWorkingCopy(soldTicket())
    const stock = product(4, 1)
    expect(addToItem(copy, 4, 2, stock, 2)).toBe('Only 1 pcs available in stock.')
    expect(minusFromItem(copy, 4, 3, stock, 2)).toBeNull()
    expect(addToItem(copy, 4, 2, stock, 2)).toBeNull()
    expect(addToItem(copy, 4, '2', stock, 2)).toBeNull()
    expect(addToItem(copy, 4, 2, stock, 2)).toBe('Only 0 pcs available in stock.')
    expect(pending(copy)).toEqual(['-3*', '+2*', '+2*'])
    expect(copy.items.get(4)).toMatchObject({ quantity: 6, baseQuantity: 5, total: 600 })
    expect(copy.total).toBe(600)
  })

  it.each<[string, unknown, string | null, number]>([
    ['zero', 0, ENTER_QUANTITY, 5],
    ['a negative', -1, ENTER_QUANTITY, 5],
    ['text', 'x', ENTER_QUANTITY, 5],
    ['more than on the ticket', 6, RETURN_TOO_MUCH, 5],
    ['all of it: the item stays at 0', 5, null, 0],
  ])('"− Minus" of %s', (_name, typed, refusal, quantity) => {
    const { copy } = openWorkingCopy(soldTicket())
    expect(minusFromItem(copy, 4, typed, product(4, 1), 2)).toBe(refusal)
    expect(copy.items.get(4)!.quantity).toBe(quantity)
    expect(copy.items.has(4)).toBe(true)
  })

  it('takes back a pending entry with "×" and never a saved one', () => {
    const t = soldTicket([{ id: 4, quantity: 4, unit: 100, total: 400, baseQuantity: 5, adjustments: [{ type: '-', quantity: 1, at: '2026-01-15T08:00:00Z', by: 2 }] }])
    const { copy } = openWorkingCopy(t)
    addToItem(copy, 4, 2, product(4, 5), 2)
    expect(copy.total).toBe(600)
    expect(removeItemAdjustment(copy, 4, 0)).toBe(false)
    expect(removeItemAdjustment(copy, 4, 1)).toBe(true)
    expect(pending(copy)).toEqual(['-1'])
    expect(copy.items.get(4)!.quantity).toBe(4)
    expect(copy.total).toBe(400)
  })

  it('types quantities in the item\'s unit and keeps them in the base unit', () => {
    const { copy } = openWorkingCopy(soldTicket([{ id: 9, quantity: 2, unit: 200, total: 400, unittype: 'kg' }]))
    const flour = product(9, 10, { baseunit: 'kg', sell: 200 })
    setItemUnit(copy, 9, 'g', flour)
    expect(copy.items.get(9)!.displayQuantity).toBe(2000)
    expect(minusFromItem(copy, 9, 500, flour, 2)).toBeNull()
    expect(copy.items.get(9)).toMatchObject({ quantity: 1.5, displayQuantity: 1500, total: 300 })
  })

  it('recomputes the total from a new price, the discount and the tax', () => {
    const { copy } = openWorkingCopy(soldTicket())
    setItemPrice(copy, 4, '90')
    expect(copy.total).toBe(450)
    setItemPrice(copy, 4, '')
    expect(copy.items.get(4)!.unit).toBe(0)
  })
})

describe('adding a product from the picker', () => {
  it('adds a new item priced from the product, and ignores 0 or more than the stock', () => {
    const { copy } = openWorkingCopy(soldTicket())
    const milk = product(8, 3, { sell: 60 })
    expect(addProductToCopy(copy, milk, 4, 2)).toBe(false)
    expect(addProductToCopy(copy, milk, 0, 2)).toBe(false)
    expect(copy.items.has(8)).toBe(false)
    expect(addProductToCopy(copy, milk, 2, 2)).toBe(true)
    expect(copy.items.get(8)).toMatchObject({ quantity: 2, baseQuantity: 0, orig: 60, unit: 60, total: 120, unittype: 'pcs' })
    // The 2 just added count against the stock of 3.
    expect(addProductToCopy(copy, milk, 2, 2)).toBe(false)
    expect(copy.total).toBe(620)
  })
})

describe('payments on the copy', () => {
  it('takes a non-cash amount and cash with its change, and builds the drawer entry', () => {
    const { copy } = openWorkingCopy(soldTicket())
    expect(amountDue(copy)).toBe(200)
    expect(addPayment(copy, 2, 0)).toBe(false)
    expect(addPayment(copy, 2, 0.29)).toBe(true)
    expect(amountDue(copy)).toBe(199.71)
    const tally = newTally()
    // 19.99 and 0.29 are held just below their cents: 1998.99.. and 28.99..
    applyCash(copy, 1, tally, { received: 19.99, applied: 19.99, change: 0 })
    applyCash(copy, 1, tally, { received: 180.01, applied: 179.72, change: 0.29 })
    expect(copy.payments).toEqual(new Map([[1, 499.71], [2, 0.29]]))
    expect(amountDue(copy)).toBe(0)
    expect(drawerEntryOf(tally)).toEqual({ credit: 20000, debit: 29, note: 'Cash sale; received 200.00; change 0.29' })
    expect(drawerEntryOf(newTally())).toBeNull()
  })
})

describe('keeping goods for the customer', () => {
  const hold = (quantity: number, status: number, ticket = 21) => Object.assign(new CustomerHold(), { ticket, product: 4, quantity, remaining: quantity, status })

  it('is refused without a ticket or a registered customer', () => {
    expect(keepRefusal(null)).toBe(SELECT_TICKET_FIRST)
    expect(keepRefusal({ cid: 1 })).toBe(REGISTERED_CUSTOMER_FIRST)
    expect(keepRefusal({ cid: 7 })).toBeNull()
  })

  it.each<[string, CustomerHold[], number, number]>([
    ['an open and a collected hold both count', [hold(1, 0), hold(1, 1)], 2, 2],
    ['a voided hold does not', [hold(1, 0), hold(2, 2)], 1, 3],
    ['holds of another ticket do not', [hold(3, 0, 99)], 0, 4],
  ])('offers what is not held yet: %s', (_name, holds, held, available) => {
    const { copy } = openWorkingCopy(soldTicket([{ id: 4, quantity: 4, unit: 100, total: 400 }]))
    expect(keepRows(copy, holds)).toEqual([{ productId: 4, quantity: 4, unittype: 'pcs', held, available }])
  })

  it('checks the typed quantities against what is available', () => {
    const rows = [{ productId: 4, quantity: 4, unittype: 'pcs', held: 2, available: 2 }]
    expect(keepLines(rows, new Map())).toEqual({ refusal: 'Enter a quantity to keep.' })
    expect(keepLines(rows, new Map([[4, '2.5']]))).toEqual({ refusal: 'Only 2 can be kept for that product.' })
    expect(keepLines(rows, new Map([[4, '2']]))).toEqual({ lines: [{ id: 4, quantity: 2 }] })
  })
})
