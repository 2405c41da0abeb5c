// The message side of the stand-in: one WebSocket per page at
// "/<four-digit code>/wss" or "/wss/", JSON text frames in the typed-object
// form, exactly one reply per request, pushes. Area handlers are added per
// message code with `handle`; tests steer it with `script`, `push` and `waitFor`.
import type { IncomingMessage } from 'node:http'
import type { Duplex } from 'node:stream'
import { WebSocketServer, type WebSocket, type RawData } from 'ws'
import { SFSObject, checkJsonNesting, jsonToSfs, objectToSfs, sfsToJsonText } from '../web/foundation/sfs/index'
import { MessageCode, messageCodeName } from '../web/foundation/messageCodes'
import { FrameRecorder, type ReceivedFrame, type RecordOptions } from './frameRecorder'

export type { ReceivedFrame, RecordOptions } from './frameRecorder'

const SOCKET_PATH = /^\/(?:(\d{4})\/wss|wss\/)$/

export interface PeerConnection {
  readonly id: number
  readonly path: string
  /** The business code of the socket path, or "" for "/wss/". */
  readonly businessCode: string
  /** The client's address, as the socket saw it (for sign-in attempt limits). */
  readonly remoteAddress: string
  readonly open: boolean
  send(message: SFSObject): void
  /** Sends a frame already written (one push to many sockets is written once). */
  sendText(text: string): void
  close(code?: number): void
}

export interface RequestContext {
  connection: PeerConnection
  code: number
  requestId: number
  businessId: number
  /** Sends a push on this connection before the reply (sync pushes precede replies). */
  push(message: SFSObject): void
}

/**
 * An answer a handler gives later without holding up its socket: the
 * socket's next requests are handled meanwhile, and this one is answered
 * (out of turn) when `answer` settles, as a rejection's `ReplyError` or a
 * success. Test hooks use it to return replies in an order of their choosing.
 */
export class LaterReply {
  constructor(readonly answer: Promise<SFSObject | Record<string, unknown> | void>) {}
}

/** What a handler gives back: reply payload fields (status true), or nothing for an empty success. */
export type HandlerResult = SFSObject | Record<string, unknown> | LaterReply | void
export type Handler = (request: SFSObject, ctx: RequestContext) => HandlerResult | Promise<HandlerResult>

/** Thrown by a handler to answer with status false and this "error" text (null: no "error" key). */
export class ReplyError extends Error {
  constructor(readonly errorText: string | null) {
    super(errorText ?? 'request refused')
  }
}

/** The answer to a request that could not be written out again, which is therefore never handled. */
export const UNREADABLE_REQUEST = 'This request cannot be read: it nests too deeply or holds a value out of range.'

/** A one-off answer for the next request of a code, for tests. */
export interface ScriptedReply {
  /** Payload of a successful reply. */
  fields?: SFSObject | Record<string, unknown>
  /** Answer with status false; `error` is the text (omitted or null: no "error" key). */
  fail?: boolean
  error?: string | null
  /** Send this many copies of the reply (more than 1 only to model a faulty service). */
  copies?: number
  /** Hold the reply until this settles. */
  wait?: Promise<unknown>
}

type Listener = () => void

function toSfs(v: SFSObject | Record<string, unknown>): SFSObject {
  return v instanceof SFSObject ? v : objectToSfs(v)
}

/**
 * The largest frame a socket may send (a larger one closes the socket with
 * 1009): ample for any record or range request, and a bound on what a socket
 * that never signed in can make the stand-in read.
 */
export const DEFAULT_MAX_FRAME_BYTES = 4 * 1024 * 1024

export interface MessageServiceOptions {
  log?: (line: string) => void
  maxFrameBytes?: number
  /** Keep received frames for tests to read (`received`); off by default. */
  record?: RecordOptions | boolean
}

export class MessageService {
  private readonly wss: WebSocketServer
  private readonly log: (line: string) => void
  private readonly handlers = new Map<number, Handler>()
  private readonly scripts = new Map<number, (ScriptedReply | Handler)[]>()
  private readonly conns = new Map<number, Conn>()
  private readonly listeners = new Set<Listener>()
  private nextId = 1
  private recorder: FrameRecorder | null = null

  constructor(options: MessageServiceOptions = {}) {
    this.log = options.log ?? (() => {})
    this.wss = new WebSocketServer({ noServer: true, maxPayload: options.maxFrameBytes ?? DEFAULT_MAX_FRAME_BYTES, perMessageDeflate: false })
    if (options.record) this.record(options.record === true ? {} : options.record)
    this.handle(MessageCode.MESSAGE_PING, (req) => {
      const reply = new SFSObject()
      reply.putLong('t', req.getLong('t') ?? 0)
      return reply
    })
  }

