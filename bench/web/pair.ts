// Times a page's work against a plain baseline in the same run, so that the
// ratio holds on any machine; the benches print the ratio against a target.

/** One side of a pair: the work timed, and a check of its result made outside the timing. */
export interface Side<T> {
  run: () => T
  check: (result: T) => void
}

export const median = (x: number[]) => [...x].sort((p, q) => p - q)[Math.floor(x.length / 2)]

/** The medians, in ms, of `rounds` timings of each side. */
export function timePair<A, B>(base: Side<A>, full: Side<B>, rounds: number): [number, number] {
  const baseTimes: number[] = []
  const fullTimes: number[] = []
  const one = <T>(side: Side<T>, times: number[]) => {
    const t0 = performance.now()
    const result = side.run()
    times.push(performance.now() - t0)
    side.check(result)
  }
  for (let r = 0; r < rounds; r++) {
    // Alternate the order so that a busy machine slows both alike.
    if (r % 2 === 0) {
      one(base, baseTimes)
      one(full, fullTimes)
    } else {
      one(full, fullTimes)
      one(base, baseTimes)
    }
  }
  return [median(baseTimes), median(fullTimes)]
}

/** Prints a pair's medians and their ratio under `title`. */
export function printPair(
  title: string,
  base: [label: string, ms: number],
  full: [label: string, ms: number],
  rounds: number,
  target: string,
  digits = 2,
): void {
  const width = Math.max(base[0].length, full[0].length) + 2
  console.log(`${title}:`)
  for (const [label, ms] of [base, full]) console.log(`  ${`${label}:`.padEnd(width)}${ms.toFixed(digits)} ms (median of ${rounds})`)
  console.log(`  ratio: ${(full[1] / base[1]).toFixed(2)}× (target within ${target})`)
}
