// What the live sessions pages show of a session list: which sessions a
// mode lists and in what order, the four figures, names, initials, roles,
// client and address labels, and absolute and relative times. The page only
// draws these.
import { PORTAL_KIND, type LiveSession } from './records'
import { parseDateTime } from '../foundation/format/date'

export const isPortal = (s: LiveSession): boolean => s.kind === PORTAL_KIND

/** Milliseconds since the epoch of a service date-time text; 0 when empty, unreadable or not after 1970. */
export function sessionTime(text: string): number {
  if (text === '') return 0
  const t = parseDateTime(text).getTime()
  return Number.isFinite(t) && t > 0 ? t : 0
}

/** The sessions of the mode, newest connection first. */
export function listedSessions(all: readonly LiveSession[], portalOnly: boolean): LiveSession[] {
  return all.filter((s) => isPortal(s) === portalOnly).sort((a, b) => sessionTime(b.connected) - sessionTime(a.connected))
}

export interface SessionFigure {
  label: string
  value: number
  hint: string
}

const distinct = (values: (number | string)[]) => new Set(values).size

export function sessionFigures(listed: readonly LiveSession[], portalOnly: boolean): SessionFigure[] {
  if (portalOnly) {
    return [
      { label: 'Portal connections', value: listed.length, hint: 'Open customer portal sessions' },
      { label: 'Customers', value: distinct(listed.map((s) => s.portalAccountId).filter((id) => id !== 0)), hint: 'Distinct portal accounts' },
      { label: 'Businesses', value: distinct(listed.map((s) => s.portalBusiness).filter((id) => id !== 0)), hint: 'Portal businesses online' },
      { label: 'Services', value: distinct(listed.map((s) => s.portalKind).filter((k) => k !== '')), hint: 'Portal service kinds' },
    ]
  }
  const admins = listed.filter((s) => s.level === 1).length
  return [
    { label: 'Staff connections', value: listed.length, hint: 'Open staff WebSocket sessions' },
    { label: 'Staff', value: distinct(listed.map((s) => s.uid).filter((id) => id !== 0)), hint: 'Distinct signed-in staff' },
    { label: 'Administrators', value: admins, hint: 'Level 1 connections' },
    { label: 'Other staff', value: listed.length - admins, hint: 'Non-super-admin connections' },
  ]
}

export function displayName(s: LiveSession): string {
  if (s.username !== '') return s.username
  if (isPortal(s)) return `Portal ${s.portalKind || 'customer'} #${s.portalAccountId || s.id}`
  if (s.uid !== 0) return `User #${s.uid}`
  return `Session #${s.id}`
}

export function initials(name: string): string {
  const words = name.trim().split(/\s+/).filter((w) => w !== '')
  if (words.length === 0) return '?'
  const letters = words.length === 1 ? [...words[0]].slice(0, 2).join('') : [...words[0]][0] + [...words[1]][0]
  return letters.toUpperCase()
}

export function roleLabel(s: LiveSession): string {
  if (isPortal(s)) return `Portal · ${s.portalKind || 'customer'}`
  return s.level === 1 ? 'Administrator' : 'Admin user'
}

/** "UID 10 · Session #3" or "Account 5 · Session #3". */
export function identityLine(s: LiveSession): string {
  const id = isPortal(s) ? s.portalAccountId || s.uid : s.uid
  return `${isPortal(s) ? 'Account' : 'UID'} ${id || '-'} · Session #${s.id}`
}

/** The business of a portal session: its own name, the registry's, or its id. */
export function portalBusinessLabel(s: LiveSession, nameOf: (id: number) => string | undefined): string {
  if (s.portalBusinessName !== '') return s.portalBusinessName
  if (s.portalBusiness !== 0) return nameOf(s.portalBusiness) || `Business ${s.portalBusiness}`
  return 'Portal business'
}

const DEVICES = ['Web browser', 'Android', 'iOS', 'Desktop']

export function clientLabel(s: LiveSession): string {
  const device = DEVICES[s.device] ?? (isPortal(s) ? 'Customer portal' : 'Unknown device')
  return s.version !== '' ? `${device} · ${s.version}` : device
}

export const clientDetail = (s: LiveSession): string => s.userAgent || s.os || 'Unknown client'

/** A long client text cut for the table; the full text goes in the tooltip. */
export function shorten(text: string, max = 48): string {
  const chars = [...text]
  return chars.length <= max ? text : `${chars.slice(0, max - 1).join('')}…`
}

export const addressLabel = (s: LiveSession): string => s.ip || 'Unknown'

const dateTimeFormat = new Intl.DateTimeFormat(undefined, { dateStyle: 'medium', timeStyle: 'medium' })

export function absoluteTime(text: string): string {
  const t = sessionTime(text)
  return t === 0 ? '—' : dateTimeFormat.format(new Date(t))
}

/** How long ago, from whole seconds: "just now", "45s ago", "10m ago", "2h 0m ago", "3d 4h ago". */
export function relativeSeconds(seconds: number): string {
  const s = Math.max(0, Math.floor(seconds))
  if (s < 10) return 'just now'
  if (s < 60) return `${s}s ago`
  if (s < 3600) return `${Math.floor(s / 60)}m ago`
  if (s < 86400) return `${Math.floor(s / 3600)}h ${Math.floor((s % 3600) / 60)}m ago`
  return `${Math.floor(s / 86400)}d ${Math.floor((s % 86400) / 3600)}h ago`
}

/** Relative time of a service date-time text at `now` (ms); "—" when it has none. */
export function relativeTime(text: string, now: number): string {
  const t = sessionTime(text)
  return t === 0 ? '—' : relativeSeconds((now - t) / 1000)
}

export function disconnectQuestion(s: LiveSession): string {
  return `Disconnect ${displayName(s)} from ${s.ip || 'this device'}?`
}

/** Sessions "disconnect all" would sign out: the listed ones but the own. */
export const othersOf = (listed: readonly LiveSession[]): number => listed.filter((s) => !s.isSelf).length

export const modeTexts = (portalOnly: boolean) =>
  portalOnly
    ? { title: 'Portal Sessions', subtitle: 'Customers connected to their business portal right now', scope: 'portal' as const, person: 'Customer' }
    : { title: 'Staff Sessions', subtitle: 'Staff and administrator devices connected to this company right now', scope: 'staff' as const, person: 'User' }
