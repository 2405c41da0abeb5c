import { defineStore } from 'pinia'
import { createCommState, type CommEnv, type CommHooks } from '../comm/commState'
import { createBusinessRegistry } from '../business/registry'

let commEnv: CommEnv | undefined
let commHooks: Partial<CommHooks> = {}

/** Lets tests (and the boot code) give the connection slice its clock, timers and socket before first use. */
export function configureComm(env?: CommEnv, hooks: Partial<CommHooks> = {}): void {
  commEnv = env
  commHooks = hooks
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
  return { comm, business }
})
