// Waits, in real time, for something another party does: a socket, a
// stand-in, a page. The bound only turns a hang into a failure with a
// message; it sits far above what any machine needs and below the test's
// own time-out, so a loaded 2-core machine never trips it.
export const UNTIL_BOUND_MS = 15_000

// Taken when this module loads, before a test installs fake timers: a wait
// for a real party must go on in real time whatever the test's clock does.
const realSetTimeout = globalThis.setTimeout
const realNow = Date.now.bind(Date)

export async function until<T>(check: () => T, what = 'a condition', ms = UNTIL_BOUND_MS): Promise<T> {
  const end = realNow() + ms
  for (;;) {
    const v = check()
    if (v) return v
    if (realNow() > end) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => realSetTimeout(r, 2))
  }
}
