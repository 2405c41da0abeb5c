// The range requests the sessions and drawer pages send: the sessions and
// deposits of the sessions page's window, and the sessions a drawer day may
// offer. Their records arrive as sync pushes before the reply; the pages
// only learn when the request is over.
import type { BusinessStore } from '../../foundation/business/store'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import { formatDateTime } from '../../foundation/format/index'
import type { CustomerDeposit, PosSession } from '../core/records/index'
import { chartWindow } from './sessionFigures'
import { sessionFetchRange } from './drawerModel'
import { parseLocalDateTime } from '../../foundation/format/date'

type Sender = Pick<BusinessStore, 'GLOBAL_REQUEST'>

/** Sends a range request; `done` runs once on either outcome, also when it never left. */
function send(store: Sender, request: DataRequest, done: (ok: boolean) => void): number {
  let settled = false
  const settle = (ok: boolean) => {
    if (settled) return
    settled = true
    done(ok)
  }
  let failed = false
  const id = sendStoreDataRequest(store, request, () => settle(!failed), () => void (failed = true))
  if (id === 0) settle(false)
  return id
}

/** The window's bounds as the service reads them. */
function windowBounds(now: Date, days: number): { start: string; end: string; startMs: number; endMs: number } {
  const w = chartWindow(now, days)
  return { start: formatDateTime(new Date(w.start)), end: `${formatDateTime(new Date(w.end))}.999`, startMs: w.start, endMs: w.end }
}

/** The sessions of the window, leaving out those held other than the current one. */
export function requestWindowSessions(
  store: Sender & { sessions: Map<number, PosSession>; activeSession: { session: number } },
  now: Date,
  days: number,
  done: (ok: boolean) => void = () => {},
): number {
  const b = windowBounds(now, days)
  const request = new DataRequest()
  request.keys = ['sessions']
  request.existingKeys = [...store.sessions.keys()].filter((id) => id !== store.activeSession.session)
  request.startDate = b.start
  request.endDate = b.end
  return send(store, request, done)
}

/** The deposits of the window (every customer), leaving out those held that lie in it. */
export function requestWindowDeposits(store: Sender & { customerDeposits: Map<number, CustomerDeposit> }, now: Date, days: number): number {
  const b = windowBounds(now, days)
  const request = new DataRequest()
  request.keys = ['customerDeposits']
  request.filters = [0]
  request.existingKeys = [...store.customerDeposits.values()]
    .filter((d) => {
      const at = parseLocalDateTime(d.created)
      return at >= b.startMs && at <= b.endMs
    })
    .map((d) => d.id)
  request.startDate = b.start
  request.endDate = b.end
  return send(store, request, () => {})
}

/** The sessions a drawer day may offer: from 30 days before it to its end. */
export function requestDaySessions(store: Sender, day: string, done: (ok: boolean) => void): number {
  const range = sessionFetchRange(day)
  const request = new DataRequest()
  request.keys = ['sessions']
  request.startDate = range.start
  request.endDate = range.end
  return send(store, request, done)
}
