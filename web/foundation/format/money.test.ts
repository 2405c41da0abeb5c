// Money in cents and its texts: the rounding rules side by side, on values
// that tell them apart, so that a caller that relied on one keeps its figures.
import { describe, expect, it } from 'vitest'
import {
  formatMoneyUpToCents,
  formatWholeMoney,
  fixedCents,
  fromCents,
  kesCurrencyWhole,
  kesMoney,
  kesWholeMoney,
  kshMoney,
  kshMoneyOrDash,
  kshTightMoney,
  kshTightWholeMoney,
  kshTitleMoney,
  kshTitleMoneyUpToCents,
  kshTitleWholeMoney,
  localeMoney,
  localeMoneyUpToCents,
  localeNumber,
  localeWhole,
  roundQuantity,
  roundToCents,
  roundToCentsPlusEpsilon,
  sumAmounts,
  sumCents,
  toCents,
  toCentsHalfAwayFromZero,
  toCentsOrNaN,
  wholeCents,
} from './money'

describe('rounding to cents', () => {
  // x | toCents | toCentsHalfAwayFromZero | roundToCents | roundToCentsPlusEpsilon
  it.each([
    [19.99, 1999, 1999, 19.99, 19.99],
    [0.29, 29, 29, 0.29, 0.29],
    // 1.005 is held just below 1.005: only the epsilon rule lifts it to the half
    [1.005, 100, 100, 1, 1.01],
    [2.675, 268, 268, 2.68, 2.68],
    [0.1 + 0.2, 30, 30, 0.3, 0.3],
    // exact half cents: the rules part on the sign
    [0.125, 13, 13, 0.13, 0.13],
    [-0.125, -12, -13, -0.12, -0.12],
    [-2.675, -267, -268, -2.67, -2.67],
    [-19.99, -1999, -1999, -19.99, -19.99],
    [1000.005, 100001, 100001, 1000.01, 1000.01],
    [0, 0, 0, 0, 0],
  ])('%d → %d | %d | %d | %d', (x, cents, away, rounded, nudged) => {
    expect([toCents(x), toCentsHalfAwayFromZero(x), roundToCents(x), roundToCentsPlusEpsilon(x)]).toEqual([cents, away, rounded, nudged])
  })

  it('gives +0, never −0, except the epsilon rule, which keeps the sign the cash tender has always shown', () => {
    expect([toCents(-0.001), toCentsHalfAwayFromZero(-0.001), roundToCents(-0.001), wholeCents(-0.4)].map((x) => Object.is(x, 0))).toEqual([true, true, true, true])
    expect(Object.is(roundToCentsPlusEpsilon(-0.005), -0)).toBe(true)
  })

  it.each([NaN, Infinity, -Infinity, null, undefined, '12', {}])('reads %s as 0, except toCentsOrNaN', (x) => {
    expect([toCents(x), toCentsHalfAwayFromZero(x), roundToCents(x), roundToCentsPlusEpsilon(x), wholeCents(x)]).toEqual([0, 0, 0, 0, 0])
    expect(toCentsOrNaN(x)).toBeNaN()
  })

  it('toCentsOrNaN follows toCents for every finite number', () => {
    for (const x of [19.99, 0.29, 1.005, 2.675, 0.1 + 0.2, -0.125, 0.125, -0.001]) expect(Object.is(toCentsOrNaN(x), toCents(x))).toBe(true)
  })

  it.each([
    [1999.5, 2000],
    [-1999.5, -1999],
    [12.4, 12],
    [100, 100],
  ])('wholeCents(%d) = %d (an amount already in cents)', (c, whole) => {
    expect(wholeCents(c)).toBe(whole)
  })

  it('adds in whole cents, each amount rounded by the chosen rule', () => {
    expect(fromCents(sumCents([0.1, 0.2, 0.3]))).toBe(0.6)
    expect(0.1 + 0.2 + 0.3).not.toBe(0.6)
    expect(sumCents([19.99, NaN, 0.01])).toBe(2000)
    expect(sumCents([-0.125, -0.125])).toBe(-24)
    expect(sumCents([-0.125, -0.125], toCentsHalfAwayFromZero)).toBe(-26)
    expect(sumCents([])).toBe(0)
    expect(fromCents(1999)).toBe(19.99)
  })

  it('sums amounts in shillings through whole cents', () => {
    expect(sumAmounts([0.1, 0.2, 0.3])).toBe(0.6)
    expect(sumAmounts([19.99, NaN, 0.01, undefined])).toBe(20)
    expect(sumAmounts([-0.125, -0.125])).toBe(-0.24)
    expect(sumAmounts([])).toBe(0)
  })
})

describe('quantities', () => {
  // x | roundQuantity
  it.each([
    [0.1 + 0.2, 0.3],
    [1.0005, 1.001],
    [2.4994, 2.499],
    [-0.0005, -0],
    [-1.2345, -1.234],
    [12, 12],
  ])('%d to thousandths is %d', (x, q) => {
    expect(roundQuantity(x)).toBe(q)
  })

  it('keeps repeated takes of 0.1 from an amount exact', () => {
    let left = 1
    for (let i = 0; i < 7; i += 1) left = roundQuantity(left - 0.1)
    expect(left).toBe(0.3)
  })
})

