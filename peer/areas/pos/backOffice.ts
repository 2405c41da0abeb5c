// The back office's requests of the stand-in: stopping, resuming and rolling
// the selling session (2007-2009), and the cash drawer (2027-2030). The
// permissions that hide these pages in the client are enforced here:
// "sidebar.sessions" for the sessions, "sidebar.drawer" to read the drawer
// and record cash, "drawer.manage" to set openings and delete or restore
// entries. Each session change pushes `sessions` and `activeSession` before
// the reply.
import { roundQuantity } from '../../../web/foundation/format/money'
import { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime, todayDate } from '../../../web/foundation/format/date'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { ActiveSession, PosSession, PosSettings, SessionDetails, StockSheet, StockSheetDetails, StockSheetItem } from '../../../web/pos/core/records/index'
import type { DrawerEntry } from '../../../web/pos/core/records/index'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import { syncChange } from '../../businessSync'
import { upsertUpdate } from '../../wire'
import type { AreaHandler, AreaHost, AreaRequest } from '../area'
import { holdsPermission, NOT_PERMITTED } from '../../permissions'
import { checkNewEntry, drawerOf, drawerReply, longArray, recordCash, setOpening, toggleEntry, UNKNOWN_SESSION, type DrawerLedger } from './drawer'

export const NO_LIVE_SESSION = 'There is no live session to stop.'
export const SESSION_IS_LIVE = 'A session is live already: stop it before resuming.'
export const NO_SESSION_TO_RESUME = 'There is no stopped session to resume.'

export const DRAWER_MANAGE = 'drawer.manage'

// The check every request of the point of sale makes, shared with the generic record request.
export { holdsPermission, NOT_PERMITTED }

/** What the handlers share: the stand-in (for pushes of the one-record collections) and the ledger. */
export interface BackOffice {
  host: AreaHost
  ledger: DrawerLedger
  /** When each session started, for dating stock sheets in range requests. */
  sessionStarts: Map<string, string>
  now: () => Date
  /** Keeps a new cash movement. */
  recorded: (entry: DrawerEntry) => void
}

function requirePermission(bo: BackOffice, ctx: AreaRequest, name: string): void {
  if (!holdsPermission(bo.host.company, ctx.user.id, ctx.business.id, name)) throw new ReplyError(NOT_PERMITTED)
}

function activeOf(ctx: AreaRequest, company: DemoCompany): ActiveSession {
  const col = company.collectionsOf(ctx.business.id).get('activeSession')
  return col?.kind === 'dict' ? new ActiveSession().decode(col.record) : new ActiveSession()
}

/** A session kept now or in the older months. */
function sessionOf(bo: BackOffice, ctx: AreaRequest, id: number): PosSession | undefined {
  const key = String(id)
  const record = ctx.records('sessions').get(key) ?? bo.host.company.history.get(ctx.business.id)?.get('sessions')?.get(key)
  return record ? new PosSession().decode(record) : undefined
}

/** Every session id by start, then id (the previous session of one is the one before it here). */
function sessionOrder(bo: BackOffice, ctx: AreaRequest): number[] {
  const started = new Map<number, string>()
  const add = (records: Map<string, SFSObject> | undefined) => {
    for (const [k, r] of records ?? []) if (Number.isSafeInteger(Number(k)) && Number(k) > 0) started.set(Number(k), r.getUtfString('started') ?? '')
  }
  add(bo.host.company.history.get(ctx.business.id)?.get('sessions'))
  add(ctx.records('sessions'))
  return [...started].sort((a, b) => (a[1] < b[1] ? -1 : a[1] > b[1] ? 1 : a[0] - b[0])).map(([id]) => id)
}

function saveActive(bo: BackOffice, ctx: AreaRequest, active: ActiveSession): void {
  const collections = bo.host.company.collectionsOf(ctx.business.id)
  const record = active.encode()
  syncChange(bo.host.company, bo.host.sessions, ctx.business.id, [upsertUpdate(ctx.business.id, 'activeSession', { kind: 'dict', record })], () => {
    collections.set('activeSession', { kind: 'dict', record })
  })
}

