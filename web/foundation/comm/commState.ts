import { markRaw, reactive, watch, type WatchStopHandle } from 'vue'
import { SFSObject, parseJsonToSfs, sfsToJson, sfsToJsonText } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { resolveSocketUrl, shippedSocketSettings, shippedTenantSocket } from './socketAddress'
import { emptyNotificationQueues, notificationPosting, type NotificationPosting, type NotificationQueues } from '../notifications/queues'

/** What the slice needs of a WebSocket: the browser's and Node's `ws` both fit. */
export interface SocketLike {
  readyState: number
  binaryType?: string
  onopen: ((ev: unknown) => void) | null
  onclose: ((ev: unknown) => void) | null
  onerror: ((ev: unknown) => void) | null
  onmessage: ((ev: { data: unknown }) => void) | null
  send(data: string): void
  close(): void
}

const OPEN = 1

export type Timer = unknown

/** Clock, timers, randomness and the socket, injected so that tests drive them. */
export interface CommEnv {
  now(): number
  setTimeout(fn: () => void, ms: number): Timer
  clearTimeout(t: Timer): void
  random(): number
  socketUrl(): string
  createSocket(url: string): SocketLike
}

/** Where the slice hands over to the other slices of the client store. */
export interface CommHooks {
  /** First opening of the page: start the handshake. */
  onFirstOpen(): void
  /** An opening after a closing, just before the reload: page load state back to connecting. */
  onReopen(): void
  /** Clears the device's maintenance flag (and tells an old desktop host). */
  checkMaintenance(): void
  /** Every push other than the portal's and the announcements, to the business registry. */
  processMessage(code: number, businessId: number, message: SFSObject): void
  processPortalPush(message: SFSObject): void
  dispatchWindowEvent(name: string, detail: unknown): void
}

export type OnSuccess = (reply: SFSObject) => void
export type OnFailed = (error: string | null) => void

export interface PendingMessage {
  requestId: number
  onSuccess?: OnSuccess
  onFailed?: OnFailed
}

/** The slice's fields; it also holds the toast and confirmation queues, whose operations it offers. */
export interface CommState extends NotificationQueues {
  socket: SocketLike | null
  socketPingInterval: Timer | null
  socketReconnectTimeout: Timer | null
  socketRetryCount: number
  socketPingReady: boolean
  connectionStartTime: number
  isConnected: boolean
  latency: number
  pingInterval: number
  reloadPage: boolean
  messageId: number
  pendingMessages: Map<number, PendingMessage>
}

export interface CommSlice extends CommState, NotificationPosting {
  setHooks(hooks: Partial<CommHooks>): void
  resolveSocketUrl(): string
  startConnect(): void
  sendMessage(message: SFSObject): number
  sendMessageRequest(code: number, message: SFSObject, onSuccess?: OnSuccess, onFailed?: OnFailed): number
  _sendPing(): void
  checkMaintenance(): void
  foregroundCheck(): void
  handleFrame(data: unknown): void
}

function browserStorage(): Storage | null {
  try {
    return globalThis.localStorage ?? null
  } catch {
    return null
  }
}

export function browserCommEnv(): CommEnv {
  return {
    now: () => Date.now(),
    setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
    clearTimeout: (t) => globalThis.clearTimeout(t as ReturnType<typeof setTimeout>),
    random: () => Math.random(),
    socketUrl: () =>
      resolveSocketUrl({
        build: shippedSocketSettings,
        tenant: shippedTenantSocket,
        location: globalThis.location ?? null,
        storage: browserStorage(),
      }),
    createSocket: (url) => new WebSocket(url) as unknown as SocketLike,
  }
}

const defaultHooks: CommHooks = {
  onFirstOpen: () => {},
  onReopen: () => {},
  checkMaintenance: () => {},
  processMessage: () => {},
  processPortalPush: () => {},
  dispatchWindowEvent: (name, detail) => {
    const target = globalThis as { dispatchEvent?: (e: Event) => boolean }
    if (typeof target.dispatchEvent === 'function' && typeof CustomEvent === 'function') {
      target.dispatchEvent(new CustomEvent(name, { detail }))
    }
  },
}

