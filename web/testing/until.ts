// Waits, in real time, for something another party does: a socket, a
// stand-in, a page. The bound only turns a hang into a failure with a
// message; it sits far above what any machine needs and below the test's
// own time-out, so a loaded 2-core machine never trips it.
export const UNTIL_BOUND_MS = 15_000

export async function until<T>(check: () => T, what = 'a condition', ms = UNTIL_BOUND_MS): Promise<T> {
  const end = Date.now() + ms
  for (;;) {
    const v = check()
    if (v) return v
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`)
    await new Promise((r) => setTimeout(r, 2))
  }
}
