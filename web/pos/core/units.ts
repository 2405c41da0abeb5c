// Units of measure. Products are stocked and priced in a base unit and may be
// sold, returned or counted in another unit of the same kind; quantities are
// always stored in the base unit, and another unit only changes how a
// quantity is shown and typed.
import { withoutFloatNoise } from './numbers'

export type UnitDimension = 'mass' | 'volume' | 'length' | 'area' | 'count' | 'package' | 'time' | 'service'

export interface UnitInfo {
  key: string
  label: string
  abbreviation: string
  dimension: UnitDimension
  /**
   * Size of one unit in the base measure of its dimension: kilogram,
   * millilitre (not litre), metre, square metre, piece, second. Package and
   * service units are all 1: the table does not know how many pieces a box
   * holds.
   */
  toBase: number
}

/** The unit every place falls back to when a unit is missing. */
export const DEFAULT_UNIT = 'pcs'

const unit = (key: string, label: string, abbreviation: string, dimension: UnitDimension, toBase: number): [string, UnitInfo] => [
  key,
  Object.freeze({ key, label, abbreviation, dimension, toBase }),
]

/** Every unit by key, in the order unit lists offer them. */
export const UNITS: Readonly<Record<string, UnitInfo>> = Object.freeze(
  Object.fromEntries([
    unit('kg', 'Kilogram', 'kg', 'mass', 1),
    unit('g', 'Gram', 'g', 'mass', 0.001),
    unit('mg', 'Milligram', 'mg', 'mass', 0.000001),
    unit('ton', 'Tonne', 'ton', 'mass', 1000),
    unit('lb', 'Pound', 'lb', 'mass', 0.453592),
    unit('ml', 'Milliliter', 'ml', 'volume', 1),
    unit('l', 'Liter', 'L', 'volume', 1000),
    unit('gal', 'Gallon', 'gal', 'volume', 3785.41),
    unit('m', 'Meter', 'm', 'length', 1),
    unit('cm', 'Centimeter', 'cm', 'length', 0.01),
    unit('mm', 'Millimeter', 'mm', 'length', 0.001),
    unit('km', 'Kilometer', 'km', 'length', 1000),
    unit('in', 'Inch', 'in', 'length', 0.0254),
    unit('ft', 'Foot', 'ft', 'length', 0.3048),
    unit('yd', 'Yard', 'yd', 'length', 0.9144),
    unit('sqm', 'Square Meter', 'm²', 'area', 1),
    unit('sqft', 'Square Foot', 'ft²', 'area', 0.092903),
    unit('acre', 'Acre', 'acre', 'area', 4046.86),
    unit('pcs', 'Pieces', 'pcs', 'count', 1),
    unit('bag', 'Bag', 'bag', 'package', 1),
    unit('box', 'Box', 'box', 'package', 1),
    unit('carton', 'Carton', 'ctn', 'package', 1),
    unit('crate', 'Crate', 'crate', 'package', 1),
    unit('sec', 'Second', 'sec', 'time', 1),
    unit('min', 'Minute', 'min', 'time', 60),
    unit('hour', 'Hour', 'hr', 'time', 3600),
    unit('day', 'Day', 'day', 'time', 86400),
    unit('trip', 'Trip', 'trip', 'service', 1),
    unit('service', 'Service', 'svc', 'service', 1),
  ]),
)

const ALL_UNITS: readonly UnitInfo[] = Object.freeze(Object.values(UNITS))

/** The unit under key; never a property inherited by every object ("constructor", "toString"). */
function unitOf(key: string): UnitInfo | undefined {
  return typeof key === 'string' && Object.hasOwn(UNITS, key) ? UNITS[key] : undefined
}

/** The units of one dimension, in table order. */
export function unitsOfDimension(dimension: UnitDimension | string): UnitInfo[] {
  return ALL_UNITS.filter((u) => u.dimension === dimension)
}

/** The dimension of a unit, or undefined for a key the table does not have. */
export function unitDimension(key: string): UnitDimension | undefined {
  return unitOf(key)?.dimension
}

/**
 * quantity × toBase(from) ÷ toBase(to). The quantity comes back unchanged
 * when either key is unknown, the units are of different dimensions, or they
 * have the same size (box and carton). The result is freed of the binary
 * rounding tail, so 100 g reads as 100000 mg, not 100000.00000000001.
 */
export function convertUnits(quantity: number, from: string, to: string): number {
  const a = unitOf(from)
  const b = unitOf(to)
  if (!a || !b || a.dimension !== b.dimension || a.toBase === b.toBase) return quantity
  return withoutFloatNoise((quantity * a.toBase) / b.toBase)
}

/**
 * The same computation as `convertUnits`. Pages call `convertUnits` with
 * (typed quantity, shown unit, base unit) and this with (base quantity, base
 * unit, shown unit); the two names keep the direction readable at the call.
 */
export function convertUnitsBack(quantity: number, from: string, to: string): number {
  return convertUnits(quantity, from, to)
}

/**
 * The units a product may be sold, returned or counted in: those of its base
 * unit's dimension, or every unit when it has no base unit or one the table
 * does not know.
 */
export function unitsForBaseUnit(baseUnit: string | null | undefined): UnitInfo[] {
  const dimension = baseUnit ? unitDimension(baseUnit) : undefined
  return dimension ? unitsOfDimension(dimension) : [...ALL_UNITS]
}
