// Quantities are decimal figures typed at the till, but sums and unit
// factors in binary doubles leave a tail in the last digits (100 g in mg
// gives 100000.00000000001, 0.3 − 0.1 gives 0.19999999999999998). A double
// carries 15 significant decimal digits faithfully, so rounding to 15 drops
// that tail without touching any figure a person typed.

/** x without the binary rounding tail; non-finite values unchanged. */
export function withoutFloatNoise(x: number): number {
  return Number.isFinite(x) ? Number(x.toPrecision(15)) || 0 : x
}
