// The system business (business 0) of the stand-in: the company's live
// sessions with sign-out of chosen ones, the SMS credit, sends and their
// campaigns, server restart and device update requests that change
// nothing, audio transcription with a text set by the control line, staff
// users (staffUsers.ts) and the app updates (appUpdates.ts). The system
// requests here need a live session of a level 1 user on business 0.
//
// Business 0 is no demo business, so these requests do not go through
// `installArea`: the session and level are checked here, once.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StaffLevel } from '../../../web/foundation/records/foundation'
import type { DemoCompany } from '../../company'
import { ReplyError, type Handler, type PeerConnection, type RequestContext } from '../../messageService'
import { BUSINESS_UNAVAILABLE, initAdminHandler, requireSession } from '../../handshake'
import type { AreaHost } from '../area'
import { ConnectionTimes, companyLive, pushSessions, sessionsArray } from './liveSessions'
import { DEMO_CREDIT, DEMO_PARTNER_ID, NO_SUCH_CAMPAIGN, campaignFigures, checkSend, type Campaign } from './sms'
import { staffUserHandler } from './staffUsers'
import { appUpdateHandlers, newAppUpdatesState, type AppUpdatesState } from './appUpdates'
import { installAssistant } from './assistant'

export * from './sms'
export * from './staffUsers'
export * from './appUpdates'
export * from './assistant'

export const ADMIN_ONLY = 'Only a system administrator may do this.'
export const NO_SUCH_SESSION = 'That session is no longer connected.'
export const OWN_SESSION = 'This is your own sign-in; sign out instead.'
export const BAD_SCOPE = 'Choose the staff or portal sessions.'
export const BAD_DEVICE_TYPE = 'Choose a device type from 0 to 3.'
export const BAD_SAMPLE_RATE = 'The sample rate must be between 8000 and 48000 Hz.'
export const AUDIO_TOO_LONG = 'Recordings are at most 60 seconds long.'
export const NO_AUDIO = 'No audio was received.'

export const MIN_SAMPLE_RATE = 8000
export const MAX_SAMPLE_RATE = 48000
export const MAX_AUDIO_SECONDS = 60

export interface AdminAreaState {
  /** The text every transcription answers with (the control line sets it). */
  transcription: string
  campaigns: Map<number, Campaign>
  restarts: number
  deviceUpdates: number[]
  /** Where the published app updates are read from, and the last broadcasts. */
  updates: AppUpdatesState
}

const areas = new WeakMap<DemoCompany, AdminAreaState>()

export function adminOf(company: DemoCompany): AdminAreaState | undefined {
  return areas.get(company)
}

export interface AdminOptions {
  now?: () => number
}

