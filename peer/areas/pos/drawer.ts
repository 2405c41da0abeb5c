// The cash drawer ledger of the stand-in: per session an opening balance
// (set by hand or carried from the previous session's closing), the cash
// movements, and an audit trail. Running balances, totals and the closing
// are worked out here from the kept movements; deleted entries stay listed
// and count in nothing. A change to a session's closing is carried on to the
// later sessions whose opening was carried, as far as that chain goes.
import { fixedCents, fromCents } from '../../../web/foundation/format/money'
import { formatDateTime } from '../../../web/foundation/format/date'
import { SFSArray, SFSObject } from '../../../web/foundation/sfs/index'
import { DrawerAudit, DrawerDay, DrawerEntry } from '../../../web/pos/core/records/index'
import type { DemoUser } from '../../company'
import { ReplyError } from '../../messageService'
import { checkBalanceCents, checkCents } from '../../limits'

export const UNKNOWN_SESSION = 'The session was not found.'
export const NO_ACTIVE_SESSION = 'There is no active session. Start or resume a session before recording cash.'
export const BAD_DRAWER_AMOUNT = 'Amounts must be whole cents, zero or more.'
export const NOTE_TOO_LONG = 'The note is at most 60 characters.'
export const BAD_OPENING_SOURCE = 'The opening source must be "manual" or "carried".'
export const NOTHING_TO_CARRY = 'The previous session has no closing balance to carry.'
export const NO_PREVIOUS_SESSION = 'There is no earlier session to carry an opening from.'
export const ENTRY_NOT_FOUND = 'The drawer entry was not found.'
export const NO_PRINTER_FOR_DRAWER = 'No receipt printer is configured to open the drawer.'

export interface Opening {
  cents: number
  source: 'manual' | 'carried'
  setAt: string
  setBy: number
  setByName: string
}

/** Everything kept of the drawer, by session id. */
export interface DrawerLedger {
  /** Cash movements in the order recorded (sales add theirs here too). */
  entries: Map<number, DrawerEntry[]>
  openings: Map<number, Opening>
  audit: Map<number, DrawerAudit[]>
  /** The next kick fails with this text, once; null when kicks work. */
  kickFailure: string | null
}

export const newLedger = (): DrawerLedger => ({ entries: new Map(), openings: new Map(), audit: new Map(), kickFailure: null })

/** The id of a session's next movement. */
export const nextEntryId = (ledger: DrawerLedger, session: number): number => (ledger.entries.get(session) ?? []).reduce((m, e) => Math.max(m, e.id), 0) + 1

/** Whole non-negative cents that stay exact as a number. */
/** Whole cents of 0 or more; an amount beyond what the service holds is refused as such. */
const isCents = (n: number | null): n is number => n !== null && Number.isInteger(n) && checkCents(n) === n && n >= 0

/** The drawer of a session as the page shows it, with running balances and totals worked out. */
export function drawerOf(ledger: DrawerLedger, session: number, day: string): DrawerDay {
  const d = new DrawerDay()
  d.day = day
  d.session = session
  const opening = ledger.openings.get(session)
  if (opening) {
    Object.assign(d, { opening: opening.cents, openingSet: true, source: opening.source, setAt: opening.setAt, setBy: opening.setBy, setByName: opening.setByName })
  }
  let balance = d.opening
  d.entries = (ledger.entries.get(session) ?? []).map((kept) => {
    const e = Object.assign(new DrawerEntry(), kept)
    if (e.deleted) {
      e.running = 0
      e.runningSet = false
    } else {
      d.creditTotal += e.credit
      d.debitTotal += e.debit
      balance += e.credit - e.debit
      e.running = balance
      e.runningSet = d.openingSet
    }
    return e
  })
  d.audit = [...(ledger.audit.get(session) ?? [])]
  d.closing = d.openingSet ? balance : 0
  d.closingSet = d.openingSet
  return d
}

