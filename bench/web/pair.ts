// Times a page's work against a plain baseline in the same run, so that the
// ratio holds on any machine; the benches print the ratio against a target.
import { spawnSync } from 'node:child_process'
import { fileURLToPath } from 'node:url'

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

const ONE_PROCESS = 'TILLRO_BENCH_ONE_PROCESS'

/**
 * Runs measure in `processes` fresh processes of the benchmark at scriptUrl
 * (its import.meta.url) and gives their results in run order; in one of
 * those processes, prints its own result for the parent and gives null.
 * Where the engine settles how to collect a benchmark's garbage early in a
 * process (which objects to allocate straight in the old generation, how
 * large to grow the young one), a whole process can run at another speed
 * throughout; one process alone would report that as the result.
 */
export async function inFreshProcesses<R>(scriptUrl: string, measure: () => R | Promise<R>, processes = 5): Promise<R[] | null> {
  if (process.env[ONE_PROCESS]) {
    console.log(JSON.stringify(await measure()))
    return null
  }
  const runs: R[] = []
  for (let i = 0; i < processes; i++) {
    const child = spawnSync(process.execPath, [...process.execArgv, fileURLToPath(scriptUrl)], {
      env: { ...process.env, [ONE_PROCESS]: '1' },
      encoding: 'utf8',
    })
    if (child.status !== 0) throw new Error(`a measuring process failed: ${child.stderr}`)
    runs.push(JSON.parse(child.stdout.trim().split('\n').pop()!) as R)
  }
  return runs
}

/** The run whose ratio is the median of the runs', and every run's ratio in run order. */
export function medianRun<R>(runs: R[], ratio: (run: R) => number): { mid: R; ratios: number[] } {
  const ratios = runs.map(ratio)
  const m = median(ratios)
  return { mid: runs[ratios.indexOf(m)], ratios }
}

/** A list of ratios as the benches print them: "1.48× 1.52× 1.95×". */
export const ratioList = (ratios: number[]) => ratios.map((r) => `${r.toFixed(2)}×`).join(' ')
