// What the deliveries page shows besides the editor's rows: the day it may
// look at, the day's sessions, the session's deliveries and the suppliers to
// choose from. Both the desktop and the phone page read these.
import { dayOfDateTime, isOnDay } from '../../foundation/format/date'
import type { Delivery, PosSession, PosSupplier } from '../core/records/index'
import { formatDateTimeShort, formatTimeShort } from '../../foundation/format/index'
import { localMs } from './supplierPaymentsView'

/** Waits before a day's lone session is chosen: on opening, and after later changes of the session list. */
export const LONE_SESSION_DELAY_MS = { opening: 150, later: 50 } as const

/**
 * The day the page looks at: an empty day, or one later than the day the
 * active session was created, becomes that day. Without an active session
 * the day stays.
 */
export function clampedDay(day: string, activeSessionCreated: string): string {
  const active = activeSessionCreated ? dayOfDateTime(activeSessionCreated) : ''
  if (!/^\d{4}-\d{2}-\d{2}$/.test(active)) return day
  return day === '' || day > active ? active : day
}

/** The sessions that started on a day, by id. */
export function sessionsOfDay(sessions: Iterable<PosSession>, day: string): PosSession[] {
  return [...sessions].filter((s) => isOnDay(s.started, day)).sort((a, b) => a.id - b.id)
}

/** The session to choose by itself: the day's only one, when it is not chosen already; else 0. */
export function loneSession(daySessions: readonly PosSession[], selectedId: number): number {
  return daySessions.length === 1 && daySessions[0].id !== selectedId ? daySessions[0].id : 0
}

/** "#<id> - <start time> " and a green dot for a live session. */
export function sessionLabel(s: PosSession): string {
  const at = localMs(s.started)
  return `#${s.id} - ${Number.isNaN(at) ? '' : formatTimeShort(at)} ${s.status === 0 ? '🟢' : ''}`
}

/** A session's deliveries, newest first. */
export function deliveriesOfSession(deliveries: Iterable<Delivery>, sessionId: number): Delivery[] {
  return [...deliveries].filter((d) => d.session === sessionId).sort((a, b) => b.id - a.id)
}

/** When a delivery was created (short month, day, hour and minute); "-" when not known. */
export function createdText(created: string): string {
  const at = localMs(created)
  return created === '' || Number.isNaN(at) ? '-' : formatDateTimeShort(at)
}

/** The suppliers whose name or id contains the search, by name. */
export function suppliersMatching(suppliers: Iterable<PosSupplier>, search: string): PosSupplier[] {
  const q = search.trim().toLowerCase()
  return [...suppliers]
    .filter((s) => q === '' || s.name.toLowerCase().includes(q) || String(s.id).includes(q))
    .sort((a, b) => a.name.localeCompare(b.name) || a.id - b.id)
}

export const supplierName = (suppliers: ReadonlyMap<number, PosSupplier>, id: number): string => suppliers.get(id)?.name ?? `Supplier ${id}`