/** The furthest from zero a session's drawer goes: its opening, each running balance, its totals and its closing, in cents. */
function furthest(d: DrawerDay): number {
  let most = Math.max(Math.abs(d.opening), Math.abs(d.closing), Math.abs(d.creditTotal), Math.abs(d.debitTotal))
  for (const e of d.entries) if (!e.deleted) most = Math.max(most, Math.abs(e.running))
  return most
}

/**
 * Refuses a new cash movement (not yet kept) that would take its session's
 * running balance or totals past the bound: each movement may be money while
 * what the drawer adds up to is not.
 */
export function checkNewEntry(ledger: DrawerLedger, entry: DrawerEntry): void {
  const entries = new Map(ledger.entries).set(entry.session, [...(ledger.entries.get(entry.session) ?? []), entry])
  checkBalanceCents(furthest(drawerOf({ ...ledger, entries }, entry.session, '')), furthest(drawerOf(ledger, entry.session, '')))
}

/**
 * Makes a change of the ledger (an opening set, an entry deleted or
 * restored, and the carried openings after it) only when no session's drawer
 * then goes past the bound further than it did; otherwise the ledger is put
 * back as it was, in place, and the change refused.
 */
function withinBound<T>(ledger: DrawerLedger, change: () => T): T {
  const sessions = () => new Set([...ledger.entries.keys(), ...ledger.openings.keys()])
  const before = new Map([...sessions()].map((s) => [s, furthest(drawerOf(ledger, s, ''))]))
  const entries = new Map([...ledger.entries].map(([s, list]) => [s, list.map((e): [DrawerEntry, DrawerEntry] => [e, Object.assign(new DrawerEntry(), e)])]))
  const openings = new Map(ledger.openings)
  const audits = new Map([...ledger.audit].map(([s, list]) => [s, [...list]]))
  const result = change()
  try {
    for (const s of sessions()) checkBalanceCents(furthest(drawerOf(ledger, s, '')), before.get(s) ?? 0)
  } catch (error) {
    ledger.entries.clear()
    for (const [s, list] of entries) ledger.entries.set(s, list.map(([kept, was]) => Object.assign(kept, was)))
    ledger.openings.clear()
    for (const [s, o] of openings) ledger.openings.set(s, o)
    ledger.audit.clear()
    for (const [s, list] of audits) ledger.audit.set(s, list)
    throw error
  }
  return result
}

function audit(ledger: DrawerLedger, session: number, user: Pick<DemoUser, 'id' | 'username'>, at: Date, action: string, detail: string, old = '', now = ''): void {
  const list = ledger.audit.get(session) ?? []
  let id = 0
  for (const l of ledger.audit.values()) for (const a of l) id = Math.max(id, a.id)
  const created = formatDateTime(at)
  list.push(Object.assign(new DrawerAudit(), { id: id + 1, day: created.slice(0, 10), session, created, action, uid: user.id, username: user.username, detail, old, new: now }))
  ledger.audit.set(session, list)
}

const money = (cents: number) => fixedCents(fromCents(cents))

/** A cash movement of the active session, with the outcome of the drawer's kick; the caller keeps it whether the kick worked or not. */
export function recordCash(
  ledger: DrawerLedger,
  active: number,
  req: { credit: number | null; debit: number | null; note: string },
  printerName: string,
  user: Pick<DemoUser, 'id' | 'username'>,
  at: Date,
): DrawerEntry {
  if (active === 0) throw new ReplyError(NO_ACTIVE_SESSION)
  if (!isCents(req.credit) || !isCents(req.debit)) throw new ReplyError(BAD_DRAWER_AMOUNT)
  if ([...req.note].length > 60) throw new ReplyError(NOTE_TOO_LONG)
  let kickError = ''
  if (ledger.kickFailure !== null) {
    kickError = ledger.kickFailure
    ledger.kickFailure = null
  } else if (printerName.trim() === '') kickError = NO_PRINTER_FOR_DRAWER
  const created = formatDateTime(at)
  return Object.assign(new DrawerEntry(), {
    id: nextEntryId(ledger, active),
    day: created.slice(0, 10),
    session: active,
    created,
    credit: req.credit,
    debit: req.debit,
    note: req.note,
    uid: user.id,
    username: user.username,
    kickOk: kickError === '',
    kickError,
  })
}

