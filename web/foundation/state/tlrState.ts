import { defineStore } from 'pinia'
import { createCommState, type CommEnv, type CommHooks } from '../comm/commState'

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
  return { comm }
})