function nextId(bo: BackOffice, ctx: AreaRequest, name: string): number {
  let max = 0
  for (const k of ctx.records(name).keys()) max = Math.max(max, Number(k) || 0)
  for (const k of bo.host.company.history.get(ctx.business.id)?.get(name)?.keys() ?? []) max = Math.max(max, Number(k) || 0)
  return max + 1
}

function stop(session: PosSession, at: Date): PosSession {
  session.status = 1
  session.stopped = formatDateTime(at)
  return session
}

/** 2007: stops the live session. */
const stopSession = (bo: BackOffice): AreaHandler => (_req, ctx) => {
  requirePermission(bo, ctx, 'sidebar.sessions')
  const active = activeOf(ctx, bo.host.company)
  const session = sessionOf(bo, ctx, active.session)
  if (!session || session.status !== 0) throw new ReplyError(NO_LIVE_SESSION)
  ctx.save('sessions', [[session.id, stop(session, bo.now()).encode()]])
  saveActive(bo, ctx, active)
  return new SFSObject()
}

/** 2008: resumes the current session when it is stopped; the request names none. */
const resumeSession = (bo: BackOffice): AreaHandler => (_req, ctx) => {
  requirePermission(bo, ctx, 'sidebar.sessions')
  const active = activeOf(ctx, bo.host.company)
  const session = sessionOf(bo, ctx, active.session)
  if (!session) throw new ReplyError(NO_SESSION_TO_RESUME)
  if (session.status === 0) throw new ReplyError(SESSION_IS_LIVE)
  session.status = 0
  session.stopped = ''
  ctx.save('sessions', [[session.id, session.encode()]])
  saveActive(bo, ctx, active)
  return new SFSObject()
}

/** 2009: stops the live session (if one is) and opens the next with its stock sheet, opening at the last closing counts. */
const rollSession = (bo: BackOffice): AreaHandler => (_req, ctx) => {
  requirePermission(bo, ctx, 'sidebar.sessions')
  const at = bo.now()
  const active = activeOf(ctx, bo.host.company)
  const current = sessionOf(bo, ctx, active.session)
  const changed: [number, SFSObject][] = []
  if (current && current.status === 0) changed.push([current.id, stop(current, at).encode()])

  const previousSheet = current ? ctx.records('stocksheets').get(String(current.stocksheet)) : undefined
  const previous = previousSheet ? StockSheetDetails.fromBytes(new StockSheet().decode(previousSheet).details) : new StockSheetDetails()
  const sheetDetails = new StockSheetDetails()
  for (const [id, item] of previous.items) {
    // The counted closing when there is one, else what the figures leave.
    const open = item.close > 0 ? item.close : roundQuantity(item.open + item.add - item.sold)
    sheetDetails.items.set(id, Object.assign(new StockSheetItem(), { id, open, total: open, buy: item.buy }))
  }
  const id = nextId(bo, ctx, 'sessions')
  const sheetId = nextId(bo, ctx, 'stocksheets')
  const started = formatDateTime(at)
  const details = Object.assign(new SessionDetails(), { stocksheet: sheetId })
  const session = Object.assign(new PosSession(), { id, stocksheet: sheetId, status: 0, started, stopped: '', details: details.toBytes() })
  changed.push([id, session.encode()])
  bo.sessionStarts.set(String(id), started)

  // The new drawer opens with what the last one closed with, when that is known.
  if (current && drawerOf(bo.ledger, current.id, '').closingSet) setOpening(bo.ledger, [...sessionOrder(bo, ctx), id], id, 'carried', 0, ctx.user, at)

  ctx.save('stocksheets', [[sheetId, Object.assign(new StockSheet(), { id: sheetId, session: id, details: sheetDetails.toBytes() }).encode()]])
  ctx.save('sessions', changed)
  saveActive(bo, ctx, Object.assign(new ActiveSession(), { session: id, stocksheet: sheetId, deliveries: '', created: started }))
  return new SFSObject()
}