  /** Starts keeping received frames (bounded, secrets masked) from now on, for tests; false stops and forgets them. */
  record(options: RecordOptions | false = {}): void {
    this.recorder = options === false ? null : new FrameRecorder(options)
  }

  /** The frames kept since recording was turned on, oldest first; none while it is off. */
  get received(): readonly ReceivedFrame[] {
    return this.recorder?.frames ?? []
  }

  /** Sets the handler of a message code (replacing any before it). */
  handle(code: number, handler: Handler): void {
    this.handlers.set(code, handler)
  }

  /** Queues a one-off answer for the next request of this code, ahead of its handler. */
  script(code: number, step: ScriptedReply | Handler): void {
    const q = this.scripts.get(code) ?? []
    q.push(step)
    this.scripts.set(code, q)
  }

  /** True when the path is one of the socket paths; the upgrade is then taken over. */
  handleUpgrade(req: IncomingMessage, socket: Duplex, head: Buffer): boolean {
    const path = (req.url ?? '').split('?')[0]
    const m = SOCKET_PATH.exec(path)
    if (!m) return false
    this.wss.handleUpgrade(req, socket, head, (ws) => this.accept(ws, path, m[1] ?? '', req.socket.remoteAddress ?? ''))
    return true
  }

  connections(): PeerConnection[] {
    return [...this.conns.values()]
  }

  /** Sends a push to every open connection (or those the filter picks); returns how many got it. */
  push(message: SFSObject | Record<string, unknown>, filter: (c: PeerConnection) => boolean = () => true): number {
    const text = sfsToJsonText(toSfs(message))
    return this.eachOpen(filter, (c) => c.sendText(text))
  }

  /** Sends raw text (malformed frames, for tests). */
  pushText(text: string, filter: (c: PeerConnection) => boolean = () => true): number {
    return this.eachOpen(filter, (c) => c.sendText(text))
  }

  closeSockets(filter: (c: PeerConnection) => boolean = () => true): number {
    return this.eachOpen(filter, (c) => c.close())
  }

  /** Does `act` to every open connection the filter picks; returns how many. */
  private eachOpen(filter: (c: PeerConnection) => boolean, act: (c: Conn) => void): number {
    let n = 0
    for (const c of this.conns.values()) {
      if (c.open && filter(c)) {
        act(c)
        n++
      }
    }
    return n
  }

  /** Calls back whenever a frame arrives or a connection opens or closes. */
  onChange(fn: Listener): () => void {
    this.listeners.add(fn)
    return () => this.listeners.delete(fn)
  }

  /** Resolves once the predicate holds, checked on every change; rejects after timeoutMs. */
  waitFor<T>(check: () => T | undefined | null | false, timeoutMs = 5000): Promise<T> {
    return new Promise((resolve, reject) => {
      const first = check()
      if (first) return resolve(first)
      const timer = setTimeout(() => {
        off()
        reject(new Error('peer: condition not met in time'))
      }, timeoutMs)
      const off = this.onChange(() => {
        const v = check()
        if (v) {
          clearTimeout(timer)
          off()
          resolve(v)
        }
      })
    })
  }

  /** Waits for the n-th frame (1-based, counting all received) that matches. */
  waitForFrame(match: (f: ReceivedFrame) => boolean, nth = 1, timeoutMs = 5000): Promise<ReceivedFrame> {
    return this.waitFor(() => this.received.filter(match)[nth - 1], timeoutMs)
  }

  async close(): Promise<void> {
    for (const c of this.conns.values()) c.terminate()
    await new Promise<void>((resolve) => this.wss.close(() => resolve()))
  }

  private changed(): void {
    for (const fn of [...this.listeners]) fn()
  }

  private accept(ws: WebSocket, path: string, businessCode: string, remoteAddress: string): void {
    const conn = new Conn(this.nextId++, path, businessCode, remoteAddress, ws)
    this.conns.set(conn.id, conn)
    this.log(`socket ${conn.id} open at ${path}`)
    // Requests of one socket are answered in order, so that pushes sent by a
    // handler always precede its reply and replies keep their order.
    let chain = Promise.resolve()
    ws.on('message', (data: RawData, isBinary: boolean) => {
      const text = isBinary ? Buffer.concat(Array.isArray(data) ? data : [Buffer.from(data as ArrayBuffer)]).toString('utf8') : data.toString()
      const request = this.read(conn, text)
      if (request) chain = chain.then(() => this.answer(conn, request.message, request.refusal)).catch((e) => this.log(`socket ${conn.id}: ${(e as Error).message}`))
    })
    ws.on('close', () => {
      this.log(`socket ${conn.id} closed`)
      this.changed()
    })
    ws.on('error', (e) => this.log(`socket ${conn.id} error: ${e.message}`))
    this.changed()
  }

