// Idle sign-out with a fake clock: who is signed out, after how long, and
// what counts as activity.
import { describe, expect, it } from 'vitest'
import { FakeClock } from '../../testing/fakeClock'
import { CHECK_INTERVAL_MS, FORCED_LOGOUT_DELAY_MS, idleTimeoutSeconds, startIdleLogout, ACTIVITY_EVENT } from './idleLogout'
import type { BusinessStore } from '../business/store'

/** FakeClock with intervals on top of its timers. */
function clockWithIntervals() {
  const clock = new FakeClock()
  const live = new Set<number>()
  let next = 1
  return {
    clock,
    setInterval(fn: () => void, ms: number) {
      const id = next++
      live.add(id)
      const tick = () => {
        if (!live.has(id)) return
        fn()
        clock.setTimeout(tick, ms)
      }
      clock.setTimeout(tick, ms)
      return id
    },
    clearInterval: (id: unknown) => void live.delete(id as number),
  }
}

function setup(opts: { level?: number; timeout?: number; printing?: boolean; answers?: boolean } = {}) {
  const { clock, setInterval, clearInterval } = clockWithIntervals()
  const win = new EventTarget()
  const doc = Object.assign(new EventTarget(), { visibilityState: 'visible' })
  const state = { loggedIn: true, printing: opts.printing ?? false, logouts: 0, forced: 0 }
  const idle = startIdleLogout({
    env: { now: clock.now, setTimeout: clock.setTimeout, setInterval, clearInterval, window: win, document: doc },
    timeoutSeconds: () => opts.timeout ?? 60,
    level: () => opts.level ?? 3,
    loggedIn: () => state.loggedIn,
    printing: () => state.printing,
    logout: () => {
      state.logouts++
      if (opts.answers) state.loggedIn = false // the service answered and the page reloads
    },
    forceLogout: () => {
      state.forced++
      state.loggedIn = false
    },
  })
  return { clock, win, doc, state, idle }
}

describe('idle sign-out', () => {
  it('signs a regular user out after the configured time, locally too when the service does not answer', () => {
    const { clock, state } = setup({ level: 3, timeout: 30 })
    clock.advance(29_000)
    expect(state.logouts).toBe(0)
    clock.advance(CHECK_INTERVAL_MS)
    expect(state.logouts).toBe(1)
    clock.advance(FORCED_LOGOUT_DELAY_MS - 1)
    expect(state.forced).toBe(0)
    clock.advance(1)
    expect(state.forced).toBe(1)
    clock.advance(120_000)
    expect([state.logouts, state.forced]).toEqual([1, 1]) // once per shell
  })

  it('does not force the local sign-out when the service answered', () => {
    const { clock, state } = setup({ timeout: 5, answers: true })
    clock.advance(10_000)
    expect([state.logouts, state.forced]).toEqual([1, 0])
  })

  it.each([
    ['a manager (level 2)', { level: 2 }],
    ['a super user (level 1)', { level: 1 }],
    ['a business that switched it off (0 seconds)', { timeout: 0 }],
    ['a running print job', { printing: true }],
  ])('never signs out %s', (_name, opts) => {
    const { clock, state } = setup(opts)
    clock.advance(10 * 60_000)
    expect(state.logouts).toBe(0)
  })

  it('input, "velto:activity" and a visible page all count; a finished print job starts the wait afresh', () => {
    const { clock, win, doc, state, idle } = setup({ timeout: 60, printing: true })
    clock.advance(5 * 60_000)
    state.printing = false
    clock.advance(59_000)
    expect(state.logouts).toBe(0)
    win.dispatchEvent(new Event('keydown'))
    clock.advance(59_000)
    win.dispatchEvent(new Event(ACTIVITY_EVENT))
    clock.advance(59_000)
    win.dispatchEvent(new Event('pointerdown'))
    clock.advance(59_500)
    expect(state.logouts).toBe(0)
    // the check also runs as soon as the page becomes visible again
    clock.time += 5_000 // a suspended page runs no timers
    doc.dispatchEvent(new Event('visibilitychange'))
    expect(state.logouts).toBe(1)
    idle.stop()
  })

  it('stops listening and checking when the shell goes away', () => {
    const { clock, win, state, idle } = setup({ timeout: 1 })
    idle.stop()
    win.dispatchEvent(new Event('keydown'))
    clock.advance(60_000)
    expect(state.logouts).toBe(0)
  })
})

describe('idle time of a route', () => {
  const store = (settings: unknown) => ({ posSettings: settings }) as unknown as BusinessStore
  it.each([
    [5, store({ staffIdleLogoutSeconds: 300 }), 300],
    [5, store({ staffIdleLogoutSeconds: 0 }), 0],
    [5, store({ staffIdleLogoutSeconds: -1 }), 60],
    [5, store({ staffIdleLogoutSeconds: '300' }), 60],
    [5, store({ staffIdleLogoutSeconds: Number.NaN }), 60],
    [5, store({}), 60],
    [5, store(undefined), 60],
    [-1, store({ staffIdleLogoutSeconds: 300 }), 60], // the menu page has no business
    [0, store({ staffIdleLogoutSeconds: 300 }), 60],
  ])('business %s with %j → %s seconds', (id, business, seconds) => {
    expect(idleTimeoutSeconds(id, business)).toBe(seconds)
  })
})