const PING_RETRY_LIMIT = 9
const FOREGROUND_PING_WAIT_MS = 200

/** Delay before the next connection attempt after `retryCount` consecutive closings. */
export function reconnectDelay(retryCount: number, random: () => number): number {
  if (retryCount > PING_RETRY_LIMIT) return 10_000
  return 1000 + Math.min(2000, Math.floor(random() * 2001))
}

const textDecoder = new TextDecoder()

/**
 * The connection slice of the client store: the page's one socket, the
 * request envelope and pending requests, routing of what arrives, the
 * keep-alive ping and reconnection. Requests are never timed out, retried
 * or queued; every reconnection ends in a page reload, so nothing here is
 * ever re-initialised in place.
 */
export function createCommState(env: CommEnv = browserCommEnv(), hooks: Partial<CommHooks> = {}): CommSlice {
  const h: CommHooks = { ...defaultHooks, ...hooks }

  const s = reactive({
    socket: null,
    socketPingInterval: null,
    socketReconnectTimeout: null,
    socketRetryCount: 0,
    socketPingReady: false,
    connectionStartTime: 0,
    isConnected: false,
    latency: 0,
    pingInterval: 25_000,
    reloadPage: false,
    messageId: 1,
    pendingMessages: markRaw(new Map<number, PendingMessage>()),
    ...emptyNotificationQueues(),
    ...notificationPosting(() => s),

    setHooks(more: Partial<CommHooks>) {
      Object.assign(h, more)
    },

    resolveSocketUrl: () => env.socketUrl(),

    startConnect() {
      if (s.socket) return
      let ws: SocketLike
      try {
        ws = env.createSocket(env.socketUrl())
      } catch {
        // An address the platform refuses counts as a failed attempt.
        onClose(null)
        return
      }
      try {
        ws.binaryType = 'arraybuffer'
      } catch {
        // not every socket lets this be set; text frames are the norm anyway
      }
      s.socket = markRaw(ws)
      ws.onopen = () => {
        if (s.socket === ws) onOpen()
      }
      ws.onclose = () => {
        if (s.socket === ws) onClose(ws)
      }
      ws.onerror = () => {
        // a close event always follows; reconnection is handled there
      }
      ws.onmessage = (ev) => {
        if (s.socket === ws) s.handleFrame(ev.data)
      }
    },

    sendMessage(message: SFSObject): number {
      const ws = s.socket
      if (!ws || ws.readyState !== OPEN) return 0
      const id = s.messageId
      s.messageId = id + 1
      message.putLong('r', id)
      try {
        ws.send(sfsToJsonText(message))
      } catch {
        return 0
      }
      return id
    },

    sendMessageRequest(code: number, message: SFSObject, onSuccess?: OnSuccess, onFailed?: OnFailed): number {
      message.putInt('c', code)
      const id = s.sendMessage(message)
      if (id !== 0) s.pendingMessages.set(id, { requestId: id, onSuccess, onFailed })
      return id
    },

    _sendPing() {
      if (s.socketPingReady) {
        // One keep-alive timer at a time: the extra ping after the first
        // latency measure must not leave the earlier timer running.
        clearPingTimer()
        s.socketPingInterval = env.setTimeout(() => s._sendPing(), s.pingInterval)
        s.socketPingReady = false
        const ping = new SFSObject()
        ping.putLong('t', env.now())
        ping.putLong('l', s.latency)
        ping.putInt('b', 0)
        s.sendMessageRequest(MessageCode.MESSAGE_PING, ping, onPingReply)
      } else {
        clearPingTimer()
        s.socket?.close()
      }
    },

    checkMaintenance() {
      h.checkMaintenance()
    },

    /** On returning to the foreground (phones): check the connection at once. */
    foregroundCheck() {
      if (s.socket) {
        const ws = s.socket
        s.socketPingReady = true
        s._sendPing()
        env.setTimeout(() => {
          if (s.socket === ws && !s.socketPingReady) ws.close()
        }, FOREGROUND_PING_WAIT_MS)
      } else {
        s.socketRetryCount = 0
        s.startConnect()
      }
    },

    handleFrame(data: unknown) {
      if (typeof Blob !== 'undefined' && data instanceof Blob) {
        void data.text().then((t) => s.handleFrame(t), () => {})
        return
      }
      try {
        let text: string
        if (typeof data === 'string') text = data
        else if (data instanceof ArrayBuffer || ArrayBuffer.isView(data)) text = textDecoder.decode(data)
        else return
        route(parseJsonToSfs(text))
      } catch {
        // A frame that is not JSON, or whose handling fails, is dropped; the
        // connection stays open.
      }
    },
  } as CommSlice) as CommSlice

  function clearPingTimer(): void {
    if (s.socketPingInterval !== null) {
      env.clearTimeout(s.socketPingInterval)
      s.socketPingInterval = null
    }
  }

  function onPingReply(reply: SFSObject): void {
    s.socketPingReady = true
    const roundTrip = env.now() - (reply.getLong('t') ?? 0)
    if (s.latency === 0 && roundTrip > 0) {
      s.latency = roundTrip
      s._sendPing() // so that the service learns the measured latency
    } else {
      s.latency = roundTrip
    }
  }

  function onOpen(): void {
    s.latency = 0
    s.socketPingReady = true
    s.connectionStartTime = env.now()
    s.isConnected = true
    h.checkMaintenance()
    s._sendPing()
    if (s.socketRetryCount > 0) {
      // A connection after a closing: start the page afresh rather than
      // carry state (pending requests, ids, collections) across connections.
      s.socketRetryCount = 0
      h.onReopen()
      s.reloadPage = true
    } else {
      h.onFirstOpen()
    }
  }

  function onClose(ws: SocketLike | null): void {
    if (ws) ws.onopen = ws.onclose = ws.onerror = ws.onmessage = null
    s.connectionStartTime = 0
    if (s.socketPingInterval !== null) {
      clearPingTimer()
      s.socketRetryCount = 1
      s.checkMaintenance()
    } else {
      s.socketRetryCount += 1
    }
    if (s.socketReconnectTimeout !== null) env.clearTimeout(s.socketReconnectTimeout)
    s.socketReconnectTimeout = env.setTimeout(() => {
      s.socketReconnectTimeout = null
      s.startConnect()
    }, reconnectDelay(s.socketRetryCount, env.random))
    s.isConnected = false
    s.socket = null
  }

  function route(msg: SFSObject): void {
    const code = msg.getInt('c') ?? 0
    const businessId = msg.getInt('b') ?? 0
    if (msg.containsKey('r')) {
      const id = msg.getLong('r') ?? 0
      const pending = s.pendingMessages.get(id)
      if (pending) {
        // Removed before the continuation runs, so a continuation that
        // fails or sends again never sees its own entry still pending.
        s.pendingMessages.delete(id)
        if (msg.getBool('status') === true) pending.onSuccess?.(msg)
        else pending.onFailed?.(msg.getUtfString('error'))
        return
      }
    }
    switch (code) {
      case MessageCode.MESSAGE_PORTAL_PUSH:
        h.processPortalPush(msg)
        return
      case MessageCode.MESSAGE_ASSET_VERSION:
        h.dispatchWindowEvent('tillro-asset-version', sfsToJson(msg))
        return
      case MessageCode.MESSAGE_NATIVE_VERSION:
        h.dispatchWindowEvent('tillro-native-version', sfsToJson(msg))
        return
      default:
        h.processMessage(code, businessId, msg)
    }
  }

  return s
}

/** Reloads the page when the slice asks for it (the root component installs this once). */
export function watchReloadPage(comm: Pick<CommState, 'reloadPage'>, reload: () => void = () => globalThis.location?.reload()): WatchStopHandle {
  return watch(
    () => comm.reloadPage,
    (v) => {
      if (v) reload()
    },
    { flush: 'sync' },
  )
}
