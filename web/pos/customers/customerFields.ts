// Small conversions between the customers page's controls and its records:
// numbers typed into number fields and the page's money texts.
import { kshTightMoney } from '../../foundation/format/money'

/** What a number field gave, as a number: 0 when empty or not a number. */
export function numberEntered(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : Number.NaN
  return Number.isFinite(n) ? n : 0
}

/** "Ksh1,234.50"; a negative amount carries its sign in front ("-Ksh891.00"). */
export const ksh = (x: number): string => (x < 0 ? `-${kshTightMoney(-x)}` : kshTightMoney(x))
