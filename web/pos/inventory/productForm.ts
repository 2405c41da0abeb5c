// The product form's choices and texts: the units offered, the danger zone
// by the product's state, and reading typed prices.
import { formatNumber, formatNumberOrBlank } from '../../foundation/format/number'
import { DEFAULT_UNIT, UNITS } from '../core/units'
import type { PosProduct } from '../core/records/index'

/** Every unit of measure as "<label> (<abbreviation>)". */
export const UNIT_OPTIONS: readonly { value: string; label: string }[] = Object.values(UNITS).map((u) => ({ value: u.key, label: `${u.label} (${u.abbreviation})` }))

/** The base unit shown: "pcs" when the product has none. */
export const shownUnit = (p: PosProduct): string => p.baseunit || DEFAULT_UNIT

export type DangerKind = 'delete' | 'disable' | 'enable'

export const DANGER: Readonly<Record<DangerKind, { title: string; text: string; button: string }>> = {
  delete: { title: 'Delete Product', text: 'Permanently remove this new product', button: 'Delete' },
  disable: { title: 'Disable Product', text: 'Disabling will hide this product from sales', button: 'Disable' },
  enable: { title: 'Enable Product', text: 'Re-enable this product for sales', button: 'Enable' },
}

/** A product staged and never saved is deleted; any other is disabled or enabled. */
export function dangerKind(product: PosProduct, synced: boolean): DangerKind {
  if (!synced) return 'delete'
  return product.enabled ? 'disable' : 'enable'
}

export const PRICE_ERROR = 'Prices must be numbers of 0 or more.'
export const PACKAGE_ERROR = 'Units per package must be a number of 0 or more.'

/** A price as the field shows it: blank for 0, and a held negative one as it is, never hidden. */
export const priceText = (x: number): string => (x < 0 ? formatNumber(x) : formatNumberOrBlank(x))

/**
 * A typed price or count: empty gives 0; a finite number of 0 or more is
 * taken; anything else (negative, not a number) gives null and is not staged.
 */
export function readNotNegative(text: string): number | null {
  if (text.trim() === '') return 0
  const n = Number(text)
  return Number.isFinite(n) && n >= 0 ? n : null
}

/** Units per package as shown: 1 when absent (0), any other held value as it is. */
export const packageText = (x: number): string => (x === 0 || !Number.isFinite(x) ? '1' : formatNumber(x))
