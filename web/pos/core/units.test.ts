import { describe, expect, it } from 'vitest'
import { UNITS, convertUnits, convertUnitsBack, unitDimension, unitsForBaseUnit, unitsOfDimension } from './units'

const keys = (units: { key: string }[]) => units.map((u) => u.key)

describe('units of measure', () => {
  it('lists 29 units in eight dimensions, in table order', () => {
    expect(Object.keys(UNITS)).toEqual([
      'kg', 'g', 'mg', 'ton', 'lb', 'ml', 'l', 'gal', 'm', 'cm', 'mm', 'km', 'in', 'ft', 'yd',
      'sqm', 'sqft', 'acre', 'pcs', 'bag', 'box', 'carton', 'crate', 'sec', 'min', 'hour', 'day', 'trip', 'service',
    ])
    expect(new Set(Object.values(UNITS).map((u) => u.dimension)).size).toBe(8)
    expect(UNITS.l).toEqual({ key: 'l', label: 'Liter', abbreviation: 'L', dimension: 'volume', toBase: 1000 })
    expect(keys(unitsOfDimension('package'))).toEqual(['bag', 'box', 'carton', 'crate'])
    expect([unitDimension('sqft'), unitDimension('dozen'), unitDimension('constructor'), unitDimension('')]).toEqual(['area', undefined, undefined, undefined])
  })

  it.each([
    [1.5, 'l', 'ml', 1500],
    [250, 'ml', 'l', 0.25],
    [500, 'g', 'kg', 0.5],
    [2, 'lb', 'kg', 0.907184],
    [2, 'hour', 'min', 120],
    [3, 'box', 'carton', 3],
    // different dimensions, or a key the table does not have: unchanged
    [3, 'box', 'pcs', 3],
    [5, 'dozen', 'pcs', 5],
    [5, 'pcs', 'dozen', 5],
    [5, 'toString', 'kg', 5],
    // no binary rounding tail
    [100, 'g', 'mg', 100000],
    [1, 'gal', 'l', 3.78541],
    [3, 'lb', 'kg', 1.360776],
  ])('%s %s → %s %s', (quantity, from, to, expected) => {
    expect(convertUnits(quantity, from, to)).toBe(expected)
    expect(convertUnitsBack(quantity, from, to)).toBe(expected)
  })

  it('takes a shown quantity to the base unit and back unchanged', () => {
    for (const [q, shown, base] of [
      [1, 'lb', 'kg'],
      [0.75, 'l', 'ml'],
      [12, 'in', 'm'],
      [2.5, 'acre', 'sqm'],
    ] as const) {
      expect(convertUnitsBack(convertUnits(q, shown, base), base, shown)).toBe(q)
    }
  })

  it('offers the units of the base unit’s dimension, or every unit without a known one', () => {
    expect(keys(unitsForBaseUnit('kg'))).toEqual(['kg', 'g', 'mg', 'ton', 'lb'])
    expect(keys(unitsForBaseUnit('ml'))).toEqual(['ml', 'l', 'gal'])
    for (const base of ['', 'dozen', null, undefined]) expect(unitsForBaseUnit(base)).toHaveLength(29)
  })
})
