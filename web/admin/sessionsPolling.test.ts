// The sessions page's timers with a paused fake clock.
import { describe, expect, it } from 'vitest'
import { sessionsPolling, SESSIONS_POLL_MS } from './sessionsPolling'
import type { Timers } from './smsView'

function fake() {
  let now = 1000
  const live = new Map<number, { fn: () => void; ms: number; at: number }>()
  let next = 1
  const timers: Timers = {
    now: () => now,
    setInterval: (fn, ms) => (live.set(next, { fn, ms, at: now + ms }), next++),
    clearInterval: (h) => void live.delete(h as number),
  }
  const advance = (ms: number) => {
    const end = now + ms
    for (;;) {
      const due = [...live.values()].filter((t) => t.at <= end).sort((a, b) => a.at - b.at)[0]
      if (!due) break
      now = due.at
      due.at += due.ms
      due.fn()
    }
    now = end
  }
  return { timers, advance, live }
}

describe('sessions page timers', () => {
  it('loads at once and every 15 s, ticks the clock every second, and stops both on leaving', () => {
    const { timers, advance, live } = fake()
    let loads = 0
    const p = sessionsPolling(() => true, () => loads++, timers)
    p.start()
    expect(loads).toBe(1)
    advance(SESSIONS_POLL_MS * 2)
    expect([loads, p.now.value]).toEqual([3, 31_000])
    p.stop()
    expect(live.size).toBe(0)
    advance(SESSIONS_POLL_MS * 2)
    expect(loads).toBe(3)
  })

  it('a user below level 1 asks nothing and starts no timer', () => {
    const { timers, live } = fake()
    let loads = 0
    sessionsPolling(() => false, () => loads++, timers).start()
    expect([loads, live.size]).toEqual([0, 0])
  })
})
