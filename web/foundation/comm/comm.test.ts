// The connection slice against the real stand-in service on loopback (TLS,
// trusting only the local CA), with a fake clock for the timers.
import { afterEach, describe, expect, it } from 'vitest'
import { WebSocket } from 'ws'
import { createCommState, watchReloadPage, type CommHooks, type CommSlice, type SocketLike } from './commState'
import { FakeClock } from '../../testing/fakeClock'
import { SFSObject, objectToSfs } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { startPeer, type Peer } from '../../../peer/server'
import { loadLocalTls } from '../../../peer/tls'
import { until } from '../../testing/until'

const { ca } = loadLocalTls()
const peers: Peer[] = []
const slices: CommSlice[] = []

afterEach(async () => {
  for (const c of slices.splice(0)) c.socket?.close()
  for (const p of peers.splice(0)) await p.close()
})

async function peerOn(port = 0): Promise<Peer> {
  const p = await startPeer({ port, record: true })
  peers.push(p)
  return p
}

interface Recorded {
  firstOpen: number
  reopen: number
  maintenance: number
  messages: [number, number, SFSObject][]
  portal: SFSObject[]
  events: [string, unknown][]
}

function client(url: () => string, opts: { random?: () => number; hooks?: Partial<CommHooks> } = {}) {
  const clock = new FakeClock()
  const rec: Recorded = { firstOpen: 0, reopen: 0, maintenance: 0, messages: [], portal: [], events: [] }
  const comm = createCommState(
    {
      now: clock.now,
      setTimeout: clock.setTimeout,
      clearTimeout: clock.clearTimeout,
      random: opts.random ?? (() => 0.5),
      socketUrl: url,
      createSocket: (u) => new WebSocket(u, { ca }) as unknown as SocketLike,
    },
    {
      onFirstOpen: () => rec.firstOpen++,
      onReopen: () => rec.reopen++,
      checkMaintenance: () => rec.maintenance++,
      processMessage: (c, b, m) => rec.messages.push([c, b, m]),
      processPortalPush: (m) => rec.portal.push(m),
      dispatchWindowEvent: (n, d) => rec.events.push([n, d]),
      ...opts.hooks,
    },
  )
  slices.push(comm)
  return { comm, clock, rec }
}


const request = (fields: Record<string, unknown> = {}) => {
  const o = objectToSfs(fields)
  o.putInt('b', 0)
  return o
}

