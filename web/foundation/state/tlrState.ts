import { defineStore } from 'pinia'
import { createCommState, type CommEnv, type CommHooks } from '../comm/commState'
import { createBusinessRegistry } from '../business/registry'
import { createBootSlices, type BootOptions } from '../boot/clientBoot'
import { createPrinterState } from '../print/printerState'
import { createSessionActions } from '../auth/sessionActions'
import type { PortalSession } from '../boot/handshake'
import { createPortalState, type PortalSlice } from '../../portal/portalState'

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
  // staff one; the portal slice is made once the slices it needs exist.
  let portal: PortalSlice | undefined
  const portalSession: PortalSession = {
    restore: () => {
      portal!.restore()
      return portal!.token !== ''
    },
    authenticate: (ok, fail) => void portal!.auth().then(ok, fail),
    clear: () => portal!.clearSession(),
  }
  // Start-up: device, session, the old desktop host's channel, the handshake.
  const { device, auth, webChannel, boot, routeMemory, storage } = createBootSlices(comm, business, { portal: portalSession, ...bootOptions })
  portal = createPortalState({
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
    clearPortal: () => portal!.clearSession(),
  })
  return {
    comm,
    business,
    device,
    auth,
    webChannel,
    routeMemory,
    printer,
    portal,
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
