// What the till lists: the desktop's search (names, and codes in scan mode)
// within the category and display limit, the phone's list, tile sizes and
// stock colours, and the customer search.
import { describe, expect, it } from 'vitest'
import { PosCustomer, PosProduct } from '../core/index'
import { listedProducts, phoneProducts, searchCustomers, stockTone, tileName } from './cashierProducts'

const p = (id: number, name: string, sku: string, category = 1) => Object.assign(new PosProduct(), { id, name, sku, category })
const PRODUCTS = [p(1, 'Fresh Milk 500ml', 'DK-0101'), p(2, 'Milk Shake', 'DK-0410', 4), p(3, 'Bread', 'MILK-9', 2), p(4, 'Soda 2L', '400123', 4)]
const ids = (list: PosProduct[]) => list.map((x) => x.id)

describe('the desktop list', () => {
  it.each([
    { name: 'no text: everything, whatever the category', q: { search: '  ', category: 2, scanMode: false, limit: -1 }, want: [1, 2, 3, 4] },
    { name: 'names any case', q: { search: 'MILK', category: -1, scanMode: false, limit: -1 }, want: [1, 2] },
    { name: 'codes only in scan mode', q: { search: 'MILK', category: -1, scanMode: true, limit: -1 }, want: [1, 2, 3] },
    { name: 'codes exactly (case kept)', q: { search: 'milk-9', category: -1, scanMode: true, limit: -1 }, want: [] },
    { name: 'the category with text', q: { search: 'milk', category: 4, scanMode: false, limit: -1 }, want: [2] },
    { name: 'the display limit', q: { search: '', category: -1, scanMode: false, limit: 2 }, want: [1, 2] },
  ])('$name', ({ q, want }) => {
    expect(ids(listedProducts(PRODUCTS, q))).toEqual(want)
  })

  it('the phone filters by category without text and by name only', () => {
    expect(ids(phoneProducts(PRODUCTS, { search: '', category: 4, limit: -1 }))).toEqual([2, 4])
    expect(ids(phoneProducts(PRODUCTS, { search: '400123', category: -1, limit: -1 }))).toEqual([])
  })
})

describe('tiles', () => {
  it.each([
    ['Fresh Milk 500ml', 'Fresh Milk', '500ML'],
    ['Mineral Water 1.5L', 'Mineral Water', '1.5L'],
    ['Water 1.5 L', 'Water', '1.5 L'],
    ['Maize Flour 2kg Pack', 'Maize Flour Pack', '2KG'],
    ['Butter 250g', 'Butter', '250G'],
    ['Eggs Tray 30pcs', 'Eggs Tray 30pcs', ''],
    ['Glass 2Lx', 'Glass 2Lx', ''],
  ])('%s', (name, rest, size) => {
    expect(tileName(name)).toEqual({ name: rest, size })
  })

  it.each([
    [0, 'danger'],
    [-1, 'danger'],
    [0.5, 'caution'],
    [5, 'caution'],
    [5.01, 'neutral'],
  ] as const)('stock %d is %s', (q, tone) => expect(stockTone(q)).toBe(tone))
})

describe('customer search', () => {
  const c = (id: number, name: string, phone: string, deleted = false) => Object.assign(new PosCustomer(), { id, name, phone, deleted })
  const CUSTOMERS = [c(1, 'Walk-in Customer', ''), c(7, 'Mary Atieno', '0799890123'), c(117, 'Mercy Achieng', '0742890123'), c(27, 'Mary Gone', '0700000000', true)]
  it.each([
    ['ma', []],
    ['mary', [7]],
    ['ACHIENG', [117]],
    ['890123', [7, 117]],
    [' 117 ', [117]],
    ['17 ', []],
  ] as const)('%s', (text, want) => {
    expect(searchCustomers(CUSTOMERS, text).map((x) => x.id)).toEqual(want)
  })
})