describe('connection', () => {
  it('opens at the code path; the first ping is r=1 and the next request r=2', async () => {
    const peer = await peerOn()
    const sent: number[] = []
    const { comm, clock, rec } = client(() => peer.wsUrl('4500'), {
      hooks: { onFirstOpen: () => sent.push(comm.sendMessageRequest(MessageCode.MESSAGE_VERSION, request({ prod: false }))) },
    })
    expect(comm.sendMessage(request())).toBe(0) // nothing open yet: dropped
    comm.startConnect()
    const ping = await peer.messages.waitForFrame((f) => f.requestId === 1)
    const version = await peer.messages.waitForFrame((f) => f.requestId === 2)
    expect(peer.messages.connections().map((c) => c.path)).toEqual(['/4500/wss'])
    expect(JSON.parse(ping.text)).toEqual({ t: clock.time, l: 0, b: 0, c: 0, r: 1 })
    expect(JSON.parse(version.text)).toEqual({ prod: false, b: 0, c: 1, r: 2 })
    expect(sent).toEqual([2])
    expect(rec.reopen).toBe(0)
    expect(comm.isConnected).toBe(true)
    expect(comm.connectionStartTime).toBe(clock.time)
    // the ping's reply shows no round trip on the fake clock: latency stays 0, no second ping
    await until(() => comm.socketPingReady, 'ping reply')
    expect(comm.latency).toBe(0)
    expect(peer.messages.received.filter((f) => f.code === 0)).toHaveLength(1)
    expect(clock.pending()).toEqual([{ ms: 25_000, dueIn: 25_000 }])
  })

  it('matches replies by request id in any order, success and failure', async () => {
    const peer = await peerOn()
    const gates = [0, 1, 2].map(() => {
      let open!: () => void
      const p = new Promise<void>((r) => (open = r))
      return { p, open }
    })
    peer.messages.script(MessageCode.MESSAGE_INIT, { fields: { v: 'first' }, wait: gates[0].p })
    peer.messages.script(MessageCode.MESSAGE_INIT, { fail: true, error: 'Not allowed', wait: gates[1].p })
    peer.messages.script(MessageCode.MESSAGE_INIT, { fail: true, wait: gates[2].p })
    const { comm } = client(() => peer.wsUrl())
    comm.startConnect()
    await until(() => comm.isConnected, 'open')
    const outcomes: string[] = []
    const ids = [0, 1, 2].map((i) =>
      comm.sendMessageRequest(
        MessageCode.MESSAGE_INIT,
        request(),
        (reply) => {
          expect(comm.pendingMessages.has(reply.getLong('r')!)).toBe(false)
          outcomes.push(`${i} ok ${reply.getUtfString('v')}`)
        },
        (error) => outcomes.push(`${i} failed ${String(error)}`),
      ),
    )
    expect(ids).toEqual([2, 3, 4])
    for (const id of ids) expect(comm.pendingMessages.has(id)).toBe(true)
    // the peer answers one socket's requests in order, so release the held replies front to back
    for (const g of gates) g.open()
    await until(() => outcomes.length === 3, 'three replies')
    expect(outcomes).toEqual(['0 ok first', '1 failed Not allowed', '2 failed null'])
    expect(comm.pendingMessages.size).toBe(0)
  })

  it('routes a second reply to the same request as a push, by its code and business', async () => {
    const peer = await peerOn()
    peer.messages.script(MessageCode.MESSAGE_OTP, { fields: { n: 1 }, copies: 2 })
    const { comm, rec } = client(() => peer.wsUrl())
    comm.startConnect()
    await until(() => comm.isConnected, 'open')
    let successes = 0
    const o = objectToSfs({})
    o.putInt('b', 3)
    comm.sendMessageRequest(MessageCode.MESSAGE_OTP, o, () => successes++)
    await until(() => rec.messages.length === 1, 'the duplicate reply')
    expect(successes).toBe(1)
    expect(rec.messages[0][0]).toBe(MessageCode.MESSAGE_OTP)
    expect(rec.messages[0][1]).toBe(3)
  })

  it('routes pushes and announcements, and drops frames it cannot read without closing', async () => {
    const peer = await peerOn()
    const { comm, rec } = client(() => peer.wsUrl('4500'), {
      hooks: {
        processPortalPush: (m) => {
          if (m.getBool('boom')) throw new Error('handler fault')
          rec.portal.push(m)
        },
      },
    })
    comm.startConnect()
    await until(() => comm.isConnected, 'open')
    const sync = objectToSfs({ c: MessageCode.MESSAGE_STORE_SYNC, b: 3 })
    const rec17 = objectToSfs({ id: 17 })
    rec17.putByteArray('details', objectToSfs({ note: 'gate' }).toBinary())
    const update = objectToSfs({ b: 3, k: 'tickets', o: 2 })
    update.putSFSObject('p', objectToSfs({ '17': rec17 }))
    sync.putSFSArray('updates', (() => {
      const a = objectToSfs({ u: [] }).getSFSArray('u')!
      a.addSFSObject(update)
      return a
    })())
    peer.messages.pushText('not json')
    peer.messages.push({ c: MessageCode.MESSAGE_PORTAL_PUSH, boom: true })
    peer.messages.push({ c: MessageCode.MESSAGE_ASSET_VERSION, assetGeneration: 7, reason: 'broadcast' })
    peer.messages.push({ c: MessageCode.MESSAGE_NATIVE_VERSION, platform: 'linux', version: '1.0.5' })
    peer.messages.push({ c: MessageCode.MESSAGE_PORTAL_PUSH, kind: 'x' })
    peer.messages.push({ c: MessageCode.MESSAGE_OTP })
    peer.messages.push(sync)
    await until(() => rec.messages.length === 2, 'pushes')
    expect(rec.events).toEqual([
      ['tillro-asset-version', { c: 52, assetGeneration: 7, reason: 'broadcast' }],
      ['tillro-native-version', { c: 55, platform: 'linux', version: '1.0.5' }],
    ])
    expect(rec.portal.map((m) => m.getUtfString('kind'))).toEqual(['x'])
    expect(rec.messages.map(([c, b]) => [c, b])).toEqual([[MessageCode.MESSAGE_OTP, 0], [MessageCode.MESSAGE_STORE_SYNC, 3]])
    const p = rec.messages[1][2].getSFSArray('updates')!.getSFSObject(0)!.getSFSObject('p')!
    expect(p.getSFSObject('17')!.getDetails()!.getUtfString('note')).toBe('gate')
    expect(comm.isConnected).toBe(true)
    expect(peer.messages.connections().filter((c) => c.open)).toHaveLength(1)
  })

  it('hands version announcements to their window events with every key a plain field, "__proto__" too', () => {
    const { comm, rec } = client(() => 'wss://127.0.0.1:9/unused')
    comm.handleFrame(`{"c":${MessageCode.MESSAGE_ASSET_VERSION},"__proto__":{"assetGeneration":99},"assetGeneration":7}`)
    comm.handleFrame(`{"c":${MessageCode.MESSAGE_NATIVE_VERSION},"version":"1.0.5","__proto__":null}`)
    const [asset, native] = rec.events.map(([, detail]) => detail as Record<string, unknown>)
    for (const detail of [asset, native]) {
      expect(Object.getPrototypeOf(detail)).toBe(Object.prototype)
      expect(Object.keys(detail)).toContain('__proto__')
    }
    expect([asset.assetGeneration, Object.getOwnPropertyDescriptor(asset, '__proto__')!.value]).toEqual([7, { assetGeneration: 99 }])
    expect([native.version, Object.getOwnPropertyDescriptor(native, '__proto__')!.value]).toEqual(['1.0.5', null])
  })

  it('closes when a ping goes unanswered for a whole period, then reconnects and reloads', async () => {
    const peer = await peerOn()
    peer.messages.script(MessageCode.MESSAGE_PING, { wait: new Promise(() => {}) })
    const { comm, clock, rec } = client(() => peer.wsUrl(), { random: () => 0 })
    const reloads: number[] = []
    watchReloadPage(comm, () => reloads.push(clock.time))
    comm.startConnect()
    await peer.messages.waitForFrame((f) => f.code === 0)
    clock.advance(25_000)
    await until(() => !comm.isConnected, 'the close')
    expect(comm.socketRetryCount).toBe(1)
    expect(clock.pending()).toEqual([{ ms: 1000, dueIn: 1000 }])
    clock.advance(1000)
    await until(() => comm.reloadPage, 'the reopening')
    expect(reloads).toHaveLength(1)
    expect(rec.reopen).toBe(1)
    expect(rec.firstOpen).toBe(1)
    expect(comm.socketRetryCount).toBe(0)
    // the reopened socket carries its first ping and nothing else
    const second = peer.messages.connections()[1]
    await peer.messages.waitFor(() => peer.messages.received.some((f) => f.connectionId === second.id))
    expect(peer.messages.received.filter((f) => f.connectionId === second.id).map((f) => f.code)).toEqual([0])
  })

  it('a socket the service closes counts as the first failure and calls checkMaintenance', async () => {
    const peer = await peerOn()
    const { comm, clock, rec } = client(() => peer.wsUrl(), { random: () => 0.9999 })
    comm.startConnect()
    await until(() => comm.socketPingReady && comm.isConnected, 'open')
    peer.messages.closeSockets()
    await until(() => !comm.isConnected, 'the close')
    expect(comm.socketRetryCount).toBe(1)
    expect(rec.maintenance).toBe(2) // once at opening, once at this closing
    expect(comm.socketPingInterval).toBeNull()
    expect(clock.pending()).toEqual([{ ms: 3000, dueIn: 3000 }])
    expect(comm.connectionStartTime).toBe(0)
  })

  it('retries at 1 to 3 s for nine attempts, then every 10 s, and reloads once the service is back', async () => {
    const gone = await peerOn()
    const port = gone.port
    await gone.close()
    peers.length = 0
    const randoms = [0, 0.9999, 0.5]
    let n = 0
    const { comm, clock, rec } = client(() => `wss://127.0.0.1:${port}/4500/wss`, { random: () => randoms[n++ % 3] })
    comm.startConnect()
    const delays: number[] = []
    for (let attempt = 1; attempt <= 12; attempt++) {
      await until(() => comm.socketReconnectTimeout !== null, `failure ${attempt}`)
      expect(comm.socketRetryCount).toBe(attempt)
      const timers = clock.pending()
      expect(timers).toHaveLength(1)
      delays.push(timers[0].ms)
      clock.advance(timers[0].ms)
    }
    expect(delays).toEqual([1000, 3000, 2000, 1000, 3000, 2000, 1000, 3000, 2000, 10000, 10000, 10000])
    expect(rec.firstOpen + rec.reopen).toBe(0)

    const back = await peerOn(port)
    await until(() => comm.socketReconnectTimeout !== null, 'the 13th failure')
    clock.advance(clock.pending()[0].ms)
    await until(() => comm.reloadPage, 'the reopening')
    expect(rec.reopen).toBe(1)
    expect(rec.firstOpen).toBe(0)
    await back.messages.waitForFrame((f) => f.code === 0)
    expect(back.messages.received.map((f) => [f.code, f.requestId])).toEqual([[0, 1]])
  })

  it('keeps one connection and one keep-alive timer through five minutes of jittered pings', async () => {
    const peer = await peerOn()
    let release = null as (() => void) | null
    peer.messages.handle(MessageCode.MESSAGE_PING, async (req) => {
      await new Promise<void>((r) => (release = r))
      return { t: req.getLong('t') }
    })
    const { comm, clock } = client(() => peer.wsUrl('4500'))
    comm.startConnect()
    let seed = 7
    const jitter = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648
      return 5 + (seed % 1995)
    }
    const start = clock.time
    let pings = 0
    const latencies: number[] = []
    while (clock.time - start < 300_000) {
      pings++
      await peer.messages.waitForFrame((f) => f.code === 0, pings)
      const j = jitter()
      clock.advance(j)
      await until(() => release, 'the held ping')
      release!()
      release = null
      const wasZero = comm.latency === 0
      await until(() => comm.socketPingReady || (wasZero && peer.messages.received.filter((f) => f.code === 0).length > pings), 'ping reply')
      if (wasZero) {
        // the first measure triggers one more ping at once, carrying it
        pings++
        const extra = await peer.messages.waitForFrame((f) => f.code === 0, pings)
        expect(extra.message!.getLong('l')).toBe(j)
        const j2 = jitter()
        clock.advance(j2)
        await until(() => release, 'the held extra ping')
        release!()
        release = null
        await until(() => comm.socketPingReady, 'extra ping reply')
        expect(comm.latency).toBe(j2)
      } else {
        latencies.push(comm.latency)
        expect(comm.latency).toBe(j)
      }
      expect(clock.pending()).toHaveLength(1)
      clock.advance(clock.pending()[0].dueIn)
    }
    const pingFrames = peer.messages.received.filter((f) => f.code === 0)
    expect(pingFrames.length).toBeGreaterThanOrEqual(13)
    expect(new Set(pingFrames.map((f) => f.connectionId)).size).toBe(1)
    expect(peer.messages.connections()).toHaveLength(1)
    expect(comm.socketRetryCount).toBe(0)
    expect(comm.reloadPage).toBe(false)
    expect(comm.isConnected).toBe(true)
    expect(latencies.length).toBeGreaterThan(10)
    // the pings that carry a measured latency say so to the service
    expect(pingFrames.slice(2).every((f) => (f.message!.getLong('l') ?? 0) > 0)).toBe(true)
  })
})
