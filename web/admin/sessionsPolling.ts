// The live sessions pages' timers: the list asked at once and every 15 s,
// a clock ticking every second for the relative times; both end when the
// page goes. A user below level 1 starts neither and asks nothing.
import { ref, type Ref } from 'vue'
import type { Timers } from './smsView'
import { browserTimers } from './smsView'

export const SESSIONS_POLL_MS = 15_000
export const CLOCK_TICK_MS = 1000

export interface SessionsPolling {
  /** The ticking clock (ms), for relative times. */
  now: Ref<number>
  start(): void
  stop(): void
}

export function sessionsPolling(allowed: () => boolean, load: () => void, timers: Timers = browserTimers): SessionsPolling {
  const now = ref(timers.now())
  let poll: unknown = null
  let clock: unknown = null
  function stop(): void {
    if (poll !== null) timers.clearInterval(poll)
    if (clock !== null) timers.clearInterval(clock)
    poll = clock = null
  }
  return {
    now,
    start() {
      stop()
      if (!allowed()) return
      load()
      poll = timers.setInterval(load, SESSIONS_POLL_MS)
      clock = timers.setInterval(() => (now.value = timers.now()), CLOCK_TICK_MS)
    },
    stop,
  }
}
