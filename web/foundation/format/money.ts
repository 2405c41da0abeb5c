// Money in cents and its texts. Amounts travel and are kept as numbers of
// shillings with up to two decimals; sums and comparisons are made in whole
// cents, so 0.1 + 0.2 adds up to 0.30 exactly.
//
// Three rounding rules are in use, each under its own name, and a caller
// keeps the one its figures were made with:
// - `toCents` / `roundToCents`: the nearest cent, halves towards +∞
//   (Math.round): 0.125 → 13 cents, −0.125 → −12 cents;
// - `toCentsHalfAwayFromZero`: halves away from zero: −0.125 → −13 cents;
// - `roundToCentsPlusEpsilon`: two decimals after adding Number.EPSILON, so
//   a typed 1.005 (stored just below 1.005) gives 1.01, not 1.00 (and
//   −0.005 gives −0, which the cash tender keeps);
// and `wholeCents` rounds an amount that is already in cents to a whole one.
// A value that is not a finite number counts as 0 under every rule.
import { formatMoney } from './number'

/** The number itself when it is a finite number, else 0. */
export const finiteOr0 = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? x : 0)

/** Shillings to whole cents, halves towards +∞: 19.99 → 1999, 1.005 → 100, 2.675 → 268, −0.125 → −12. */
export const toCents = (x: unknown): number => Math.round(finiteOr0(x) * 100) + 0

/** As `toCents`, but NaN for anything that is not a finite number: for the service's checks, which refuse such an amount rather than read it as 0. */
export const toCentsOrNaN = (x: unknown): number => (typeof x === 'number' && Number.isFinite(x) ? Math.round(x * 100) + 0 : NaN)

/** Shillings to whole cents, halves away from zero: −0.125 → −13 (and 0.125 → 13). */
export const toCentsHalfAwayFromZero = (x: unknown): number => {
  const n = finiteOr0(x)
  return Math.sign(n) * Math.round(Math.abs(n) * 100) + 0
}

/** Cents back to shillings. */
export const fromCents = (cents: number): number => cents / 100

/** The sum of amounts in shillings, added in whole cents (`toCents`) and given back in shillings. */
export const sumAmounts = (amounts: Iterable<unknown>): number => fromCents(sumCents(amounts))

/** A stock quantity to thousandths (halves towards +∞), so repeated adds and takes of 0.1 kg stay 0.3 and not 0.30000000000000004. */
export const roundQuantity = (x: number): number => Math.round(x * 1000) / 1000

/** Shillings rounded to two decimals by `toCents`'s rule: 2.675 → 2.68, 1.005 → 1, 0.1 + 0.2 → 0.3. */
export const roundToCents = (x: unknown): number => toCents(x) / 100

/** Shillings rounded to two decimals after adding Number.EPSILON: 1.005 → 1.01 (where `roundToCents` gives 1), −0.005 → −0. */
export const roundToCentsPlusEpsilon = (x: unknown): number => Math.round(100 * (finiteOr0(x) + Number.EPSILON)) / 100

/** An amount already in cents, to a whole number of cents (halves towards +∞): for the service's long fields. */
export const wholeCents = (cents: unknown): number => Math.round(finiteOr0(cents)) + 0

/** The sum of amounts in shillings, in whole cents, each amount rounded by `rule` (by default `toCents`) first. */
export function sumCents(amounts: Iterable<unknown>, rule: (x: unknown) => number = toCents): number {
  let cents = 0
  for (const a of amounts) cents += rule(a)
  return cents
}

// Amount texts. The Kenyan English forms (en-KE) are the same on every
// machine; the locale forms follow the platform's language settings, for the
// pages that show amounts the way the user's system writes numbers.

const wholeKe = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 0 })
const upToCentsKe = new Intl.NumberFormat('en-KE', { maximumFractionDigits: 2 })

/** en-KE, grouped, no decimals, halves away from zero: 1500.5 → "1,501", −1500.5 → "-1,501"; not a finite number → "0". */
export const formatWholeMoney = (x: unknown): string => wholeKe.format(finiteOr0(x))