  /**
   * The request a frame carries (null: not JSON, or no request id), recorded
   * when a test asked for it. A request is handled only when it can be
   * written out again as it was read: one nested past the typed objects'
   * limit, in its JSON or in the JSON text of a "details", would be kept by
   * a handler and then break every reply and push that carries it, so it is
   * refused here, before any handler sees it.
   */
  private read(conn: Conn, text: string): { message: SFSObject; refusal?: string } | null {
    let json: unknown
    try {
      json = JSON.parse(text)
    } catch {
      json = undefined
    }
    let message = json === undefined ? null : jsonToSfs(json)
    const code = message?.containsKey('c') ? message.getInt('c') : null
    const requestId = message?.containsKey('r') ? message.getLong('r') : null
    let refusal: string | undefined
    try {
      checkJsonNesting(json)
      if (message) sfsToJsonText(message)
    } catch {
      refusal = UNREADABLE_REQUEST
      // Only the request's own numbers are kept to answer it.
      const top = message!
      message = new SFSObject()
      for (const key of ['c', 'r', 'b']) if (top.containsKey(key)) message.putLong(key, top.getLong(key) ?? 0)
    }
    this.recorder?.add(conn.id, conn.path, text, json, code, requestId, refusal === undefined)
    this.changed()
    return requestId === null || !message ? null : { message, refusal }
  }

  private async answer(conn: Conn, req: SFSObject, refusal?: string): Promise<void> {
    const code = req.getInt('c') ?? 0
    const requestId = req.getLong('r') ?? 0
    const businessId = req.getInt('b') ?? 0
    const ctx: RequestContext = { connection: conn, code, requestId, businessId, push: (m) => conn.send(m) }
    const reply = new SFSObject()
    reply.putInt('c', code)
    reply.putLong('r', requestId)
    if (req.containsKey('b')) reply.putInt('b', businessId)
    let copies = 1
    const step = refusal === undefined ? this.scripts.get(code)?.shift() : undefined
    try {
      if (refusal !== undefined) throw new ReplyError(refusal)
      let result: HandlerResult
      if (step === undefined || typeof step === 'function') {
        const handler = step ?? this.handlers.get(code)
        if (!handler) throw new ReplyError(`Unknown request ${messageCodeName(code) ?? code}`)
        result = await handler(req, ctx)
      } else {
        if (step.wait) await step.wait
        copies = Math.max(1, step.copies ?? 1)
        if (step.fail) throw new ReplyError(step.error ?? null)
        result = step.fields
      }
      if (result instanceof LaterReply) {
        result.answer
          .then(
            (later) => conn.send(this.succeeded(reply, later)),
            (e: unknown) => conn.send(this.failed(reply, code, e)),
          )
          .catch((e: unknown) => this.log(`socket ${conn.id}: ${(e as Error).message}`))
        return
      }
      this.succeeded(reply, result)
    } catch (e) {
      this.failed(reply, code, e)
    }
    for (let i = 0; i < copies; i++) conn.send(reply)
  }

  private succeeded(reply: SFSObject, result: SFSObject | Record<string, unknown> | void): SFSObject {
    reply.putBool('status', true)
    if (result) {
      const payload = toSfs(result)
      for (const key of payload.getKeysArray()) {
        if (key !== 'c' && key !== 'r' && key !== 'status') reply.putEntry(key, payload.getEntry(key)!)
      }
    }
    return reply
  }

  private failed(reply: SFSObject, code: number, e: unknown): SFSObject {
    reply.putBool('status', false)
    if (e instanceof ReplyError) {
      if (e.errorText !== null) reply.putUtfString('error', e.errorText)
    } else {
      this.log(`handler for ${messageCodeName(code) ?? code} failed: ${(e as Error).message}`)
      reply.putUtfString('error', 'The request could not be completed.')
    }
    return reply
  }
}

class Conn implements PeerConnection {
  constructor(
    readonly id: number,
    readonly path: string,
    readonly businessCode: string,
    readonly remoteAddress: string,
    private readonly ws: WebSocket,
  ) {}

  get open(): boolean {
    return this.ws.readyState === this.ws.OPEN
  }

  send(message: SFSObject): void {
    this.sendText(sfsToJsonText(message))
  }

  sendText(text: string): void {
    if (this.open) this.ws.send(text)
  }

  close(code = 1000): void {
    this.ws.close(code)
  }

  terminate(): void {
    this.ws.terminate()
  }
}