const today = (bo: BackOffice) => todayDate(bo.now())
const dayOfRequest = (bo: BackOffice, req: SFSObject) => req.getUtfString('day') || today(bo)

/** 2027: the drawer of the named session (the active one for 0). */
const drawerDay = (bo: BackOffice): AreaHandler => (req, ctx) => {
  requirePermission(bo, ctx, 'sidebar.drawer')
  const asked = req.getLong('session') ?? 0
  const session = asked === 0 ? activeOf(ctx, bo.host.company).session : asked
  if (session !== 0 && !sessionOf(bo, ctx, session)) throw new ReplyError(UNKNOWN_SESSION)
  return drawerReply(drawerOf(bo.ledger, session, dayOfRequest(bo, req)))
}

/** 2028: records cash in the active session and kicks the drawer through the receipt printer's controller. */
const drawerOpen = (bo: BackOffice): AreaHandler => (req, ctx) => {
  requirePermission(bo, ctx, 'sidebar.drawer')
  const active = activeOf(ctx, bo.host.company)
  const settingsCol = bo.host.company.collectionsOf(ctx.business.id).get('posSettings')
  const settings = settingsCol?.kind === 'dict' ? new PosSettings().decode(settingsCol.record) : new PosSettings()
  const entry = recordCash(
    bo.ledger,
    // A stopped session takes no cash, as it takes no sales.
    sessionOf(bo, ctx, active.session)?.status === 0 ? active.session : 0,
    { credit: req.getLong('credit'), debit: req.getLong('debit'), note: req.getUtfString('note') ?? '' },
    settings.printerName,
    ctx.user,
    bo.now(),
  )
  checkNewEntry(bo.ledger, entry)
  bo.recorded(entry)
  return drawerReply(drawerOf(bo.ledger, active.session, today(bo)), (o) => o.putSFSObject('entry', entry.encode()))
}

/** 2029: sets the opening by hand or carries the previous session's closing. */
const drawerOpening = (bo: BackOffice): AreaHandler => (req, ctx) => {
  requirePermission(bo, ctx, DRAWER_MANAGE)
  const session = req.getLong('session') ?? 0
  const propagated = setOpening(bo.ledger, sessionOrder(bo, ctx), session, req.getUtfString('source') ?? '', req.getLong('opening'), ctx.user, bo.now())
  return drawerReply(drawerOf(bo.ledger, session, dayOfRequest(bo, req)), (o) => o.putSFSArray('propagated', longArray(propagated)))
}

/** 2030: marks an entry deleted or restores it. */
const drawerEntryToggle = (bo: BackOffice): AreaHandler => (req, ctx) => {
  requirePermission(bo, ctx, DRAWER_MANAGE)
  const session = req.getLong('session') ?? 0
  toggleEntry(bo.ledger, sessionOrder(bo, ctx), session, req.getLong('id') ?? 0, req.getBool('deleted') ?? false, ctx.user, bo.now())
  return drawerReply(drawerOf(bo.ledger, session, today(bo)))
}

export function backOfficeHandlers(bo: BackOffice): Record<number, AreaHandler> {
  return {
    [MessageCode.MESSAGE_POS_STOP_SESSION]: stopSession(bo),
    [MessageCode.MESSAGE_POS_RESUME_SESSION]: resumeSession(bo),
    [MessageCode.MESSAGE_POS_ROLLOVER_SESSION]: rollSession(bo),
    [MessageCode.MESSAGE_POS_DRAWER_DAY]: drawerDay(bo),
    [MessageCode.MESSAGE_POS_DRAWER_OPEN]: drawerOpen(bo),
    [MessageCode.MESSAGE_POS_DRAWER_OPENING]: drawerOpening(bo),
    [MessageCode.MESSAGE_POS_DRAWER_ENTRY]: drawerEntryToggle(bo),
  }
}
