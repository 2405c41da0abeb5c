// How the web client reaches the desktop shell: commands and events through
// two small modules fetched on first use (separate script files), and the
// user-agent tests that pick a host's path.
import type { ShellEvent, UnlistenFn } from './event'

export { isDesktopShell } from '../device/deviceType'
export type { ShellEvent, UnlistenFn } from './event'

export type Invoke = <T = unknown>(cmd: string, args?: Record<string, unknown>) => Promise<T>
export type Listen = <T = unknown>(event: string, handler: (e: ShellEvent<T>) => void) => Promise<UnlistenFn>

/** Calls a shell command; resolves with its JSON value, rejects with its error text. */
export const invoke: Invoke = async (cmd, args = {}) => {
  const core = await import('./core')
  return core.invoke(cmd, args)
}

/** Follows a shell event; the handler gets `{event, id, payload}`. */
export const listen: Listen = async (event, handler) => {
  const events = await import('./event')
  return events.listen(event, handler)
}

/** The text of a rejected call: the shell rejects with plain text, anything else with an error. */
export function errorText(e: unknown, fallback = ''): string {
  if (typeof e === 'string') return e
  if (e && typeof (e as { message?: unknown }).message === 'string') return (e as { message: string }).message
  return fallback
}
