// How the service reads a ticket's details bytes, case by case, with the
// till's own reading of the same bytes beside it; and what an item's
// adjustments add and take off.
import { describe, expect, it } from 'vitest'
import { SFSObject } from '../../../web/foundation/sfs/index'
import { TicketItem, type TicketAdjustment } from '../../../web/pos/core/records/index'
import { decodeTicketDetails } from '../../../web/pos/core/ticketBuilding'
import { readTicketDetails } from './ticketDetails'
import { adjustedBy } from './ticketEdits'

const item = (id: number) => Object.assign(new TicketItem(), { id, quantity: 2, unit: 65, unittype: 'pcs', total: 130 }).encode()

/** Details bytes with these items and payments maps (a map given as a number stands for a wrong type). */
function details(items?: Record<string, SFSObject | number> | number, payments?: Record<string, number | string> | number): Uint8Array {
  const o = new SFSObject()
  const map = (entries: Record<string, unknown>, put: (m: SFSObject, k: string, v: unknown) => void) => {
    const m = new SFSObject()
    for (const [k, v] of Object.entries(entries)) put(m, k, v)
    return m
  }
  if (typeof items === 'number') o.putInt('items', items)
  else if (items) o.putSFSObject('items', map(items, (m, k, v) => (typeof v === 'number' ? m.putInt(k, v) : m.putSFSObject(k, v as SFSObject))))
  if (typeof payments === 'number') o.putInt('payments', payments)
  else if (payments) o.putSFSObject('payments', map(payments, (m, k, v) => (typeof v === 'string' ? m.putUtfString(k, v) : m.putDouble(k, v as number))))
  return o.toBinary()
}

describe('reading a ticket\'s details', () => {
  it.each([
    ['no bytes: an empty ticket', new Uint8Array(0), { items: [], payments: [], failed: false }],
    ['bytes that are not a typed object', Uint8Array.from([9, 9, 9]), { items: [], payments: [], failed: true }],
    ['an item and two payments', details({ '101': item(101) }, { '1': 100, '2': 30 }), { items: [101], payments: [[1, 100], [2, 30]], failed: false }],
    ['no maps at all', details(), { items: [], payments: [], failed: false }],
    ['an item keyed by its id, without one of its own', details({ '7': item(0) }), { items: [7], payments: [], failed: false }],
    ['an item with no id anywhere', details({ x: item(0) }), { items: [], payments: [], failed: true }],
    ['items that are not a map', details(5), { items: [], payments: [], failed: true }],
    ['an item that is not an object', details({ '101': 3 }), { items: [], payments: [], failed: true }],
    ['payments that are not a map', details({ '101': item(101) }, 5), { items: [], payments: [], failed: true }],
    ['a payment keyed by no method', details({ '101': item(101) }, { cash: 100 }), { items: [], payments: [], failed: true }],
    ['a payment that is text', details({ '101': item(101) }, { '1': '100' }), { items: [], payments: [], failed: true }],
    ['a payment that is not finite', details({ '101': item(101) }, { '1': Number.POSITIVE_INFINITY }), { items: [], payments: [], failed: true }],
  ])('%s', (_name, bytes, expected) => {
    const read = readTicketDetails({ details: bytes })
    expect({ items: [...read.items.keys()], payments: [...read.payments], failed: read.failed }).toEqual(expected)
    // the till reads the same bytes the same way
    const till = decodeTicketDetails({ details: bytes })
    expect({ items: [...till.items.keys()], payments: [...till.payments], failed: till.failed }).toEqual(expected)
  })
})

describe('what adjustments add and take off', () => {
  const adj = (type: '+' | '-', quantity: number): TicketAdjustment => ({ type, quantity })
  it.each([
    ['none', [], 0, 0],
    ['one of each', [adj('+', 2), adj('-', 1)], 2, 1],
    ['tenths that add up in binary', [adj('+', 0.1), adj('+', 0.2)], 0.3, 0],
    ['a quantity that is not a number', [adj('+', Number.NaN), adj('-', 0.5)], 0, 0.5],
  ])('%s', (_name, list, added, minus) => {
    expect(adjustedBy(list)).toEqual({ added, minus })
  })
})
