// Idle sign-out of regular staff, run by the staff shell while it is shown:
// any input, route change, print job change or "velto:activity" counts as
// activity; once the business's idle time has passed without any, the
// session is signed out, locally too when the service does not answer.
import { collectionOf, type BusinessStore } from '../business/store'

export const ACTIVITY_EVENT = 'velto:activity'
export const DEFAULT_IDLE_SECONDS = 60
export const CHECK_INTERVAL_MS = 1000
export const FORCED_LOGOUT_DELAY_MS = 1500

const INPUT_EVENTS = ['pointerdown', 'keydown', 'wheel', 'touchstart', 'scroll'] as const

/** The idle time of a route's business: its point-of-sale setting when valid, else 60 s; 0 switches it off. */
export function idleTimeoutSeconds(routeBusinessId: number, business: BusinessStore | undefined): number {
  if (routeBusinessId > 0 && business) {
    const settings = collectionOf(business, 'posSettings') as { staffIdleLogoutSeconds?: unknown } | undefined
    const v = settings?.staffIdleLogoutSeconds
    if (typeof v === 'number' && Number.isFinite(v) && v >= 0) return v
  }
  return DEFAULT_IDLE_SECONDS
}

export interface IdleEnv {
  now(): number
  setInterval(fn: () => void, ms: number): unknown
  clearInterval(handle: unknown): void
  setTimeout(fn: () => void, ms: number): unknown
  window: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>
  document?: Pick<EventTarget, 'addEventListener' | 'removeEventListener'> & { visibilityState: string }
}

export interface IdleDeps {
  env: IdleEnv
  timeoutSeconds(): number
  /** The signed-in user's level (1 super user, 2 manager, 3 regular). */
  level(): number
  loggedIn(): boolean
  /** A print job is running: that counts as activity. */
  printing(): boolean
  /** Asks the service to sign out (`API_LOGOUT`). */
  logout(): void
  /** Forgets the session here and reloads (when the service did not answer in time). */
  forceLogout(): void
}

export interface IdleLogout {
  markActivity(): void
  check(): void
  /** Removes every listener and the interval. */
  stop(): void
}

export function browserIdleEnv(): IdleEnv {
  return {
    now: () => Date.now(),
    setInterval: (fn, ms) => setInterval(fn, ms),
    clearInterval: (h) => clearInterval(h as ReturnType<typeof setInterval>),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    window,
    document,
  }
}

export function startIdleLogout(deps: IdleDeps): IdleLogout {
  const { env } = deps
  let last = env.now()
  let started = false

  const markActivity = () => {
    last = env.now()
  }

  function check(): void {
    if (started || !deps.loggedIn() || deps.level() < 3) return
    const timeout = deps.timeoutSeconds()
    if (!(timeout > 0)) return
    if (deps.printing()) {
      markActivity()
      return
    }
    if (env.now() - last < timeout * 1000) return
    started = true
    deps.logout()
    env.setTimeout(() => {
      if (deps.loggedIn()) deps.forceLogout()
    }, FORCED_LOGOUT_DELAY_MS)
  }

  const onVisible = () => {
    if (env.document?.visibilityState === 'visible') check()
  }
  const passive = { passive: true } as AddEventListenerOptions
  for (const name of INPUT_EVENTS) env.window.addEventListener(name, markActivity, passive)
  env.window.addEventListener(ACTIVITY_EVENT, markActivity)
  env.document?.addEventListener('visibilitychange', onVisible)
  const interval = env.setInterval(check, CHECK_INTERVAL_MS)

  return {
    markActivity,
    check,
    stop() {
      env.clearInterval(interval)
      for (const name of INPUT_EVENTS) env.window.removeEventListener(name, markActivity, passive)
      env.window.removeEventListener(ACTIVITY_EVENT, markActivity)
      env.document?.removeEventListener('visibilitychange', onVisible)
    },
  }
}
