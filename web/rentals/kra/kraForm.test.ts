// The KRA form under a fixed clock: the years offered, the warning naming
// the first missing choice, the request's numbers, the payable, the file
// check and the page's own list of returns.
import { describe, expect, it } from 'vitest'
import { addFiling, fileSizeText, filingDate, filingsFor, isXlsxName, kraPayable, kraRequest, kraWarning, kraYears } from './kraForm'
import { kesWholeMoney as formatKes } from '../../foundation/format/money'

describe('the form', () => {
  it('offers January 2026 the years 2026 down to 2016', () => {
    expect(kraYears(new Date(2026, 0, 1, 0, 0, 1))).toEqual([2026, 2025, 2024, 2023, 2022, 2021, 2020, 2019, 2018, 2017, 2016])
  })

  it.each([
    [{ building: 'all', year: '', month: '' }, 'Please select a building'],
    [{ building: 'all', year: '2026', month: '03' }, 'Please select a building'],
    [{ building: 'Block A', year: '', month: '03' }, 'Please select a year'],
    [{ building: 'Block A', year: '2026', month: '' }, 'Please select a month'],
    [{ building: 'Block A', year: '2026', month: '03' }, null],
  ])('%j warns %j', (form, warning) => {
    expect(kraWarning(form)).toBe(warning)
  })

  it('sends the month and year as numbers and the id of the building of that name, 0 when none has it', () => {
    const buildings = [{ id: 1, name: 'Block A' }, { id: 7, name: 'Block B' }]
    expect(kraRequest({ building: 'Block B', year: '2026', month: '03' }, buildings)).toEqual({ month: 3, year: 2026, bid: 7 })
    expect(kraRequest({ building: 'Gone', year: '2025', month: '12' }, buildings)).toEqual({ month: 12, year: 2025, bid: 0 })
  })
})

describe('the payable', () => {
  it.each([
    [50_000, 5_000, 'KES 5,000'],
    [12_345.67, 1_234.57, 'KES 1,235'],
    // Collected amounts not exact in binary: 36,480.45 is 3648044.9999999995 cents, 19.99 is 1998.9999999999998.
    [36_480.45, 3_648.05, 'KES 3,648'],
    [19.99, 2, 'KES 2'],
    [0.1 + 0.2, 0.03, 'KES 0'],
    [1.005, 0.1, 'KES 0'],
    [2.675, 0.27, 'KES 0'],
    [0.05, 0.01, 'KES 0'],
    [0, 0, 'KES 0'],
    [-100, 0, 'KES 0'],
    [Number.NaN, 0, 'KES 0'],
  ])('of %d is %d, read %j', (collected, paid, text) => {
    expect(kraPayable(collected)).toBe(paid)
    expect(formatKes(kraPayable(collected))).toBe(text)
  })

  it('reads a collected 1,250,000 as "KES 1,250,000"', () => {
    expect(formatKes(1_250_000)).toBe('KES 1,250,000')
  })
})

describe('edited workbooks and the page\'s returns', () => {
  it.each([
    ['Rent Jan.xlsx', true],
    ['RENT.XLSX', true],
    ['rent.xls', false],
    ['rent.xlsx.pdf', false],
  ])('%s is a workbook: %s', (name, ok) => {
    expect(isXlsxName(name)).toBe(ok)
  })

  it('shows a size in KB with two decimals', () => {
    expect(fileSizeText(1536)).toBe('1.50 KB')
  })

  it('puts a return on top as not sent, numbered from the count, and lists a building\'s alone', () => {
    const at = new Date(2026, 0, 15, 14, 5)
    const one = addFiling([], 'Block A', 50_000, at)
    const two = addFiling(one, 'Block B', 20_000, at)
    expect(two.map((f) => [f.id, f.building, f.paid, f.status])).toEqual([[2, 'Block B', 2000, 'Not sent'], [1, 'Block A', 5000, 'Not sent']])
    expect(filingsFor(two, 'Block A').map((f) => f.id)).toEqual([1])
    expect(filingsFor(two, 'all').map((f) => f.id)).toEqual([2, 1])
    expect(filingDate(at)).toBe('Jan 15, 2026, 2:05 PM')
  })
})
