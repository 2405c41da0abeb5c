// Set-up shared by the stand-in's socket tests: one stand-in per test, sockets
// that trust it through the local CA, and a client that pairs each request
// with its reply. Everything a test opened is closed after it, also when the
// test failed half-way.
import { afterEach, beforeEach, vi } from 'vitest'
import { WebSocket } from 'ws'
import { startPeer, type Peer, type PeerOptions } from '../server'
import { loadLocalTls } from '../tls'
import { MessageCode } from '../../web/foundation/messageCodes'
import { UNTIL_BOUND_MS, until as waitUntil } from '../../web/testing/until'

export type Json = Record<string, any> // eslint-disable-line @typescript-eslint/no-explicit-any

export const { ca } = loadLocalTls()

/** Waits until `check` holds, polling; `ms` only bounds a hang. */
export async function until(check: () => boolean, ms = UNTIL_BOUND_MS): Promise<void> {
  await waitUntil(check, 'a condition', Math.max(ms, UNTIL_BOUND_MS))
}

/**
 * Stops the calendar at `at` for every test of the file: only Date is faked,
 * so sockets and timers run as usual while the stand-in, its seed and the
 * test all see the same "today", whatever day the suite runs on.
 */
export function fixedToday(at: Date): void {
  beforeEach(() => {
    vi.useFakeTimers({ now: at, toFake: ['Date'] })
  })
  afterEach(() => {
    vi.useRealTimers()
  })
}

export interface PeerClient {
  /** Every frame received so far, parsed. */
  got: Json[]
  /** The same frames as the text that arrived. */
  texts: string[]
  /** Sends a request (business 0 unless it names one); resolves with every frame from it up to and including its reply. */
  request(body: Json): Promise<Json[]>
  /** Sends a request and resolves with its reply alone. */
  reply(body: Json): Promise<Json>
}

/**
 * Registers the clean-up for this test file and returns how its tests start
 * the stand-in and open sockets to it.
 */
export function peerPerTest() {
  let current: Peer | null = null
  const sockets: WebSocket[] = []

  afterEach(async () => {
    for (const s of sockets.splice(0)) s.close()
    await current?.close()
    current = null
  })

  /** Opens a socket (from `localAddress` when given); `onText` sees every frame from the first one on. */
  async function socket(url: string, onText?: (text: string) => void, localAddress?: string): Promise<WebSocket> {
    const ws = new WebSocket(url, { ca, localAddress })
    if (onText) ws.on('message', (d) => onText(d.toString()))
    await new Promise((resolve, reject) => {
      ws.once('open', resolve)
      ws.once('error', reject)
      ws.once('unexpected-response', (_req, res) => reject(new Error(`HTTP ${res.statusCode}`)))
    })
    sockets.push(ws)
    return ws
  }

  return {
    /** Starts the stand-in of this test; it is closed after the test. */
    async start(options?: PeerOptions): Promise<Peer> {
      current = await startPeer(options)
      return current
    },

    /** The stand-in this test started. */
    get peer(): Peer {
      if (!current) throw new Error('no stand-in started in this test')
      return current
    },

    socket,

    /** A request/reply client on a new socket, from another loopback address when given. */
    async connect(url: string, localAddress?: string): Promise<PeerClient> {
      const texts: string[] = []
      const got: Json[] = []
      const ws = await socket(
        url,
        (text) => {
          texts.push(text)
          got.push(JSON.parse(text))
        },
        localAddress,
      )
      let r = 0
      const request = async (body: Json): Promise<Json[]> => {
        const id = ++r
        const from = got.length
        ws.send(JSON.stringify({ b: 0, ...body, r: id }))
        const end = Date.now() + UNTIL_BOUND_MS
        for (;;) {
          const at = got.findIndex((m, i) => i >= from && m.r === id)
          if (at >= 0) return got.slice(from, at + 1)
          if (Date.now() > end) throw new Error(`no reply to ${JSON.stringify(body)}`)
          await new Promise((res) => setTimeout(res, 2))
        }
      }
      const reply = async (body: Json) => (await request(body)).at(-1)!
      return { got, texts, request, reply }
    },

    /** A client on a new socket signed in as staff user `uid` of the demo company, with a token `peer` issued. */
    async signedIn(peer: Peer, uid = 1): Promise<PeerClient> {
      const c = await this.connect(peer.wsUrl('4500'))
      const auth = await c.reply({ c: MessageCode.MESSAGE_AUTH, uid, tk: peer.sessions.issue(uid, '4500') })
      if (auth.status !== true) throw new Error(`staff user ${uid} was not signed in: ${JSON.stringify(auth)}`)
      return c
    },
  }
}