/** en-KE, grouped, decimals only when there are any (at most two): 120000 → "120,000", 1234.5 → "1,234.5". */
export const formatMoneyUpToCents = (x: unknown): string => upToCentsKe.format(finiteOr0(x))


/** The platform locale's number form (grouped, up to three decimals), as `Number.prototype.toLocaleString()` writes it. */
export const localeNumber = (x: number): string => x.toLocaleString()

/** The platform locale's form with exactly two decimals: 1500.5 → "1,500.50" in English. */
export const localeMoney = (x: number): string => x.toLocaleString(undefined, { minimumFractionDigits: 2, maximumFractionDigits: 2 })

/** The platform locale's form with at most two decimals; not a finite number → "0". */
export const localeMoneyUpToCents = (x: unknown): string => finiteOr0(x).toLocaleString(undefined, { maximumFractionDigits: 2 })

/** The platform locale's form of the nearest whole number (halves towards +∞). */
export const localeWhole = (x: number): string => Math.round(x).toLocaleString()

const kesCurrencyKe = new Intl.NumberFormat('en-KE', { style: 'currency', currency: 'KES', maximumFractionDigits: 0, minimumFractionDigits: 0 })

/** The en-KE currency form of KES with no decimals, halves away from zero: 1234.5 → "Ksh 1,235", −1234.5 → "-Ksh 1,235". */
export const kesCurrencyWhole = (x: number): string => kesCurrencyKe.format(x)

// Currency labels. Each label the pages write has one function; the digits
// are `formatMoney`'s (exactly two decimals) unless the caller names another
// form of this module or of ./number (`formatWholeMoney`, `localeNumber` …).

/** An amount text under a currency label: with one argument `formatMoney`'s digits, with two the given form's. */
export interface LabelledMoney {
  (x: number | null | undefined): string
  <T>(x: T, digits: (x: T) => string): string
}

const labelled = (label: string): LabelledMoney =>
  ((x: unknown, digits: (x: unknown) => string = formatMoney as (x: unknown) => string) => `${label}${digits(x)}`) as LabelledMoney

/** "KES " and the digits: "KES 1,234.50"; `kesMoney(x, formatWholeMoney)` → "KES 1,235". */
export const kesMoney = labelled('KES ')

/** "KSh " and the digits: "KSh 1,234.50". */
export const kshMoney = labelled('KSh ')

/** "Ksh " (the en-KE currency symbol, title case) and the digits: "Ksh 1,234.50". */
export const kshTitleMoney = labelled('Ksh ')

/** "Ksh" with no space before the digits, as customer balances and payment messages write it: "Ksh1,234.50". */
export const kshTightMoney = labelled('Ksh')

/** Two decimals, ungrouped, as `Number.prototype.toFixed(2)` writes them (not a finite number → "0.00"): for the texts that were always written so. */
export const fixedCents = (x: unknown): string => finiteOr0(x).toFixed(2)

/** "KES " and `formatWholeMoney`: "KES 1,250,000", 1500.5 → "KES 1,501". */
export const kesWholeMoney = (x: unknown): string => kesMoney(x, formatWholeMoney)

/** "Ksh " and `formatWholeMoney`: "Ksh 1,501". */
export const kshTitleWholeMoney = (x: unknown): string => kshTitleMoney(x, formatWholeMoney)

/** "Ksh " and `formatMoneyUpToCents`: "Ksh 1,234.5", "Ksh 120,000". */
export const kshTitleMoneyUpToCents = (x: unknown): string => kshTitleMoney(x, formatMoneyUpToCents)

/** "Ksh" and `formatWholeMoney`, no space: "Ksh1,235". */
export const kshTightWholeMoney = (x: unknown): string => kshTightMoney(x, formatWholeMoney)

/** `kshMoney`, or "-" for an amount under half a cent either way: for the statement's debit and credit columns. */
export const kshMoneyOrDash = (x: number): string => (Math.abs(x) < 0.005 ? '-' : kshMoney(x))
