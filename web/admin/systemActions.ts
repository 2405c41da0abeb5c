// What the system pages do when pressed: the questions they ask first, the
// requests they send through business 0, and the toasts they leave. The
// pages call these; tests answer the questions.
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import type { LiveSession } from './records'
import type { SessionScope, SystemBusiness } from './systemStore'
import { disconnectQuestion, displayName } from './sessionsView'
import { sendRequest } from '../foundation/business/requestOutcome'

export interface SystemAsk {
  confirm(message: string): boolean
}

export const browserAsk: SystemAsk = { confirm: (message) => globalThis.confirm(message) }

export interface SystemToasts {
  postNotificationSuccess(title: string, message: string): void
  postNotificationError(title: string, message: string): void
}

export const RESTART_QUESTION = 'Restart the server? Everyone connected will be disconnected.'
export const DISCONNECT_ALL_QUESTION = 'Disconnect every other active session? Those users will be signed out.'

export type ActionsStore = Pick<SystemBusiness, 'GLOBAL_REQUEST' | 'API_DISCONNECT_ALL' | 'API_DISCONNECT_SESSION'>

export const DEVICE_TILES = [
  { name: 'Website', deviceType: 0 },
  { name: 'Android', deviceType: 1 },
  { name: 'iOS', deviceType: 2 },
  { name: 'Desktop', deviceType: 3 },
] as const

export function createSystemActions(store: ActionsStore, toasts: () => SystemToasts, ask: SystemAsk = browserAsk) {
  /** A request with no reply fields: a success or a failure toast under one title. */
  function simple(code: number, body: SFSObject, title: string, success: string): boolean {
    const fail = (text: string) => toasts().postNotificationError(title, text)
    const id = sendRequest(store, code, body, () => toasts().postNotificationSuccess(title, success), fail)
    return id !== 0
  }

  return {
    /** Asks first: a restart signs everyone out. */
    restart(): boolean {
      if (!ask.confirm(RESTART_QUESTION)) return false
      return simple(MessageCode.MESSAGE_SYSTEM_RESTART, new SFSObject(), 'System Restart', 'System will restart shortly')
    },

    deviceUpdate(deviceType: number): boolean {
      const body = new SFSObject()
      body.putInt('deviceType', deviceType)
      return simple(MessageCode.MESSAGE_DEVICE_UPDATE, body, 'Device Update', 'Updates are currently being installed')
    },

    disconnectAllUsers(): boolean {
      if (!ask.confirm(DISCONNECT_ALL_QUESTION)) return false
      const title = 'Disconnect All Users'
      store.API_DISCONNECT_ALL(
        (count) => toasts().postNotificationSuccess(title, `${count} other session(s) signed out.`),
        (text) => toasts().postNotificationError(title, text),
      )
      return true
    },

    /** Resolves once the service answered (true: signed out), or at once with false when not confirmed. */
    disconnectSession(s: LiveSession): Promise<boolean> {
      if (!ask.confirm(disconnectQuestion(s))) return Promise.resolve(false)
      const name = displayName(s)
      return new Promise((resolve) => {
        store.API_DISCONNECT_SESSION(
          s.id,
          () => {
            toasts().postNotificationSuccess('Session disconnected', `${name} has been signed out.`)
            resolve(true)
          },
          (text) => {
            toasts().postNotificationError('Disconnect failed', text)
            resolve(false)
          },
        )
      })
    },

    disconnectOthers(n: number, scope: SessionScope): Promise<boolean> {
      if (n === 0 || !ask.confirm(`Disconnect all ${n} other session(s)? They will be signed out.`)) return Promise.resolve(false)
      return new Promise((resolve) => {
        store.API_DISCONNECT_ALL(
          (count) => {
            toasts().postNotificationSuccess('Sessions disconnected', `${count} other session(s) signed out.`)
            resolve(true)
          },
          (text) => {
            toasts().postNotificationError('Disconnect all failed', text)
            resolve(false)
          },
          scope,
        )
      })
    },
  }
}
