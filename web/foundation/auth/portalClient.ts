// The customer portal's client state as the foundation sees it. The portal
// area provides the state (its requests, pages' data and the administrators'
// operations); the foundation only signs in, restores or forgets the session
// and hands on the portal's pushes. The state's code is fetched on first
// need: the customer sign-in, a stored portal session at start, or the
// portal access page.
import { shallowRef, type ShallowRef } from 'vue'
import type { SFSObject } from '../sfs/index'
import type { SafeStorage } from '../boot/storage'
import { Lazy } from '../lazy'
import type { PortalSignIn } from './portalSignIn'
import { readSession, removeSession } from './portalSession'

type Request = (code: number, message: SFSObject, onSuccess?: (reply: SFSObject) => void, onFailed?: (error: string | null) => void) => number

/** What the portal's state is given by the client store. */
export interface PortalDeps {
  storage: SafeStorage
  /** The connection's `sendMessageRequest`: no business store, no "b". */
  sendMessageRequest: Request
  device: { deviceType: number; deviceVersion: string; deviceOsName: string }
  auth: {
    pageLoadState: number
    logoutUser(): void
    navigate(path: string): Promise<void>
    router: { currentRoute: { value: { path: string } } } | null
  }
  /** Asks for a page reload (the connection slice's `reloadPage`). */
  reload(): void
  postNotificationSuccess(title: string, message: string): void
  setTimeout?: (fn: () => void, ms: number) => unknown
}

/** What the foundation asks of the portal's state. */
export interface PortalClient extends PortalSignIn {
  /** The session's token; empty without a session. */
  token: string
  /** Takes the session from web storage. */
  restore(): void
  /** Authenticates the restored session; on success the portal completes the page itself. */
  auth(): Promise<void>
  /** Forgets the session, in memory and in web storage. */
  clearSession(): void
  /** A push for the portal. */
  onPush(message: SFSObject): void
}

export type PortalClientFactory = (deps: PortalDeps) => PortalClient

let registered: PortalClientFactory | Lazy<PortalClientFactory> | undefined

/** Gives the client its portal state: the factory itself, or (from the app's entry) a `lazy` import of it. */
export function registerPortalClient(factory: PortalClientFactory | Lazy<PortalClientFactory>): void {
  registered = factory
}

/** The client store's hold on the portal's state. */
export interface PortalSlot {
  /** The state, once its code has arrived (at once when it was registered as a factory). */
  readonly current: ShallowRef<PortalClient | null>
  /** The state, fetching its code first if needed; rejects when the code cannot be fetched (asking again tries again). */
  load(): Promise<PortalClient>
  /** Whether web storage holds a portal session; read without the portal's code. */
  hasStoredSession(): boolean
  /** Forgets the session, also when the portal's code never arrived. */
  clear(): void
  /** Hands a push to the state; without it there is no portal session to push to. */
  onPush(message: SFSObject): void
}

export function createPortalSlot(deps: PortalDeps): PortalSlot {
  const current = shallowRef<PortalClient | null>(null)
  const make = (factory: PortalClientFactory): PortalClient => (current.value ??= factory(deps))
  if (typeof registered === 'function') make(registered)
  else if (registered?.loaded) make(registered.get()!)

  return {
    current,
    async load() {
      if (current.value) return current.value
      if (!registered) throw new Error('No portal state is registered')
      return make(typeof registered === 'function' ? registered : await registered.load())
    },
    hasStoredSession: () => readSession(deps.storage).token !== '',
    clear() {
      if (current.value) current.value.clearSession()
      else removeSession(deps.storage)
    },
    onPush(message) {
      current.value?.onPush(message)
    },
  }
}
