import { describe, expect, it } from 'vitest'
import { UtilityCustomer } from './records'
import {
  balanceClass,
  filterCustomers,
  matchesFilter,
  pageOf,
  pickerMatches,
  pickerStatusText,
  summarizeCustomers,
  type BalanceClass,
} from './customerFilters'

const customer = (fields: Partial<UtilityCustomer>) => Object.assign(new UtilityCustomer(), fields)

describe('balance classes and filters', () => {
  // balance, opening debt, enabled → class, then membership of active, expired, paid, withDebt
  const cases: [number, number, boolean, BalanceClass, boolean, boolean, boolean, boolean][] = [
    [-0.0005, 0, true, 'settled', true, false, true, false],
    [-0.002, 0, true, 'owes', true, false, false, true],
    [0, 5, false, 'settled', false, true, false, true],
    [0.0009, 0.001, true, 'settled', true, false, true, false],
    [0.002, 0, false, 'credit', false, true, false, false],
    [250, 0.002, true, 'credit', true, false, false, true],
    [-1200, 0, false, 'owes', false, true, false, true],
  ]
  it.each(cases)('balance %f, opening debt %f, enabled %s', (balance, debt, enabled, cls, active, expired, paid, withDebt) => {
    const c = customer({ balance, debt, enabled })
    expect(balanceClass(balance)).toBe(cls)
    expect(['all', 'active', 'expired', 'paid', 'withDebt'].map((f) => matchesFilter(c, f))).toEqual([true, active, expired, paid, withDebt])
  })

  it('searches name and account ignoring case and surrounding spaces, inside the filter', () => {
    const list = [
      customer({ id: 1, name: 'Grace Wambui', account: 'MS-0042', enabled: true, balance: -10 }),
      customer({ id: 2, name: 'Samuel Kiprop', account: 'MS-0043', enabled: false }),
      customer({ id: 3, name: 'Ann Mwangi', account: 'ms-0142', enabled: true }),
    ]
    expect(filterCustomers(list, 'all', '  ms-004 ').map((c) => c.id)).toEqual([1, 2])
    expect(filterCustomers(list, 'active', 'MS-0').map((c) => c.id)).toEqual([1, 3])
    expect(filterCustomers(list, 'withDebt', 'grace').map((c) => c.id)).toEqual([1])
    expect(filterCustomers(list, 'all', 'Plot').map((c) => c.id)).toEqual([])
  })

  it('sums what owing customers owe and credit balances, apart from the settled ones', () => {
    const s = summarizeCustomers([
      customer({ enabled: true, balance: -1200.5 }),
      customer({ enabled: false, balance: 300 }),
      customer({ enabled: true, balance: -0.0004 }),
      customer({ enabled: true, balance: -99.5 }),
    ])
    expect(s).toEqual({ active: 3, disabled: 1, totalDebt: 1300, totalCredit: 300 })
  })

  it('pages twenty at a time and keeps a page past the end on the last page', () => {
    const list = Array.from({ length: 45 }, (_, i) => i)
    expect(pageOf(list, 3, 20)).toMatchObject({ page: 3, pageCount: 3, from: 41, to: 45, total: 45 })
    expect(pageOf(list, 9, 20)).toMatchObject({ page: 3, from: 41 })
    expect(pageOf([], 1, 20)).toMatchObject({ page: 1, pageCount: 1, from: 0, to: 0, items: [] })
  })
})

describe('customer picker', () => {
  const list = [
    customer({ id: 1, name: 'Abdi Hassan', account: 'MS-0001', address: 'Acacia Estate', phone: '+254711000001', enabled: true }),
    customer({ id: 2, name: 'Grace ABC', account: 'MS-0002', phone: '+254711000002', enabled: false }),
    customer({ id: 3, name: 'Jane Mwende', account: 'MS-0003', address: 'Kabati, off Namanga Road', phone: '+254722333444', enabled: true }),
    customer({ id: 4, name: 'Peter Ouma', account: 'ABC-4', phone: '+254722333445', enabled: true }),
    ...Array.from({ length: 6 }, (_, i) => customer({ id: 10 + i, name: `Cabdi ${i}`, account: `MS-01${i}`, enabled: true })),
  ]
  const ids = (text: string, exclude: number | null = null) => pickerMatches(list, text, exclude).map((c) => c.id)
  it.each([
    ['ab', null, []],
    ['abc', null, [4]],
    ['acacia', null, [1]],
    ['namanga', null, [3]],
    ['+254722', null, [3, 4]],
    ['722 333', null, []],
    ['+254722', 3, [4]],
    ['bdi', null, [1, 10, 11, 12, 13]],
  ] as [string, number | null, number[]][])('"%s" without %s finds %j', (text, exclude, found) => {
    expect(ids(text, exclude)).toEqual(found)
  })

  it.each([
    ['ab', 0, 'Type at least 3 characters to search'],
    ['abc', 0, 'No customers found'],
    ['abc', 1, 'Showing 1 result'],
    ['abc', 5, 'Showing 5 results'],
  ] as [string, number, string][])('"%s" with %d found says "%s"', (text, n, said) => {
    expect(pickerStatusText(text, n)).toBe(said)
  })
})