/**
 * Sets a session's opening by hand, or carries the previous session's
 * closing; then recomputes the later carried openings. `order` is every
 * known session id, ascending. Returns the sessions recomputed.
 */
export function setOpening(
  ledger: DrawerLedger,
  order: readonly number[],
  session: number,
  source: string,
  cents: number | null,
  user: Pick<DemoUser, 'id' | 'username'>,
  at: Date,
): number[] {
  if (source !== 'manual' && source !== 'carried') throw new ReplyError(BAD_OPENING_SOURCE)
  const index = order.indexOf(session)
  if (index < 0) throw new ReplyError(UNKNOWN_SESSION)
  let value: number
  if (source === 'carried') {
    if (index === 0) throw new ReplyError(NO_PREVIOUS_SESSION)
    const previous = drawerOf(ledger, order[index - 1], '')
    if (!previous.closingSet) throw new ReplyError(NOTHING_TO_CARRY)
    value = previous.closing
  } else {
    if (!isCents(cents)) throw new ReplyError(BAD_DRAWER_AMOUNT)
    value = cents
  }
  const old = ledger.openings.get(session)
  return withinBound(ledger, () => {
    ledger.openings.set(session, { cents: value, source, setAt: formatDateTime(at), setBy: user.id, setByName: user.username })
    audit(ledger, session, user, at, 'opening.set', source, old ? money(old.cents) : '', money(value))
    return propagate(ledger, order, index, user, at)
  })
}

/** Carries closings forward from the session at `index` through the carried openings after it. */
function propagate(ledger: DrawerLedger, order: readonly number[], index: number, user: Pick<DemoUser, 'id' | 'username'>, at: Date): number[] {
  const changed: number[] = []
  for (let i = index + 1; i < order.length; i++) {
    const opening = ledger.openings.get(order[i])
    if (!opening || opening.source !== 'carried') break
    const closing = drawerOf(ledger, order[i - 1], '').closing
    if (closing === opening.cents) continue
    ledger.openings.set(order[i], { ...opening, cents: closing })
    audit(ledger, order[i], user, at, 'opening.propagate', `from session #${order[i - 1]}`, money(opening.cents), money(closing))
    changed.push(order[i])
  }
  return changed
}

/** Marks an entry deleted or restores it; later carried openings follow the new closing. */
export function toggleEntry(
  ledger: DrawerLedger,
  order: readonly number[],
  session: number,
  id: number,
  deleted: boolean,
  user: Pick<DemoUser, 'id' | 'username'>,
  at: Date,
): number[] {
  const index = order.indexOf(session)
  if (index < 0) throw new ReplyError(UNKNOWN_SESSION)
  const entry = ledger.entries.get(session)?.find((e) => e.id === id)
  if (!entry) throw new ReplyError(ENTRY_NOT_FOUND)
  if (entry.deleted === deleted) return []
  return withinBound(ledger, () => {
    entry.deleted = deleted
    entry.deletedAt = deleted ? formatDateTime(at) : ''
    entry.deletedBy = deleted ? user.id : 0
    entry.deletedByName = deleted ? user.username : ''
    const amount = `+${money(entry.credit)} / −${money(entry.debit)}`
    audit(ledger, session, user, at, deleted ? 'entry.delete' : 'entry.restore', entry.note === '' ? `Entry #${id}` : `Entry #${id}: ${entry.note}`, deleted ? amount : '', deleted ? '' : amount)
    return propagate(ledger, order, index, user, at)
  })
}

/** The reply of a drawer request: the drawer, and what else the request names. */
export function drawerReply(drawer: DrawerDay, extra: (o: SFSObject) => void = () => {}): SFSObject {
  const reply = new SFSObject()
  reply.putSFSObject('drawer', drawer.encode())
  extra(reply)
  return reply
}

export function longArray(ids: readonly number[]): SFSArray {
  const a = new SFSArray()
  for (const id of ids) a.addLong(id)
  return a
}