export function installAdminArea(host: AreaHost, options: AdminOptions = {}): AdminAreaState {
  const { messages, company, sessions } = host
  const now = options.now ?? Date.now
  const times = new ConnectionTimes(now)
  const state: AdminAreaState = {
    transcription: '',
    campaigns: new Map(),
    restarts: 0,
    deviceUpdates: [],
    updates: newAppUpdatesState(() => host.mediaOrigin?.() ?? ''),
  }
  areas.set(company, state)
  let nextCampaign = 1

  function administrator(ctx: RequestContext) {
    const { user, session } = requireSession(company, sessions, ctx)
    if (ctx.businessId !== 0) throw new ReplyError(BUSINESS_UNAVAILABLE)
    if (user.level !== StaffLevel.SUPER_USER) throw new ReplyError(ADMIN_ONLY)
    return { user, session }
  }

  const admin = (handler: (req: SFSObject, ctx: RequestContext) => ReturnType<Handler>): Handler => (req, ctx) => {
    administrator(ctx)
    return handler(req, ctx)
  }

  // Sockets that went through the client's start-up (MESSAGE_INIT), and
  // those that asked for the live list: only they get the unasked pushes,
  // so a socket that speaks a few requests sees only its replies.
  const started = new Set<number>()
  const watching = new Set<number>()

  // Level 1 sessions that show the live list hear of every change of it: a
  // socket signed in, closed or signed out. Frames and closes both mark a
  // change; the list is compared a turn later, once the frame's handler has
  // bound its socket.
  let lastList = ''
  let checkQueued = false
  const checkList = () => {
    checkQueued = false
    const ids = companyLive(company, sessions).map((e) => e.conn.id)
    const open = new Set(messages.connections().filter((c) => c.open).map((c) => c.id))
    for (const set of [started, watching]) for (const id of [...set]) if (!open.has(id)) set.delete(id)
    times.forget(new Set(ids))
    const list = ids.join(',')
    if (list === lastList) return
    lastList = list
    pushSessions(company, sessions, times, now(), (conn) => watching.has(conn.id))
  }
  messages.onChange(() => {
    if (checkQueued) return
    checkQueued = true
    setTimeout(checkList, 0)
  })

  messages.handle(MessageCode.MESSAGE_INIT, (_req, ctx) => {
    started.add(ctx.connection.id)
    return undefined
  })

  /** Signs a socket's session out: its token stops working and the socket closes, so its page comes back to sign-in. */
  function signOut(conn: PeerConnection): void {
    sessions.endSessionOf(conn)
    conn.close()
  }

  messages.handle(MessageCode.MESSAGE_SYSTEM_SESSIONS, admin((_req, ctx) => {
    watching.add(ctx.connection.id)
    const reply = new SFSObject()
    reply.putSFSArray('sessions', sessionsArray(company, companyLive(company, sessions), times, ctx.connection, now()))
    return reply
  }))

  messages.handle(MessageCode.MESSAGE_SYSTEM_DISCONNECT_SESSION, admin((req, ctx) => {
    const id = req.getInt('id') ?? 0
    const own = sessions.sessionOf(ctx.connection)
    const target = companyLive(company, sessions).find((e) => e.conn.id === id)
    if (!target) throw new ReplyError(NO_SUCH_SESSION)
    // Another tab of the same sign-in shares its token: signing it out would sign the requester out too.
    if (target.conn === ctx.connection || target.session === own) throw new ReplyError(OWN_SESSION)
    signOut(target.conn)
    return { count: 1 }
  }))

  messages.handle(MessageCode.MESSAGE_SYSTEM_DISCONNECT_ALL, admin((req, ctx) => {
    const scope = req.getUtfString('scope')
    if (scope !== null && scope !== 'staff' && scope !== 'portal') throw new ReplyError(BAD_SCOPE)
    const own = sessions.sessionOf(ctx.connection)
    // The stand-in lists staff sessions only; portal sessions are not listed, so none are signed out.
    const targets = scope === 'portal' ? [] : companyLive(company, sessions).filter((e) => e.conn !== ctx.connection && e.session !== own)
    for (const t of targets) signOut(t.conn)
    return { count: targets.length }
  }))

  messages.handle(MessageCode.MESSAGE_SYSTEM_RESTART, admin(() => {
    state.restarts++
    return undefined
  }))

  messages.handle(MessageCode.MESSAGE_DEVICE_UPDATE, admin((req) => {
    const type = req.getInt('deviceType')
    if (type === null || !Number.isInteger(type) || type < 0 || type > 3) throw new ReplyError(BAD_DEVICE_TYPE)
    state.deviceUpdates.push(type)
    return undefined
  }))

  messages.handle(MessageCode.MESSAGE_ADMIN_SMS_BALANCE, admin(() => ({ credit: DEMO_CREDIT, currency: 'KES', partnerId: DEMO_PARTNER_ID, responseCode: 200 })))

  messages.handle(MessageCode.MESSAGE_ADMIN_SMS_SEND, admin((req) => {
    const { numbers, skipped } = checkSend(req.getUtfString('phone') ?? req.getText('phone') ?? '', req.getUtfString('message') ?? req.getText('message') ?? '')
    const campaign: Campaign = { id: nextCampaign++, companyCode: company.code, numbers, skipped, polls: 0 }
    state.campaigns.set(campaign.id, campaign)
    const reply = new SFSObject()
    reply.putLong('campaignId', campaign.id)
    reply.putInt('queued', numbers.length)
    reply.putInt('skipped', skipped)
    return reply
  }))

  messages.handle(MessageCode.MESSAGE_ADMIN_SMS_CAMPAIGN, admin((req) => {
    const campaign = state.campaigns.get(req.getLong('campaignId') ?? 0)
    if (!campaign || campaign.companyCode !== company.code) throw new ReplyError(NO_SUCH_CAMPAIGN)
    return campaignFigures(campaign)
  }))

  messages.handle(MessageCode.MESSAGE_AUDIO_TRANSCRIBE, admin((req) => {
    const rate = req.getInt('sampleRate') ?? 0
    if (!Number.isInteger(rate) || rate < MIN_SAMPLE_RATE || rate > MAX_SAMPLE_RATE) throw new ReplyError(BAD_SAMPLE_RATE)
    const audio = req.getByteArray('audioData')
    if (!audio || audio.length < 4) throw new ReplyError(NO_AUDIO)
    // 32-bit samples.
    if (audio.length / 4 > rate * MAX_AUDIO_SECONDS) throw new ReplyError(AUDIO_TOO_LONG)
    return { transcription: state.transcription }
  }))

  messages.handle(MessageCode.MESSAGE_ADMIN_CREATE_UPDATE_USER, staffUserHandler(company, sessions, { now, limits: host.signInLimiter }))
  installAssistant(host, { now })

  const updates = appUpdateHandlers(company, sessions, state.updates, now)
  messages.handle(MessageCode.MESSAGE_ASSET_VERSION_GET, updates.assetGet)
  messages.handle(MessageCode.MESSAGE_ASSET_VERSION_BROADCAST, updates.assetBroadcast)
  messages.handle(MessageCode.MESSAGE_NATIVE_VERSION_GET, updates.nativeGet)
  messages.handle(MessageCode.MESSAGE_NATIVE_VERSION_BROADCAST, updates.nativeBroadcast)

  // One metrics push follows the system business's initialisation on a started client.
  const init = initAdminHandler(company, sessions)
  messages.handle(MessageCode.MESSAGE_INIT_ADMIN, async (req, ctx) => {
    const reply = await init(req, ctx)
    if (ctx.businessId === 0 && started.has(ctx.connection.id)) setTimeout(() => ctx.connection.open && ctx.connection.send(metricsPush(now())), 0)
    return reply
  })

  return state
}

