// What the cash drawer page works out for itself: amounts typed as text into
// cents, the sessions a day offers, which session stays chosen when that
// list changes, and the sales and audit rows as shown. Money is whole cents.
import { formatLocalDate } from '../../foundation/format/index'
import type { DrawerAudit, DrawerDay, DrawerEntry, PosSession } from '../core/records/index'
import { fromCents, localeMoney } from '../../foundation/format/money'
import { dayOfDateTime, parseLocalDateTime } from '../../foundation/format/date'

export const AMOUNT_ERROR = 'Amounts must be numbers like 12.50'
export const OPENING_ERROR = 'Opening must be a number like 12.50'
export const NOTE_MAX = 60

/** At most 12 whole digits, so cents stay exact integers on the wire. */
const AMOUNT = /^(\d{1,12})(?:\.(\d{1,2}))?$/

/**
 * Cents of an amount typed as text: trimmed, the first "," read as ".",
 * empty as 0; digits with an optional "." and one or two digits, else null.
 */
export function parseCents(text: string): number | null {
  const t = text.trim().replace(',', '.')
  if (t === '') return 0
  const m = AMOUNT.exec(t)
  if (!m) return null
  return Number(m[1]) * 100 + Number(((m[2] ?? '') + '00').slice(0, 2))
}

/** Cents as money with exactly two decimals in the platform's locale. */
export const formatCents = (cents: number): string => localeMoney(fromCents(cents))

/**
 * The sessions offered on a day: started on or before it, and live, without
 * a stop, or stopped on or after it; newest first.
 */
export function sessionsOfDay(sessions: Iterable<PosSession>, day: string): PosSession[] {
  const out: PosSession[] = []
  for (const s of sessions) {
    const started = dayOfDateTime(s.started)
    if (started === '' || started > day) continue
    const stopped = dayOfDateTime(s.stopped)
    if (s.status === 0 || stopped === '' || stopped >= day) out.push(s)
  }
  return out.sort((a, b) => b.id - a.id)
}

/**
 * The session chosen once the day's list is known: none when the day has
 * none (the current one kept while the list is still loading), the current
 * one when listed, else the active one when listed, else the newest.
 */
export function chooseSession(offered: readonly Pick<PosSession, 'id'>[], current: number, active: number, loading: boolean): number {
  if (offered.length === 0) return loading ? current : 0
  if (offered.some((s) => s.id === current)) return current
  if (active !== 0 && offered.some((s) => s.id === active)) return active
  return offered[0].id
}

/** "#<id> · <hh:mm:ss>" and " · live" for a live session. */
export function sessionOption(s: Pick<PosSession, 'id' | 'started' | 'status'>): string {
  return `#${s.id} · ${s.started.slice(11, 19)}${s.status === 0 ? ' · live' : ''}`
}

/** Today's local date and the days either side of a YYYY-MM-DD day. */
export function shiftDay(day: string, by: number): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day)
  if (!m) return day
  return formatLocalDate(new Date(+m[1], +m[2] - 1, +m[3] + by))
}

/** The day as the page's date input may hold it: a date, never after today. */
export function clampDay(day: string, today: string): string {
  if (!/^\d{4}-\d{2}-\d{2}$/.test(day)) return today
  return day > today ? today : day
}

/** The start of a day's session fetch and its end: D − 30 days to D 23:59:59. */
export function sessionFetchRange(day: string): { start: string; end: string } {
  return { start: `${shiftDay(day, -30)} 00:00:00`, end: `${day} 23:59:59` }
}

const SHORT: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' }
const WITH_SECONDS: Intl.DateTimeFormatOptions = { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit', second: '2-digit' }

/** A service date-time as shown: "—" when empty, the text itself when unreadable. */
export function showDateTime(text: string, options: Intl.DateTimeFormatOptions = SHORT): string {
  if (text === '') return '—'
  const ms = parseLocalDateTime(text)
  return Number.isNaN(ms) ? text : new Date(ms).toLocaleString(undefined, options)
}

/** An entry's time: short month, day and hh:mm:ss. */
export const entryTime = (text: string): string => showDateTime(text, WITH_SECONDS)

/** hh:mm:ss of a date-time text ("" when there is none). */
export const clockTime = (text: string): string => (/^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}:\d{2}/.test(text) ? text.slice(11, 19) : '')

const AUDIT_LABELS: Record<string, string> = {
  'opening.set': 'Opening set',
  'opening.propagate': 'Opening propagated',
  'entry.delete': 'Entry deleted',
  'entry.restore': 'Entry restored',
}

export interface AuditRow {
  key: string
  created: string
  label: string
  /** "+12.50 / −0.00", or "<old> → <new>"; empty when there is none. */
  change: string
  detail: string
  username: string
}

function entryRow(e: DrawerEntry): AuditRow {
  return {
    key: `entry-${e.id}`,
    created: e.created,
    label: 'Drawer open',
    change: `+${formatCents(e.credit)} / −${formatCents(e.debit)}`,
    detail: e.kickError !== '' ? `Kick failed: ${e.kickError}` : e.note,
    username: e.username,
  }
}

function auditRow(a: DrawerAudit): AuditRow {
  return {
    key: `audit-${a.id}`,
    created: a.created,
    label: AUDIT_LABELS[a.action] ?? a.action,
    change: a.old !== '' || a.new !== '' ? `${a.old || '—'} → ${a.new || '—'}` : '',
    detail: a.detail,
    username: a.username,
  }
}

/** Entries and audit records together, newest first (unreadable times last). */
export function auditRows(drawer: Pick<DrawerDay, 'entries' | 'audit'>): AuditRow[] {
  const rows = [...drawer.entries.map(entryRow), ...drawer.audit.map(auditRow)]
  const at = (r: AuditRow) => {
    const ms = parseLocalDateTime(r.created)
    return Number.isNaN(ms) ? -Infinity : ms
  }
  return rows.sort((a, b) => at(b) - at(a))
}

/** "<n> entries" / "<n> events". */
export const countText = (n: number, word: 'entries' | 'events'): string => `${n} ${word}`

/** Why cash cannot be recorded in the selected session; empty when it can. */
export function recordBlockedText(selected: number, active: number): string {
  if (selected === active && active !== 0) return ''
  return active !== 0 ? `Cash movements can only be recorded in the active session #${active}.` : 'Start or resume a session before recording cash.'
}
