// The customers page's control values: numbers typed, and date-time inputs
// read and written as the service's local date-time texts.
import { describe, expect, it } from 'vitest'
import { fromInputDateTime, ksh, numberEntered, toInputDateTime } from './customerFields'

describe('customer page fields', () => {
  it.each([
    [12.5, 12.5],
    ['', 0],
    ['  ', 0],
    ['-3.25', -3.25],
    ['abc', 0],
    [Number.NaN, 0],
    [undefined, 0],
  ])('reads %j typed into a number field as %s', (typed, n) => {
    expect(numberEntered(typed)).toBe(n)
  })

  it.each([
    ['2026-01-05 08:30:00', '2026-01-05T08:30', '2026-01-05 08:30:00'],
    ['', '', ''],
    ['not a date', '', ''],
  ])('shows %j in a date-time input as %j and reads it back as %j', (service, shown, back) => {
    expect(toInputDateTime(service)).toBe(shown)
    expect(fromInputDateTime(shown)).toBe(back)
  })

  it('keeps the seconds a browser sends', () => {
    expect(fromInputDateTime('2026-01-05T08:30:15')).toBe('2026-01-05 08:30:15')
  })

  it.each([
    [1234.5, 'Ksh1,234.50'],
    [-891, '-Ksh891.00'],
    [0, 'Ksh0.00'],
    [Number.NaN, 'Ksh0.00'],
  ])('writes %s as %s', (x, text) => {
    expect(ksh(x)).toBe(text)
  })
})
