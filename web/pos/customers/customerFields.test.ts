// The customers page's control values: numbers typed, and money texts.
import { describe, expect, it } from 'vitest'
import { ksh, numberEntered } from './customerFields'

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
    [1234.5, 'Ksh1,234.50'],
    [-891, '-Ksh891.00'],
    [0, 'Ksh0.00'],
    [Number.NaN, 'Ksh0.00'],
  ])('writes %s as %s', (x, text) => {
    expect(ksh(x)).toBe(text)
  })
})
