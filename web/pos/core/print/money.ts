// The money and number forms of printed documents. The currency label
// ("KES ") is written by the templates.
export { formatMoney, formatNumber } from '../../../foundation/format/index'

const local = new Intl.NumberFormat('en-KE', { useGrouping: true, minimumFractionDigits: 2, maximumFractionDigits: 2 })
const whole = new Intl.NumberFormat('en-KE', { useGrouping: true, minimumFractionDigits: 0, maximumFractionDigits: 0 })

const finite = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0)

/** The local money form: thousands grouped, exactly two decimals (1500.5 → "1,500.50"). */
export function formatLocalMoney(x: number | null | undefined): string {
  return local.format(finite(x))
}

/** Grouped with no decimals, halves away from zero (1500.5 → "1,501"). */
export function formatWholeMoney(x: number | null | undefined): string {
  return whole.format(finite(x))
}

/** Two amounts compared in cents. */
export const toCents = (x: number | null | undefined): number => Math.round(finite(x) * 100)
