// The `portal` slice of the client store: the customer's portal session
// beside the staff one, with its own token, storage keys and requests
// (sent on the connection directly, so their envelope has no business id),
// and the administrators' operations on portal accounts.
import { reactive } from 'vue'
import { SFSObject, sfsToJson } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { PageLoadState } from '../foundation/boot/pageLoadState'
import type { PortalBusiness } from '../foundation/auth/portalSignIn'
import type { PortalClient, PortalDeps } from '../foundation/auth/portalClient'
import { emptySession, readSession, removeSession, writeSession, type PortalSessionInfo } from '../foundation/auth/portalSession'
import { useTlrState } from '../foundation/state/tlrState'
import { isPlain, listOf, numberOf, textOf, type Plain } from './portalRows'
import { sessionFromReply } from './portalSession'
import { createPortalAdmin, type PortalAdminOps, type PortalAdminState } from './portalAdmin'

export type { PortalDeps }

export const NO_PORTAL_SESSION = 'No portal session'
export const NOT_CONNECTED = 'There is no connection to the service. Please try again.'
export const NO_SESSION_IN_REPLY = 'The service did not start a portal session. Please try again.'
/** How long sign-out waits for the service before forgetting the session anyway. */
export const LOGOUT_WAIT_MS = 3000

export interface PortalState extends PortalSessionInfo, PortalAdminState {
  loggedIn: boolean
  loading: boolean
  error: string
  businesses: PortalBusiness[]
  businessesLoading: boolean
  dashboard: Plain | null
  pageData: Plain | null
  pageLoading: boolean
  pageError: string
}

export interface ContractSigning {
  signed: boolean
  signedAt: string
}

export interface PortalOps extends PortalClient, PortalAdminOps {
  saveSession(session: PortalSessionInfo): void
  init(): Promise<void>
  page(name: string, limit?: number, offset?: number): Promise<void>
  sale(ticketId: number): Promise<Plain>
  changePassword(current: string, next: string): Promise<void>
  signRentalContract(): Promise<ContractSigning>
  logout(): Promise<void>
}

export type PortalSlice = PortalState & PortalOps

/** The portal's state in the client store; the portal's pages show only once it has arrived. */
export function usePortal(): PortalSlice {
  const portal = useTlrState().portal
  if (!portal) throw new Error('The portal state has not been loaded')
  return portal as PortalSlice
}

/** An operation's failure: the service's text (empty when it gave none). */
export class PortalRequestError extends Error {}

export const errorText = (e: unknown): string => (e instanceof Error ? e.message : '')

function businessesOf(v: unknown): PortalBusiness[] {
  return listOf(v).map((b) => ({ businessId: numberOf(b.businessId), kind: textOf(b.kind), name: textOf(b.name) }))
}

