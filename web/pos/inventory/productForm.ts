// The product form's choices and texts: the units offered, the danger zone
// by the product's state, and reading typed prices.
import { formatNumberOrBlank, parseInputNumber } from '../../foundation/format/number'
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

/** A price as the field shows it (blank for 0). */
export const priceText = (x: number): string => formatNumberOrBlank(x)

/** A typed price: empty or not a number gives 0. */
export const readPrice = (text: string): number => parseInputNumber({ value: text })

/** Units per package as shown: 1 when absent. */
export const packageText = (x: number): string => (Number.isFinite(x) && x > 0 ? formatNumberOrBlank(x) : '1')
