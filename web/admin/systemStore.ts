// Business 0 as the administration pages use it: the foundation's system
// store (its collections and the version hand-off) plus the pushed metrics,
// the live sessions, the SMS manager's state and the system requests. Every
// request goes through the store's GLOBAL_REQUEST, so it carries "b" 0.
import { SFSDataType, SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { createSystemBusiness, type SystemStore } from '../foundation/business/moduleStores'
import type { BusinessStoreContext } from '../foundation/business/types'
import { readDouble, readInt, readLong, readText } from '../foundation/records/wire'
import { useTlrState } from '../foundation/state/tlrState'
import {
  BufferPoolMetrics,
  PORTAL_KIND,
  SystemMetrics,
  ThreadMetrics,
  decodeLiveSessions,
  decodeThreadMetrics,
  type CampaignResult,
  type LiveSession,
} from './records'
import { newAdminUiState } from './adminUiState'
import { blankUserForm, loginToggleBody, userSaveBody } from './staffAdmin'
import type { StaffUser } from '../foundation/records/foundation'
import { SYSTEM_SIDEBAR } from './sidebars'
import { sendRequest } from '../foundation/business/requestOutcome'

export type SessionScope = 'staff' | 'portal'

export interface SmsManagerState {
  balance: number
  currency: string
  partnerId: string
  responseCode: number
  balanceLoading: boolean
  balanceError: string
  balanceUpdatedAt: number
  sending: boolean
  sendError: string
  lastResult: CampaignResult | null
}

/** What the store needs beyond the connection: toasts and the window's events. */
export interface SystemEnvironment {
  postNotificationSuccess(title: string, message: string): void
  postNotificationError(title: string, message: string): void
  dispatchWindowEvent(name: string, detail: unknown): void
}

export const browserSystemEnvironment = (): SystemEnvironment => ({
  postNotificationSuccess: (title, message) => useTlrState().comm.postNotificationSuccess(title, message),
  postNotificationError: (title, message) => useTlrState().comm.postNotificationError(title, message),
  dispatchWindowEvent: (name, detail) => {
    globalThis.dispatchEvent?.(new CustomEvent(name, { detail }))
  },
})

export const TRANSCRIPTION_RECEIVED = 'transcriptionReceived'
export const TRANSCRIPTION_ERROR = 'transcriptionError'

export function newSmsManager(): SmsManagerState {
  return {
    balance: 0,
    currency: 'KES',
    partnerId: '',
    responseCode: 0,
    balanceLoading: false,
    balanceError: '',
    balanceUpdatedAt: 0,
    sending: false,
    sendError: '',
    lastResult: null,
  }
}

/** True when a session belongs to the scope; no scope takes every session. */
export const inScope = (s: LiveSession, scope?: SessionScope): boolean =>
  scope === undefined || (scope === 'portal') === (s.kind === PORTAL_KIND)

/**
 * The campaign's status text. The reply's own "status" is the envelope's
 * success flag, so the text travels as "campaignStatus"; a "status" that
 * holds a text (not the flag) is read as well. Empty when neither is there.
 */
export function campaignStatusOf(reply: SFSObject): string {
  const own = readText(reply, 'campaignStatus')
  if (own !== '') return own
  const type = reply.getType('status')
  return type === SFSDataType.UTF_STRING || type === SFSDataType.TEXT ? readText(reply, 'status') : ''
}

/** Business 0 with the administration's members, made at once (tests, and pages' own stores). */
export function createAdminSystemBusiness(ctx: BusinessStoreContext, env: () => SystemEnvironment = browserSystemEnvironment) {
  return extendSystemBusiness(createSystemBusiness(ctx), ctx, env)
}

/** Adds the administration's members to the foundation's store of business 0, in place. */
export function extendSystemBusiness(store: SystemStore, ctx: BusinessStoreContext, env: () => SystemEnvironment = browserSystemEnvironment) {
  const baseProcess = store.processMessage.bind(store)

  const send = (code: number, body: SFSObject, ok: (reply: SFSObject) => void, fail: (text: string) => void): number => sendRequest(store, code, body, ok, fail)

  const members = {
    systemMetrics: new SystemMetrics(),
    threadMetrics: new Map<number, ThreadMetrics>(),
    bufferPoolMetrics: new BufferPoolMetrics(),
    activeSessions: [] as LiveSession[],
    sessionsLoading: false,
    sessionsError: '',
    sessionsUpdatedAt: 0,
    smsManager: newSmsManager(),
    uiState: newAdminUiState(),

    makeAdminRoutes() {
      full.adminRoutes = SYSTEM_SIDEBAR.map((r) => ({ ...r }))
    },

    processMessage(code: number, message: SFSObject) {
      if (code === MessageCode.MESSAGE_SYSTEM_SESSIONS_UPDATE) {
        full.activeSessions = decodeLiveSessions(message.getSFSArray('sessions'))
        full.sessionsLoading = false
        full.sessionsError = ''
        full.sessionsUpdatedAt = ctx.now()
      } else if (code === MessageCode.MESSAGE_SYSTEM_METRICS) {
        const metrics = message.getSFSObject('metrics')
        if (!metrics) return
        const system = metrics.getSFSObject('system')
        if (system) full.systemMetrics = new SystemMetrics().decode(system)
        const pool = metrics.getSFSObject('bufferPool')
        if (pool) full.bufferPoolMetrics = new BufferPoolMetrics().decode(pool)
        if (metrics.containsKey('threads')) full.threadMetrics = decodeThreadMetrics(metrics.getSFSObject('threads'))
      } else {
        baseProcess(code, message)
      }
    },

    API_SESSIONS(): number {
      full.sessionsLoading = true
      full.sessionsError = ''
      return send(
        MessageCode.MESSAGE_SYSTEM_SESSIONS,
        new SFSObject(),
        (reply) => {
          full.activeSessions = decodeLiveSessions(reply.getSFSArray('sessions'))
          full.sessionsLoading = false
          full.sessionsUpdatedAt = ctx.now()
        },
        (text) => {
          full.sessionsLoading = false
          full.sessionsError = text
        },
      )
    },

    API_DISCONNECT_SESSION(id: number, ok: () => void, fail: (text: string) => void): number {
      const body = new SFSObject()
      body.putInt('id', id)
      return send(
        MessageCode.MESSAGE_SYSTEM_DISCONNECT_SESSION,
        body,
        () => {
          full.activeSessions = full.activeSessions.filter((s) => s.id !== id)
          ok()
        },
        fail,
      )
    },

    API_DISCONNECT_ALL(ok: (count: number) => void, fail: (text: string) => void, scope?: SessionScope): number {
      const body = new SFSObject()
      if (scope !== undefined) body.putUtfString('scope', scope)
      return send(
        MessageCode.MESSAGE_SYSTEM_DISCONNECT_ALL,
        body,
        (reply) => {
          full.activeSessions = full.activeSessions.filter((s) => s.isSelf || !inScope(s, scope))
          ok(readInt(reply, 'count'))
        },
        fail,
      )
    },

    API_SMS_BALANCE(): number {
      const sms = full.smsManager
      sms.balanceLoading = true
      sms.balanceError = ''
      return send(
        MessageCode.MESSAGE_ADMIN_SMS_BALANCE,
        new SFSObject(),
        (reply) => {
          sms.balance = readDouble(reply, 'credit')
          sms.currency = readText(reply, 'currency') || 'KES'
          sms.partnerId = readText(reply, 'partnerId')
          sms.responseCode = readInt(reply, 'responseCode')
          sms.balanceUpdatedAt = ctx.now()
          sms.balanceLoading = false
        },
        (text) => {
          sms.balanceLoading = false
          sms.balanceError = text
        },
      )
    },

    API_SMS_SEND(phones: string, message: string): number {
      const sms = full.smsManager
      sms.sending = true
      sms.sendError = ''
      sms.lastResult = null
      const body = new SFSObject()
      body.putUtfString('phone', phones)
      body.putUtfString('message', message)
      return send(
        MessageCode.MESSAGE_ADMIN_SMS_SEND,
        body,
        (reply) => {
          const queued = readInt(reply, 'queued')
          const skipped = readInt(reply, 'skipped')
          sms.sending = false
          sms.lastResult = {
            campaignId: readLong(reply, 'campaignId'),
            status: 'queued',
            total: queued + skipped,
            queued,
            skipped,
            sent: 0,
            delivered: 0,
            failed: 0,
            unknown: 0,
          }
        },
        (text) => {
          sms.sending = false
          sms.sendError = text
        },
      )
    },

    /** Asks for the figures of the current campaign; a reply for a campaign no longer current is dropped, failures are ignored. */
    API_SMS_CAMPAIGN_STATUS(campaignId: number): number {
      const sms = full.smsManager
      if (!sms.lastResult || sms.lastResult.campaignId !== campaignId) return 0
      const body = new SFSObject()
      body.putLong('campaignId', campaignId)
      return full.GLOBAL_REQUEST(MessageCode.MESSAGE_ADMIN_SMS_CAMPAIGN, body, (reply) => {
        const r = sms.lastResult
        if (!r || r.campaignId !== campaignId) return
        r.status = campaignStatusOf(reply) || r.status
        r.total = readInt(reply, 'total')
        r.queued = readInt(reply, 'queued')
        r.sent = readInt(reply, 'sent')
        r.delivered = readInt(reply, 'delivered')
        r.failed = readInt(reply, 'failed')
        r.unknown = readInt(reply, 'unknown')
      })
    },

    /**
     * Answers through the window events that dictation waits for, each
     * naming the request it answers, so that a late answer is never taken
     * for the next one's.
     */
    API_TRANSCRIBE_AUDIO(audio: Uint8Array, sampleRate: number): number {
      const body = new SFSObject()
      body.putInt('sampleRate', sampleRate)
      body.putByteArray('audioData', audio)
      let requestId = 0
      requestId = send(
        MessageCode.MESSAGE_AUDIO_TRANSCRIBE,
        body,
        (reply) => env().dispatchWindowEvent(TRANSCRIPTION_RECEIVED, { requestId, transcription: readText(reply, 'transcription') }),
        (text) => {
          env().dispatchWindowEvent(TRANSCRIPTION_ERROR, { requestId, error: text })
          env().postNotificationError('Audio Transcription', text)
        },
      )
      return requestId
    },

    /** Saves the form as a new user with the ticked permissions. */
    API_CREATE_USER(): number {
      return saveUser('create')
    },

    /** Saves the form over the selected user with the ticked permissions. */
    API_UPDATE_USER(): number {
      return saveUser('update')
    },

    /** Saves a user with the login flag flipped, its grants kept and no new password or PIN. */
    API_TOGGLE_LOGIN(user: StaffUser): number {
      const title = 'Update User'
      return send(
        MessageCode.MESSAGE_ADMIN_CREATE_UPDATE_USER,
        loginToggleBody(user, full.allUsersPermissions),
        () => env().postNotificationSuccess(title, 'User updated succesfully!'),
        (text) => env().postNotificationError(title, text),
      )
    },

    // Permissions are kept by the service alone; the pages' calls change nothing here.
    API_CREATE_PERMISSION() {},
    API_MODIFY_PERMISSION() {},
    API_DELETE_PERMISSION() {},
  }
  const full = Object.assign(store, members)

  function saveUser(kind: 'create' | 'update'): number {
    const ui = full.uiState
    const flag = kind === 'create' ? 'submittingCreateUser' : 'submittingUpdateUser'
    const title = kind === 'create' ? 'Create User' : 'Update User'
    ui[flag] = true
    const id = kind === 'create' ? 0 : (ui.selectedUserId ?? 0)
    return send(
      MessageCode.MESSAGE_ADMIN_CREATE_UPDATE_USER,
      userSaveBody(id, ui.formData, ui.selectedPermissions),
      () => {
        ui[flag] = false
        if (kind === 'update') ui.selectedUserId = 0
        ui.formData = blankUserForm()
        ui.selectedPermissions = new Set()
        ui.showPassword = false
        env().postNotificationSuccess(title, kind === 'create' ? 'User created succesfully!' : 'User updated succesfully!')
        ui.currentView = 'list'
      },
      (text) => {
        ui[flag] = false
        env().postNotificationError(title, text)
      },
    )
  }

  return full
}

export type SystemBusiness = ReturnType<typeof createAdminSystemBusiness>