export function createPortalState(deps: PortalDeps): PortalSlice {
  const later = deps.setTimeout ?? ((fn: () => void, ms: number) => setTimeout(fn, ms))

  /** Sends a request and settles with the reply as plain values, or the service's text. */
  function request(code: number, fill?: (m: SFSObject) => void): Promise<Plain> {
    return new Promise((resolve, reject) => {
      const m = new SFSObject()
      fill?.(m)
      const sent = deps.sendMessageRequest(
        code,
        m,
        (reply) => {
          const plain = sfsToJson(reply)
          resolve(isPlain(plain) ? plain : {})
        },
        (error) => reject(new PortalRequestError(error ?? '')),
      )
      if (sent === 0) reject(new PortalRequestError(NOT_CONNECTED))
    })
  }

  const s: PortalSlice = reactive({
    ...emptySession(),
    loggedIn: false,
    loading: false,
    error: '',
    businesses: [] as PortalBusiness[],
    businessesLoading: false,
    dashboard: null as Plain | null,
    pageData: null as Plain | null,
    pageLoading: false,
    pageError: '',

    restore() {
      Object.assign(s, readSession(deps.storage))
    },

    saveSession(session: PortalSessionInfo) {
      Object.assign(s, session)
      writeSession(deps.storage, session)
    },

    clearSession() {
      Object.assign(s, emptySession())
      s.loggedIn = false
      s.dashboard = null
      s.pageData = null
      removeSession(deps.storage)
    },

    clear() {
      s.clearSession()
    },

    async loadBusinesses() {
      s.businessesLoading = true
      try {
        const reply = await request(MessageCode.MESSAGE_PORTAL_BUSINESSES)
        s.businesses = businessesOf(reply.businesses)
      } catch {
        // the sign-in page then offers no business; nothing else depends on it
      } finally {
        s.businessesLoading = false
      }
    },

    async login(kind: string, businessId: number, phone: string, password: string) {
      s.loading = true
      s.error = ''
      try {
        const reply = await request(MessageCode.MESSAGE_PORTAL_LOGIN, (m) => {
          m.putUtfString('kind', kind)
          m.putLong('businessId', businessId)
          m.putUtfString('phone', phone)
          m.putUtfString('password', password)
          m.putInt('dt', deps.device.deviceType)
          m.putUtfString('dv', deps.device.deviceVersion)
          m.putUtfString('os', deps.device.deviceOsName)
        })
        const session = sessionFromReply(reply)
        // A reply without a token would only bring the sign-in page back after the reload.
        if (session.token === '') throw new PortalRequestError(NO_SESSION_IN_REPLY)
        s.saveSession(session)
        s.loggedIn = true
        // The staff session ends; its keys go, the portal's just written stay.
        deps.auth.logoutUser()
        // The loader shows until the reload, not the routes of the old page.
        deps.auth.pageLoadState = PageLoadState.SYNCHRONIZING
        deps.reload()
      } catch (e) {
        s.error = errorText(e)
        s.loading = false
        throw e
      }
    },

    async auth() {
      if (s.token === '') throw new PortalRequestError(NO_PORTAL_SESSION)
      const current: PortalSessionInfo = readSessionOf(s)
      let reply: Plain
      try {
        reply = await request(MessageCode.MESSAGE_PORTAL_AUTH, (m) => {
          m.putUtfString('tk', current.token)
          m.putLong('accountId', current.accountId)
        })
      } catch (e) {
        s.clearSession()
        throw e
      }
      s.saveSession(sessionFromReply(reply, current))
      s.loggedIn = true
      // A failed initialisation shows on the page; the session itself stands.
      await s.init().catch(() => {})
    },

    async init() {
      try {
        s.dashboard = await request(MessageCode.MESSAGE_PORTAL_INIT)
        s.pageError = ''
      } catch (e) {
        s.pageError = errorText(e)
        await complete()
        throw e
      }
      await complete()
    },

    async page(name: string, limit = 50, offset = 0) {
      s.pageLoading = true
      try {
        s.pageData = await request(MessageCode.MESSAGE_PORTAL_PAGE, (m) => {
          m.putUtfString('page', name)
          m.putInt('limit', limit)
          m.putInt('offset', offset)
        })
        s.pageError = ''
      } catch (e) {
        s.pageError = errorText(e)
        throw e
      } finally {
        s.pageLoading = false
      }
    },

    sale(ticketId: number) {
      return request(MessageCode.MESSAGE_PORTAL_PAGE, (m) => {
        m.putUtfString('page', `sale:${ticketId}`)
        m.putInt('limit', 1)
        m.putInt('offset', 0)
      })
    },

    async changePassword(current: string, next: string) {
      await request(MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, (m) => {
        m.putUtfString('current', current)
        m.putUtfString('new', next)
      })
      deps.postNotificationSuccess('Password Changed', 'Your portal password has been updated.')
    },

    async signRentalContract() {
      const reply = await request(MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT)
      return { signed: reply.signed === true, signedAt: typeof reply.signedAt === 'string' ? reply.signedAt : '' }
    },

    async forgotPassword(kind: string, businessId: number, phone: string) {
      await request(MessageCode.MESSAGE_PORTAL_FORGOT_PASSWORD, (m) => {
        m.putUtfString('kind', kind)
        m.putLong('businessId', businessId)
        m.putUtfString('phone', phone)
      })
    },

    async logout() {
      // The local session ends whatever the service answers, and also when it
      // does not answer at all.
      await new Promise<void>((resolve) => {
        request(MessageCode.MESSAGE_PORTAL_LOGOUT).then(() => resolve(), () => resolve())
        later(resolve, LOGOUT_WAIT_MS)
      })
      s.clearSession()
      deps.reload()
    },

    onPush() {
      if (s.loggedIn) s.init().catch(() => {})
    },

    ...createPortalAdmin({ request, postNotificationSuccess: deps.postNotificationSuccess, get: (): PortalAdminState => s }),
  })

  /** After the initialisation: the portal's dashboard unless a portal page shows already, then the page is usable. */
  async function complete(): Promise<void> {
    const path = deps.auth.router?.currentRoute.value.path ?? ''
    if (!path.startsWith('/portal/')) await deps.auth.navigate(`/portal/${s.kind}/${s.businessId}/dashboard`)
    deps.auth.pageLoadState = PageLoadState.COMPLETE
  }

  return s
}

function readSessionOf(s: PortalSessionInfo): PortalSessionInfo {
  const { token, accountId, kind, businessId, businessName, name, phone } = s
  return { token, accountId, kind, businessId, businessName, name, phone }
}
