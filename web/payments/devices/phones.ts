// The SMS gateway phones page: the editor's save rules, the server URL the
// gateway app connects to, and how a phone and a conversation are shown.
import type { SmsGatewayDevice } from '../records'

export const NAME_TOO_SHORT = 'Enter a phone name.'
export const BAD_PIN = 'PIN must be 4 to 6 digits.'
export const PIN_PATTERN = /^[0-9]{4,6}$/

export interface PhoneDraft {
  /** 0 for a new phone. */
  id: number
  name: string
  sim: string | number
  pin: string
}

export type PhoneSave = { ok: true; name: string; sim: number; pin: string } | { ok: false; error: string }

/** The values to send for a phone, or the editor's error. */
export function checkPhone(draft: PhoneDraft): PhoneSave {
  const name = draft.name.trim()
  const pin = draft.pin.trim()
  const typed = Number(draft.sim)
  const sim = Math.min(4, Math.max(1, Number.isFinite(typed) && typed !== 0 ? Math.trunc(typed) : 1))
  if (name.length < 2) return { ok: false, error: NAME_TOO_SHORT }
  if ((draft.id === 0 || pin !== '') && !PIN_PATTERN.test(pin)) return { ok: false, error: BAD_PIN }
  return { ok: true, name, sim, pin }
}

/** The SIM count an edited phone starts with. */
export const editorSim = (d: Pick<SmsGatewayDevice, 'sim' | 'simCount'>): number => d.sim || d.simCount || 1

export interface PageOrigin {
  /** The page's host with port, "" when none (a file or the shell's own scheme without one). */
  host: string
  protocol: string
}

/**
 * Where the gateway app connects. Inside the desktop shell or on a local
 * page the service's own host is the only one the phone can reach.
 */
export function gatewayServerUrl(gatewayPath: string, businessCode: string, page: PageOrigin, serviceHost: string, shellHost = 'localhost'): string {
  let path = gatewayPath || (businessCode ? `/${businessCode}/sms-device/ws` : '/sms-device/ws')
  if (!path.startsWith('/')) path = `/${path}`
  const h = page.host
  const local = h === '' || h.startsWith('localhost') || h.startsWith('127.0.0.1') || h.includes(shellHost)
  if (local) return `wss://${serviceHost}${path}`
  return `${page.protocol === 'https:' ? 'wss:' : 'ws:'}//${h}${path}`
}

/** The phone's status line on its card. */
export const phoneStatusLine = (d: Pick<SmsGatewayDevice, 'status' | 'lastSeen'>): string =>
  d.status === 1 ? 'Online' : `Last seen: ${d.lastSeen || 'never'}`

/** "<hours>h <minutes>m" of seconds, both rounded down. */
export function uptimeText(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds || 0))
  return `${Math.floor(s / 3600)}h ${Math.floor((s % 3600) / 60)}m`
}

/** The two-letter avatar of an address: its ASCII letters and digits, "UN" when none. */
export function contactAvatar(address: string): string {
  const kept = address.replace(/[^A-Za-z0-9]/g, '').slice(0, 2).toUpperCase()
  return kept || 'UN'
}