describe('amount texts', () => {
  // The currency form puts a no-break space after the symbol.
  const NBSP = '\u00a0'
  // x | formatWholeMoney | formatMoneyUpToCents | kesMoney | kshMoney | kesCurrencyWhole
  it.each([
    [1500.5, '1,501', '1,500.5', 'KES 1,500.50', 'KSh 1,500.50', `Ksh${NBSP}1,501`],
    [-1500.5, '-1,501', '-1,500.5', 'KES -1,500.50', 'KSh -1,500.50', `-Ksh${NBSP}1,501`],
    [120000, '120,000', '120,000', 'KES 120,000.00', 'KSh 120,000.00', `Ksh${NBSP}120,000`],
    [0.1 + 0.2, '0', '0.3', 'KES 0.30', 'KSh 0.30', `Ksh${NBSP}0`],
    [2.675, '3', '2.68', 'KES 2.68', 'KSh 2.68', `Ksh${NBSP}3`],
    [1234567.891, '1,234,568', '1,234,567.89', 'KES 1,234,567.89', 'KSh 1,234,567.89', `Ksh${NBSP}1,234,568`],
  ])('%d → %j | %j | %j | %j | %j', (x, whole, upTo, kes, ksh, currency) => {
    expect([formatWholeMoney(x), formatMoneyUpToCents(x), kesMoney(x), kshMoney(x), kesCurrencyWhole(x)]).toEqual([whole, upTo, kes, ksh, currency])
  })

  it('writes what is not a finite number as 0', () => {
    expect([formatWholeMoney(NaN), formatMoneyUpToCents(Infinity), kesMoney(null), kshMoney(undefined), localeMoneyUpToCents(NaN)]).toEqual(['0', '0', 'KES 0.00', 'KSh 0.00', '0'])
  })

  // The tests run in an English locale; the locale forms follow the platform's.
  it.each([
    [1234.5678, '1,234.568', '1,234.57', '1,234.57', '1,235'],
    [1500.5, '1,500.5', '1,500.50', '1,500.5', '1,501'],
    [-1500.5, '-1,500.5', '-1,500.50', '-1,500.5', '-1,500'],
    [7, '7', '7.00', '7', '7'],
  ])('locale forms of %d: %j | %j | %j | %j', (x, number, money, upTo, whole) => {
    expect([localeNumber(x), localeMoney(x), localeMoneyUpToCents(x), localeWhole(x)]).toEqual([number, money, upTo, whole])
  })
})

describe('currency labels', () => {
  // Each label the pages write, with the digit forms they pair it with.
  // x | KES two decimals | KES whole | "Ksh " whole | "Ksh " up to cents | "Ksh " toFixed | KSh two decimals | "Ksh" tight whole | "Ksh" tight two decimals
  it.each([
    [1500.5, 'KES 1,500.50', 'KES 1,501', 'Ksh 1,501', 'Ksh 1,500.5', 'Ksh 1500.50', 'KSh 1,500.50', 'Ksh1,501', 'Ksh1,500.50'],
    [-1500.5, 'KES -1,500.50', 'KES -1,501', 'Ksh -1,501', 'Ksh -1,500.5', 'Ksh -1500.50', 'KSh -1,500.50', 'Ksh-1,501', 'Ksh-1,500.50'],
    [1_250_000, 'KES 1,250,000.00', 'KES 1,250,000', 'Ksh 1,250,000', 'Ksh 1,250,000', 'Ksh 1250000.00', 'KSh 1,250,000.00', 'Ksh1,250,000', 'Ksh1,250,000.00'],
    [0.1 + 0.2, 'KES 0.30', 'KES 0', 'Ksh 0', 'Ksh 0.3', 'Ksh 0.30', 'KSh 0.30', 'Ksh0', 'Ksh0.30'],
    [0, 'KES 0.00', 'KES 0', 'Ksh 0', 'Ksh 0', 'Ksh 0.00', 'KSh 0.00', 'Ksh0', 'Ksh0.00'],
    [NaN, 'KES 0.00', 'KES 0', 'Ksh 0', 'Ksh 0', 'Ksh 0.00', 'KSh 0.00', 'Ksh0', 'Ksh0.00'],
  ])('%d → %j | %j | %j | %j | %j | %j | %j | %j', (x, kes, kesWhole, kshWhole, kshUpTo, kshFixed, kSh, tightWhole, tight) => {
    expect([
      kesMoney(x), kesWholeMoney(x), kshTitleWholeMoney(x), kshTitleMoneyUpToCents(x), kshTitleMoney(x, fixedCents), kshMoney(x), kshTightWholeMoney(x), kshTightMoney(x),
    ]).toEqual([kes, kesWhole, kshWhole, kshUpTo, kshFixed, kSh, tightWhole, tight])
  })

  it('puts the label before any digit form a page names', () => {
    expect([kesMoney(1234.5, localeNumber), kshMoney(1234.5, localeNumber), kshTitleMoney(1234.5, localeNumber), kesMoney(7, String)]).toEqual(['KES 1,234.5', 'KSh 1,234.5', 'Ksh 1,234.5', 'KES 7'])
  })

  it.each([
    [0, '-'],
    [0.004, '-'],
    [-0.004, '-'],
    [0.005, 'KSh 0.01'],
    [-12.5, 'KSh -12.50'],
  ])('a statement column reads %d as %j', (x, text) => {
    expect(kshMoneyOrDash(x)).toBe(text)
  })
})
