// The product form's reading of typed prices and units per package, what it
// shows for the figures held, and its number fields as typed: a refusal holds
// Save back, and a field shows after a change what a save stores.
import { describe, expect, it } from 'vitest'
import { posFixture } from '../../testing/pos/posFixture'
import { PosProduct } from '../core/records/index'
import { packageText, priceText, readNotNegative } from './productForm'
import { createProductFormFields, shownNumber, type NumberField } from './productFormFields'

describe('typed prices and units per package', () => {
  it.each([
    ['12.50', 12.5],
    [' 7 ', 7],
    ['0', 0],
    ['', 0],
    ['-5', null],
    ['-0.01', null],
    ['abc', null],
    ['Infinity', null],
    ['1e400', null],
  ])('%j reads as %j', (text, read) => {
    expect(readNotNegative(text)).toBe(read)
  })
})

describe('the figures shown', () => {
  it.each([
    [6, '6'],
    [0.5, '0.5'],
    [0, '1'],
    [-3, '-3'],
  ])('units per package held as %j show as %j', (held, shown) => {
    expect(packageText(held)).toBe(shown)
  })

  it.each([
    [70, '70'],
    [0, ''],
    [-5, '-5'],
  ])('a price held as %j shows as %j', (held, shown) => {
    expect(priceText(held)).toBe(shown)
  })
})

/** The form's fields over product 1 (sell 65, 6 units per package), unlocked, staging as the form does. */
function form() {
  const f = posFixture()
  f.push({ k: 'products', p: { '1': { id: 1, did: 1, name: 'Milk', category: 0, enabled: true, sku: '', sell: 65, unitsperpackage: 6 } } })
  f.store.inventory.isLocked = false
  const synced = f.store.products.get(1)!
  const shown = () => f.store.inventory.tempProducts.get(1) ?? synced
  const fields = createProductFormFields(f.store, shown, (field, value) => void f.store.PRODUCTS_COPY_TO_TEMP(synced, field, value))
  const typeIn = (field: NumberField, text: string) => {
    fields.type(field, text)
    fields.commit(field)
  }
  return { f, fields, shown, typeIn }
}

describe('the form\'s number fields', () => {
  it('holds Save back while a refused field shows its reason, and stages nothing from it', () => {
    const { f, fields, shown, typeIn } = form()
    typeIn('sell', '70')
    expect(fields.canSave.value).toBe(true)
    typeIn('unitsperpackage', '-3')
    expect([fields.errors.unitsperpackage, fields.text('unitsperpackage')]).toEqual(['Units per package must be a number of 0 or more.', '-3'])
    expect(fields.canSave.value).toBe(false)
    expect([shown().sell, shown().unitsperpackage]).toEqual([70, 6])
    typeIn('buy', 'abc')
    typeIn('unitsperpackage', '12')
    // One refusal left still holds Save back.
    expect([fields.errors.unitsperpackage, fields.canSave.value]).toEqual(['', false])
    typeIn('buy', '40')
    expect(fields.canSave.value).toBe(true)
    expect([shown().sell, shown().buy, shown().unitsperpackage]).toEqual([70, 40, 12])
    f.store.inventory.isLocked = true
    expect(fields.canSave.value).toBe(false)
  })

  it('shows the typing until the change is done, and forgets it for another product', () => {
    const { fields } = form()
    fields.type('sell', '-1')
    expect([fields.text('sell'), fields.errors.sell, fields.canSave.value]).toEqual(['-1', '', false])
    fields.commit('sell')
    expect(fields.errors.sell).not.toBe('')
    fields.reset()
    expect([fields.text('sell'), fields.errors.sell]).toEqual(['65', ''])
  })

  it.each([
    { field: 'unitsperpackage', typed: '0', stored: 0, shown: '1' },
    { field: 'unitsperpackage', typed: '', stored: 0, shown: '1' },
    { field: 'unitsperpackage', typed: '1', stored: 1, shown: '1' },
    { field: 'unitsperpackage', typed: '024', stored: 24, shown: '24' },
    { field: 'sell', typed: '0', stored: 0, shown: '' },
    { field: 'sell', typed: '70.50', stored: 70.5, shown: '70.5' },
  ] as { field: NumberField; typed: string; stored: number; shown: string }[])('$field typed as $typed stores $stored and shows $shown, as the saved record reopens', ({ field, typed, stored, shown: text }) => {
    const { fields, shown, typeIn } = form()
    typeIn('sell', '70')
    typeIn(field, typed)
    expect(shown()[field]).toBe(stored)
    expect(fields.text(field)).toBe(text)
    const saved = new PosProduct().decode(shown().encode())
    expect(shownNumber(field, saved)).toBe(text)
  })
})
