import { defineStore } from 'pinia'
import { createCommState, type CommEnv, type CommHooks } from '../comm/commState'
import { createBusinessRegistry } from '../business/registry'
import { createBootSlices, type BootOptions } from '../boot/clientBoot'
import { createPrinterState } from '../print/printerState'
import { createSessionActions } from '../auth/sessionActions'
import type { PortalSession } from '../boot/handshake'
import { createPortalSlot, type PortalClient, type PortalSlot } from '../auth/portalClient'
import { LOAD_FAILED_MESSAGE, LOAD_FAILED_TITLE } from '../boot/businessLoader'

let commEnv: CommEnv | undefined
let commHooks: Partial<CommHooks> = {}

/** Lets tests (and the boot code) give the connection slice its clock, timers and socket before first use. */
export function configureComm(env?: CommEnv, hooks: Partial<CommHooks> = {}): void {
  commEnv = env
  commHooks = hooks
}

let bootOptions: BootOptions = {}

/** Lets tests give the start-up slices their storage, device type and build before first use. */
export function configureBoot(options: BootOptions = {}): void {
  bootOptions = options
}

/**
 * The one client state store. Each slice is built by its own factory and
 * lives under its name; slices reach each other through the hooks they are
 * given here, never by importing the store.
 */
export const useTlrState = defineStore('tlrState', () => {
  const comm = createCommState(commEnv, commHooks)
  const business = createBusinessRegistry({
    sendMessageRequest: (code, message, onSuccess, onFailed) => comm.sendMessageRequest(code, message, onSuccess, onFailed),
    now: () => (commEnv ? commEnv.now() : Date.now()),
  })
  // Pushes reach the registry unless a test hook took them over.
  if (!commHooks.processMessage) comm.setHooks({ processMessage: business.processMessage })
  // The customer portal's session is restored by the handshake before the
  // staff one; the portal's state is made once the slices it needs exist,
  // and its code is fetched when first needed.
  let portal: PortalSlot | undefined
  const portalSession: PortalSession = {
    restore: () => portal!.hasStoredSession(),
    authenticate: (ok, fail) =>
      void portal!.load().then(
        (p) => {
          p.restore()
          p.auth().then(ok, fail)
        },
        // Without its code the stored session is kept for the next page
        // load; the loader stays and says why.
        (error: unknown) => {
          console.error('the portal could not be loaded', error)
          comm.postNotificationError(LOAD_FAILED_TITLE, LOAD_FAILED_MESSAGE)
        },
      ),
    clear: () => portal!.clear(),
  }
  // Start-up: device, session, the old desktop host's channel, the handshake.
  const { device, auth, webChannel, boot, routeMemory, storage } = createBootSlices(comm, business, { portal: portalSession, ...bootOptions })
  portal = createPortalSlot({
    storage,
    sendMessageRequest: (code, message, ok, fail) => comm.sendMessageRequest(code, message, ok, fail),
    device,
    auth,
    reload: () => (comm.reloadPage = true),
    postNotificationSuccess: (title, message) => comm.postNotificationSuccess(title, message),
  })
  comm.setHooks({ processPortalPush: (message) => portal!.onPush(message) })
  comm.setHooks(commHooks) // a test's own hooks win
  const printer = createPrinterState({ postNotification: (type, title, message) => comm.postNotification(type, title, message) })
  const { setupBoot, finishedBoot, processVersionUpdate, logoutDesktop, API_VERSION, API_INIT, API_AUTH } = boot
  // Sign-in and sign-out go through the system business, like the handshake.
  const { API_LOGIN, API_LOGIN_PIN, API_LOGOUT, endServiceSession } = createSessionActions({
    auth,
    device,
    comm,
    storage,
    systemRequest: (code, message, ok, fail) => business.getBusiness(0)!.GLOBAL_REQUEST(code, message, ok, fail),
    clearPortal: () => portal!.clear(),
  })
  return {
    comm,
    business,
    device,
    auth,
    webChannel,
    routeMemory,
    printer,
    /** The customer portal's state, once its code has arrived; null before. */
    portal: portal.current,
    /** The customer portal's state, fetching its code first if needed. */
    loadPortal: (): Promise<PortalClient> => portal!.load(),
    storage,
    API_LOGIN,
    API_LOGIN_PIN,
    API_LOGOUT,
    endServiceSession,
    setupBoot,
    finishedBoot,
    processVersionUpdate,
    logoutDesktop,
    API_VERSION,
    API_INIT,
    API_AUTH,
  }
})
