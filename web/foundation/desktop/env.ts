// What the watchers and prompts need from the page, gathered so that tests
// can hand in a fake shell, clock, window and storage.
import { invoke as bridgeInvoke, listen as bridgeListen, isDesktopShell, type Invoke, type Listen } from './bridge'
import { currentUserAgent } from './userAgent'
import { safeStorage, type SafeStorage } from '../boot/storage'

export interface Timers {
  now(): number
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
}

/** The parts of `window` and `document` the watchers listen to. */
export interface EventSource {
  addEventListener(type: string, fn: (e: Event) => void): void
  removeEventListener(type: string, fn: (e: Event) => void): void
}

export interface DocumentLike extends EventSource {
  readonly visibilityState: string
}

export interface ShellEnv {
  inShell(): boolean
  userAgent(): string
  invoke: Invoke
  listen: Listen
  timers: Timers
  win: EventSource
  doc: DocumentLike
  reload(): void
  storage: SafeStorage
}

const noEvents: DocumentLike = { visibilityState: 'hidden', addEventListener() {}, removeEventListener() {} }

export const realTimers: Timers = {
  now: () => Date.now(),
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (h) => globalThis.clearTimeout(h as ReturnType<typeof setTimeout>),
}

/** The page's own window, document, timers and shell bridge. */
export function pageEnv(): ShellEnv {
  const win = typeof window === 'undefined' ? undefined : window
  return {
    inShell: () => isDesktopShell(),
    userAgent: currentUserAgent,
    invoke: bridgeInvoke,
    listen: bridgeListen,
    timers: realTimers,
    win: win ?? noEvents,
    doc: typeof document === 'undefined' ? noEvents : document,
    reload: () => win?.location.reload(),
    storage: safeStorage(),
  }
}

/** The detail of a window event raised for a pushed message, as a plain object. */
export function eventDetail(e: Event): Record<string, unknown> {
  const d = (e as CustomEvent).detail
  return d && typeof d === 'object' ? (d as Record<string, unknown>) : {}
}
