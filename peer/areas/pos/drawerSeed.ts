// The demo shop's cash drawer over its last sessions: a float set by hand on
// the first, openings carried from one session's closing to the next since,
// cash movements with notes (one whose kick failed, one deleted and listed
// with its audit record), all by the manager and the cashier.
import { formatDateTime } from '../../../web/foundation/format/date'
import { DrawerEntry, PosSession } from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'
import { setOpening, toggleEntry, type DrawerLedger } from './drawer'
import { CASHIER_UID, MANAGER_UID } from '../../seed'

/** Sessions back from the newest that have a drawer. */
const DRAWER_SESSIONS = 5

const HOUR_MS = 3_600_000
const DAY_START_HOUR = 6
const DAY_SPAN_MS = 16 * HOUR_MS

const MOVEMENTS: [credit: number, debit: number, note: string, hour: number][] = [
  [200_000, 0, 'Change float', 7],
  [0, 150_000, 'M-Pesa withdrawal', 11],
  [300_000, 0, 'M-Pesa deposit', 15],
]

export function seedDrawer(ledger: DrawerLedger, business: DemoBusiness, company: DemoCompany): void {
  const col = company.collectionsOf(business.id).get('sessions')
  if (col?.kind !== 'records') return
  const sessions = [...col.records.values()].map((r) => new PosSession().decode(r)).sort((a, b) => (a.started < b.started ? -1 : 1))
  const order = sessions.map((s) => s.id)
  const recent = sessions.slice(-DRAWER_SESSIONS)
  const user = (uid: number) => ({ id: uid, username: company.users.get(uid)?.username ?? `User ${uid}` })
  // The movements' hours are those of a day's session (06:00 to 22:00), laid
  // over each session's own span, so an evening session's cash moves while
  // it is open and not before it started.
  const at = (s: PosSession, hour: number, minute = 0) => {
    const start = new Date(s.started.replace(' ', 'T')).getTime()
    const end = s.stopped ? new Date(s.stopped.replace(' ', 'T')).getTime() : start + DAY_SPAN_MS
    const span = Number.isFinite(end) && end > start ? end - start : DAY_SPAN_MS
    const offset = Math.round((((hour - DAY_START_HOUR) * HOUR_MS) / DAY_SPAN_MS) * span / 60_000) * 60_000
    return new Date(start + offset + minute * 60_000)
  }
  const now = company.createdAt.getTime()

  recent.forEach((s, i) => {
    const entries: DrawerEntry[] = []
    MOVEMENTS.forEach(([credit, debit, note, hour], k) => {
      const when = at(s, hour, 5 + k)
      if (when.getTime() > now) return
      const created = formatDateTime(when)
      const uid = k === 1 ? CASHIER_UID : MANAGER_UID
      const kickError = i === recent.length - 2 && k === 1 ? 'No desktop controller is online to open the cash drawer.' : ''
      entries.push(Object.assign(new DrawerEntry(), { id: k + 1, day: created.slice(0, 10), session: s.id, created, credit, debit, note, uid, username: user(uid).username, kickOk: kickError === '', kickError }))
    })
    ledger.entries.set(s.id, entries)
    const openedAt = new Date(Math.min(at(s, 6, 1).getTime(), now))
    if (i === 0) setOpening(ledger, order, s.id, 'manual', 500_000, user(MANAGER_UID), openedAt)
    else setOpening(ledger, order, s.id, 'carried', 0, user(MANAGER_UID), openedAt)
  })

  // A withdrawal keyed twice, deleted by the manager: the carried openings after it follow.
  const twice = recent[recent.length - 3]
  const list = twice ? ledger.entries.get(twice.id) : undefined
  if (twice && list && list.length > 1) {
    const copy = Object.assign(new DrawerEntry(), list[1], { id: list.length + 1, created: formatDateTime(at(twice, 11, 9)) })
    list.push(copy)
    toggleEntry(ledger, order, twice.id, copy.id, true, user(MANAGER_UID), at(twice, 11, 30))
  }
}
