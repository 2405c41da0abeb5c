// The staff session's requests: sign-in by password (`API_LOGIN`) or PIN
// (`API_LOGIN_PIN`) and sign-out (`API_LOGOUT`), all through the system
// business. Each success ends in a page reload; the new page load resumes or
// forgets the session from web storage.
import { SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { PageLoadState } from '../boot/pageLoadState'
import { BUSINESS_ID_KEY, TOKEN_KEY, USER_ID_KEY, type AuthSlice } from '../boot/authState'
import type { SafeStorage } from '../boot/storage'

type Request = (code: number, message: SFSObject, onSuccess?: (reply: SFSObject) => void, onFailed?: (error: string | null) => void) => number

export interface SessionDeps {
  auth: AuthSlice
  device: { deviceType: number; deviceVersion: string; deviceOsName: string }
  comm: { reloadPage: boolean }
  /** The system business's `GLOBAL_REQUEST` ("b" 0). */
  systemRequest: Request
  storage: SafeStorage
  /** Forgets the customer portal's session (a staff sign-in replaces it). */
  clearPortal?: () => void
  setTimeout?: (fn: () => void, ms: number) => unknown
}

export const NO_SESSION_IN_REPLY = 'The service did not start a session. Please try again.'

export interface SessionActions {
  API_LOGIN(credentials: SFSObject): number
  API_LOGIN_PIN(credentials: SFSObject): number
  API_LOGOUT(): number
  /**
   * Ends the stored session on the service before its keys are dropped
   * (switching company); resolves on the reply, on failure, when there is no
   * session, or after `waitMs` without an answer.
   */
  endServiceSession(waitMs?: number): Promise<void>
}

export function createSessionActions(deps: SessionDeps): SessionActions {
  const { auth, device, comm, storage } = deps
  const later = deps.setTimeout ?? ((fn: () => void, ms: number) => setTimeout(fn, ms))

  function signIn(code: number, credentials: SFSObject): number {
    auth.loginWorking = true
    credentials.putInt('dt', device.deviceType)
    credentials.putUtfString('dv', device.deviceVersion)
    credentials.putUtfString('os', device.deviceOsName)
    return deps.systemRequest(
      code,
      credentials,
      (reply) => {
        const token = reply.getUtfString('tk') ?? ''
        const uid = reply.getLong('uid') ?? 0
        // A reply without a session would only bring the sign-in page back.
        if (token === '' || !Number.isSafeInteger(uid) || uid <= 0) {
          auth.loginError = NO_SESSION_IN_REPLY
          auth.loginWorking = false
          return
        }
        storage.set(TOKEN_KEY, token)
        storage.set(USER_ID_KEY, String(uid))
        storage.set(BUSINESS_ID_KEY, String(reply.getInt('bi') ?? 0))
        deps.clearPortal?.()
        auth.loginWorking = false
        auth.pageLoadState = PageLoadState.SYNCHRONIZING
        comm.reloadPage = true
      },
      (error) => {
        auth.loginError = error ?? ''
        auth.loginWorking = false
      },
    )
  }

  function API_LOGOUT(): number {
    auth.logoutWorking = true
    return deps.systemRequest(
      MessageCode.MESSAGE_LOGOUT,
      new SFSObject(),
      () => {
        auth.logoutWorking = false
        auth.logoutUser()
        auth.pageLoadState = PageLoadState.SYNCHRONIZING
        comm.reloadPage = true
      },
      () => {
        auth.logoutWorking = false
      },
    )
  }

  function endServiceSession(waitMs = 3000): Promise<void> {
    if (auth.token === '') return Promise.resolve()
    return new Promise((resolve) => {
      const sent = deps.systemRequest(MessageCode.MESSAGE_LOGOUT, new SFSObject(), () => resolve(), () => resolve())
      if (sent === 0) resolve()
      else later(resolve, waitMs)
    })
  }

  return {
    API_LOGIN: (credentials) => signIn(MessageCode.MESSAGE_LOGIN, credentials),
    API_LOGIN_PIN: (credentials) => signIn(MessageCode.MESSAGE_LOGIN_PIN, credentials),
    API_LOGOUT,
    endServiceSession,
  }
}
