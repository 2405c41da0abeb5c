// The product form's reading of typed prices and units per package, and what
// it shows for the figures held.
import { describe, expect, it } from 'vitest'
import { packageText, priceText, readNotNegative } from './productForm'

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
