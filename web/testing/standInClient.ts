// A client of the stand-in over a real connection, as the againstPeer tests
// use it: its connection on a paused fake clock (no ping or reconnection runs
// unless the test moves the clock), the business registry wired to it, and
// the staff sign-in with a session the stand-in issued.
import { WebSocket } from 'ws'
import { createCommState, type CommSlice, type SocketLike } from '../foundation/comm/commState'
import { createBusinessRegistry, type BusinessRegistry } from '../foundation/business/registry'
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import type { Peer } from '../../peer/server'
import { loadLocalTls } from '../../peer/tls'
import { FakeClock } from './fakeClock'
import { until } from './until'

const { ca } = loadLocalTls()
const opened: CommSlice[] = []

export interface StandInClient {
  clock: FakeClock
  comm: CommSlice
  /** What a business store takes: the connection's requests and the clock. */
  ctx: { sendMessageRequest: CommSlice['sendMessageRequest']; now: () => number }
  registry: BusinessRegistry
  /** A request to a business of the registry, settled by its reply. */
  ask(business: number, code: number, body: SFSObject): Promise<SFSObject>
  /** Connects and signs in as staff user `uid` of the demo company. */
  signIn(uid: number): Promise<void>
}

/**
 * A client of company 4500 on `p`, not yet connected. Pushes go to the
 * registry, through `watch` when given (which must hand them on).
 */
export function standInClient(
  p: Peer,
  watch?: (registry: BusinessRegistry) => (code: number, businessId: number, message: SFSObject) => void,
): StandInClient {
  const clock = new FakeClock()
  const comm = createCommState({
    now: clock.now,
    setTimeout: clock.setTimeout,
    clearTimeout: clock.clearTimeout,
    random: () => 0.5,
    socketUrl: () => p.wsUrl('4500'),
    createSocket: (u) => new WebSocket(u, { ca }) as unknown as SocketLike,
  })
  opened.push(comm)
  const ctx = { sendMessageRequest: comm.sendMessageRequest, now: clock.now }
  const registry = createBusinessRegistry(ctx)
  comm.setHooks({ processMessage: watch ? watch(registry) : registry.processMessage })
  const ask = (business: number, code: number, body: SFSObject) =>
    new Promise<SFSObject>((resolve, reject) =>
      registry.getBusiness(business)!.GLOBAL_REQUEST(code, body, resolve, (e) => reject(new Error(e ?? ''))),
    )
  return {
    clock,
    comm,
    ctx,
    registry,
    ask,
    async signIn(uid) {
      comm.startConnect()
      await until(() => comm.isConnected, 'open')
      const auth = new SFSObject()
      auth.putLong('uid', uid)
      auth.putUtfString('tk', p.sessions.issue(uid, '4500'))
      await ask(0, MessageCode.MESSAGE_AUTH, auth)
    },
  }
}

/** Closes every client's connection; for the test file's afterEach. */
export function closeStandInClients(): void {
  for (const c of opened.splice(0)) c.socket?.close()
}
