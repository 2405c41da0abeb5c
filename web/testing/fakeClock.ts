/** A clock whose timers run only when a test advances it. */
export class FakeClock {
  time = 1_767_225_600_000 // 2026-01-01 in Nairobi, give or take
  private timers = new Map<number, { at: number; ms: number; fn: () => void }>()
  private nextId = 1

  now = (): number => this.time

  setTimeout = (fn: () => void, ms: number): number => {
    const id = this.nextId++
    this.timers.set(id, { at: this.time + ms, ms, fn })
    return id
  }

  clearTimeout = (id: unknown): void => {
    this.timers.delete(id as number)
  }

  /** Pending timers, earliest first, with the delay each was set for. */
  pending(): { ms: number; dueIn: number }[] {
    return [...this.timers.values()].sort((a, b) => a.at - b.at).map((t) => ({ ms: t.ms, dueIn: t.at - this.time }))
  }

  /** Moves time forward, running every timer that falls due, in order. */
  advance(ms: number): void {
    const end = this.time + ms
    for (;;) {
      let next: [number, { at: number; fn: () => void }] | undefined
      for (const e of this.timers) if (e[1].at <= end && (!next || e[1].at < next[1].at)) next = e
      if (!next) break
      this.timers.delete(next[0])
      this.time = next[1].at
      next[1].fn()
    }
    this.time = end
  }
}
