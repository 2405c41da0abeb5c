// Number and money texts in the Kenyan English format. The currency label
// ("KES ", "KSh ") is written by the callers, never here.

const plainNumber = new Intl.NumberFormat('en-KE', { useGrouping: false, minimumFractionDigits: 0, maximumFractionDigits: 2 })
const money = new Intl.NumberFormat('en-KE', { useGrouping: true, minimumFractionDigits: 2, maximumFractionDigits: 2 })

const isNumber = (x: unknown): x is number => typeof x === 'number' && Number.isFinite(x)

/** 1234.5 → "1234.5", 0.333 → "0.33"; anything that is not a finite number → "0". */
export function formatNumber(x: number | null | undefined): string {
  return isNumber(x) ? plainNumber.format(x) : '0'
}

/** 1234.5 → "1,234.50"; anything that is not a finite number → "0.00". */
export function formatMoney(x: number | null | undefined): string {
  return isNumber(x) ? money.format(x) : '0.00'
}

/** As `formatNumber`, but "" for anything below 0.0001 (negatives included) or not a finite number. */
export function formatNumberOrBlank(x: number | null | undefined): string {
  return isNumber(x) && x >= 0.0001 ? plainNumber.format(x) : ''
}

/** The number typed into an input: 0 when empty or not a finite number. */
export function parseInputNumber(input: { value: string } | null | undefined): number {
  const text = input?.value ?? ''
  if (text.trim() === '') return 0
  const n = Number(text)
  return Number.isFinite(n) ? n : 0
}
