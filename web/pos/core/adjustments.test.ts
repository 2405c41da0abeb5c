import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SFSObject } from '../../foundation/sfs/index'
import { TicketItem, type TicketAdjustment } from './records/index'
import {
  addAdjustment,
  adjustmentTotals,
  baseQuantityOf,
  formatAdjustmentTime,
  isPriceEdited,
  itemAdjustments,
  recomputeItem,
  removePendingAdjustment,
  type AdjustableItem,
} from './adjustments'

const NOW = '2026-01-05T06:30:00.000Z'

const sold = (quantity: number, unit: number, extra: Partial<TicketItem> = {}) =>
  Object.assign(new TicketItem(), { id: 12, quantity, unit, total: quantity * unit }, extra)

/** What every function must leave behind. */
function expectConsistent(item: AdjustableItem) {
  const { added, minus } = adjustmentTotals(item)
  expect(item.quantity).toBeCloseTo(Math.max(0, item.baseQuantity! + added - minus), 9)
  expect(item.total).toBeCloseTo(item.quantity * (item.unit ?? 0), 9)
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(new Date(NOW))
})
afterEach(() => {
  vi.useRealTimers()
})

describe('ticket adjustments', () => {
  it('adds goods and takes returns off an item sold as 5', () => {
    const item = sold(5, 100)
    expect(baseQuantityOf(item)).toBe(5)

    const plus = addAdjustment(item, '+', 2, 3)
    expect(plus).toEqual({ type: '+', quantity: 2, at: NOW, by: 3, _pending: true })
    expect([item.quantity, item.baseQuantity, item.total]).toEqual([7, 5, 700])
    expectConsistent(item)

    addAdjustment(item, '-', '3', 3)
    expect([item.quantity, item.baseQuantity, item.total]).toEqual([4, 5, 400])
    expect(adjustmentTotals(item)).toEqual({ added: 2, minus: 3 })
    expectConsistent(item)
  })

  it('never takes a quantity below 0', () => {
    const item = sold(1, 50)
    addAdjustment(item, '-', 3)
    expect([item.quantity, item.total, item.baseQuantity]).toEqual([0, 0, 1])
    expectConsistent(item)
  })

  it.each([0, -2, 'abc', '', Number.NaN, Number.POSITIVE_INFINITY])('changes nothing for an adjustment of %s', (quantity) => {
    const item = sold(5, 100)
    const before = structuredClone({ ...item })
    expect(addAdjustment(item, '+', quantity)).toBeUndefined()
    expect({ ...item }).toEqual(before)
  })

  it('refuses a type other than "+" and "-"', () => {
    const item = sold(5, 100)
    expect(addAdjustment(item, 'x' as '+', 1)).toBeUndefined()
    expect(item.adjustments).toEqual([])
  })

  it('takes back a pending adjustment and recomputes, but keeps a saved one', () => {
    // Read from the service: one saved "+" 2, then a pending "-" 1 made here.
    const wire = sold(7, 10, { adjustments: [{ type: '+', quantity: 2, at: '2026-01-04T10:00:00.000Z', by: 4 }] }).encode()
    const item = new TicketItem().decode(SFSObject.newFromBinaryData(wire.toBinary()))
    expect(baseQuantityOf(item)).toBe(5)
    addAdjustment(item, '-', 1, 3)
    expect(item.quantity).toBe(6)

    expect(removePendingAdjustment(item, 0)).toBe(false)
    expect(removePendingAdjustment(item, 5)).toBe(false)
    expect(removePendingAdjustment(item, -1)).toBe(false)
    expect(itemAdjustments(item)).toHaveLength(2)

    expect(removePendingAdjustment(item, 1)).toBe(true)
    expect([item.quantity, item.baseQuantity, item.total, itemAdjustments(item).length]).toEqual([7, 5, 70, 1])
    expectConsistent(item)
  })

  it('derives the base quantity when the item never recorded one', () => {
    const item = sold(7, 10, { adjustments: [{ type: '+', quantity: 2 }, { type: '-', quantity: 'x' as unknown as number }] })
    expect(baseQuantityOf(item)).toBe(5)
    expect(baseQuantityOf(null)).toBe(0)
    expect(baseQuantityOf(sold(1, 10, { adjustments: [{ type: '+', quantity: 4 }] }))).toBe(0)
    recomputeItem(item)
    expect([item.baseQuantity, item.quantity, item.total]).toEqual([5, 7, 70])
  })

  it('reads a member that is not a list as no adjustments and gives the item a list on the first one', () => {
    const odd = { quantity: 3, unit: 2, total: 6, adjustments: 'none' as unknown as TicketAdjustment[] }
    expect(itemAdjustments(odd)).toEqual([])
    expect(adjustmentTotals(odd)).toEqual({ added: 0, minus: 0 })
    addAdjustment(odd, '+', 1)
    expect([odd.quantity, odd.total, odd.adjustments.length]).toEqual([4, 8, 1])
  })

  it('counts a missing price as 0 and keeps decimal quantities exact', () => {
    const item: AdjustableItem = { quantity: 0.3 }
    addAdjustment(item, '-', 0.1)
    expect([item.quantity, item.total]).toEqual([0.2, 0])
    const priced = sold(0.2, 3)
    addAdjustment(priced, '+', 0.1)
    expect([priced.quantity, priced.total]).toEqual([0.3, 0.9])
  })

  it('tells an edited price from the price the item was added with', () => {
    expect(isPriceEdited(sold(1, 90, { orig: 100 }))).toBe(true)
    expect(isPriceEdited(sold(1, 100.000001, { orig: 100 }))).toBe(false)
    expect(isPriceEdited(sold(1, 90, { orig: 0 }))).toBe(false)
    expect(isPriceEdited(null)).toBe(false)
  })

  it('shows an adjustment’s time in local time, "pending" when it has none', () => {
    expect(formatAdjustmentTime(NOW)).toBe('Jan 5, 09:30 AM')
    expect(formatAdjustmentTime('')).toBe('pending')
    expect(formatAdjustmentTime(undefined)).toBe('pending')
    expect(formatAdjustmentTime('yesterday')).toBe('yesterday')
  })
})