export function metricsPush(at: number): SFSObject {
  const push = new SFSObject()
  push.putInt('c', MessageCode.MESSAGE_SYSTEM_METRICS)
  push.putInt('b', 0)
  const metrics = new SFSObject()
  const system = new SFSObject()
  system.putLong('mid', 1)
  system.putLong('mts', at)
  system.putLong('ramVss', 512 * 1024 * 1024)
  system.putUtfString('bootTime', new Date(at - 3_600_000).toISOString())
  metrics.putSFSObject('system', system)
  const thread = new SFSObject()
  thread.putLong('tid', 1)
  thread.putLong('mid', 1)
  thread.putLong('mts', at)
  const threads = new SFSObject()
  threads.putSFSObject('1', thread)
  metrics.putSFSObject('threads', threads)
  const pool = new SFSObject()
  pool.putLong('arenaSize', 64 * 1024 * 1024)
  pool.putLong('arenaUsed', 8 * 1024 * 1024)
  pool.putDouble('arenaUtilization', 0.125)
  pool.putSFSObject('classes', new SFSObject())
  metrics.putSFSObject('bufferPool', pool)
  push.putSFSObject('metrics', metrics)
  return push
}

/** The control line "transcription <text>": what every later transcription answers. Null for any other line. */
export function runAdminControl(company: DemoCompany, line: string): string | null {
  const m = /^\s*transcription(?:\s+(.*))?$/.exec(line)
  if (!m) return null
  const area = adminOf(company)
  if (!area) throw new Error('no system business')
  area.transcription = (m[1] ?? '').trim()
  return `transcriptions now answer "${area.transcription}"`
}
