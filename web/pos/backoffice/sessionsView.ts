// What the sessions page shows besides its figures: the current session and
// its cashiers, the list of the others, names of staff and payment methods,
// and the hand-over of a session to the sales page.
import { SessionDetails, type PosSession } from '../core/records/index'
import { localeWhole } from '../../foundation/format/money'

/** The held session the service says is current, or null. */
export function currentSession(sessions: ReadonlyMap<number, PosSession>, activeId: number): PosSession | null {
  return activeId !== 0 ? (sessions.get(activeId) ?? null) : null
}

/** The cashier ids of a session's details; none when they cannot be read. */
export function sessionCashiers(session: Pick<PosSession, 'details'> | null): number[] {
  if (!session) return []
  try {
    return [...SessionDetails.fromBytes(session.details).cashiers.values()].map((c) => c.id)
  } catch {
    return []
  }
}

/** Every held session but the current one, newest first. */
export function listedSessions(sessions: Iterable<PosSession>, currentId: number): PosSession[] {
  return [...sessions].filter((s) => s.id !== currentId).sort((a, b) => b.id - a.id)
}

export const userName = (users: ReadonlyMap<number, string>, id: number): string => users.get(id) || `User ${id}`
export const methodName = (names: ReadonlyMap<number, string>, id: number): string => names.get(id) || `Method ${id}`

/** Whole shillings with the platform's grouping. */
export const grouped = (n: number): string => localeWhole(n)

export interface SalesHandOver {
  selectedDate: string
  selectedSessionId: number
  selectedUserId: number
}

/** Hands a session over to the sales page and gives the path to open. */
export function handOverSession(nav: SalesHandOver, businessId: number | string, session: Pick<PosSession, 'id' | 'started'>): string {
  nav.selectedDate = session.started.slice(0, 10)
  nav.selectedSessionId = session.id
  return `/pos/${businessId}/sales`
}
