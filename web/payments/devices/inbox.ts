// One phone's SMS inbox: conversations paged by offset, a conversation
// paged backwards by time and id, searches, live SMS from the store and
// replies. Only the latest query of each kind takes effect: quick typing
// never shows a stale page. The page gives the scroll boxes and the service.
import { reactive } from 'vue'
import type { SmsMessage } from '../records'
import { SMS_SENT_BY_PHONE } from '../records'
import { contactAvatar } from './phones'

export interface ThreadWire {
  address: string
  matchBody: string
  lastBody: string
  matchTimestamp: number
  lastTimestamp: number
  unreadCount: number
  messageCount: number
}
export interface MessageWire {
  id: number
  body: string
  timestamp: number
  subtype: number
}
export interface ThreadsReply {
  threads: ThreadWire[]
  total: number
  hasMore: boolean
  nextOffset: number
}
export interface MessagesReply {
  messages: MessageWire[]
  total: number
  hasMore: boolean
  nextBeforeTs: number
  nextBeforeId: number
}
export interface InboxQuery {
  mode: 'threads' | 'messages'
  address: string
  query: string
  beforeTs: number
  beforeId: number
  offset: number
  limit: number
}

export interface ScrollBox {
  scrollTop: number
  readonly scrollHeight: number
  readonly clientHeight: number
}

export interface InboxEnv {
  query(q: InboxQuery): Promise<ThreadsReply | MessagesReply>
  reply(address: string, message: string): Promise<void>
  threadsBox(): ScrollBox | null
  messagesBox(): ScrollBox | null
  /** Resolves once the page has drawn the latest state. */
  afterRender(): Promise<void>
  formatTime(ms: number): string
  notify(kind: 'success' | 'error', title: string, message: string): void
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
}

export interface Thread {
  id: string
  contactName: string
  contactAvatar: string
  lastMessage: string
  timestamp: string
  rawTimestamp: number
  unreadCount: number
  messageCount: number
}
export interface Message {
  id: string
  text: string
  timestamp: string
  rawTimestamp: number
  isSent: boolean
}

export type InboxView = 'device-detail' | 'messages' | 'message-thread' | 'settings'

export const THREAD_PAGE = 20
export const MESSAGE_PAGE = 30
export const NEW_MESSAGES = 'New messages arrived — tap to show'

const errorText = (e: unknown, fallback: string) => (e instanceof Error && e.message ? e.message : typeof e === 'string' && e ? e : fallback)

export function createInbox(env: InboxEnv) {
  const state = reactive({
    deviceId: 0,
    view: 'device-detail' as InboxView,
    thread: null as Thread | null,
    replyText: '',
    threadSearch: '',
    messageSearch: '',
    sending: false,
    threads: { items: [] as Thread[], total: 0, hasMore: false, offset: 0, loading: false, loadingMore: false, error: '', newArrived: false },
    messages: { items: [] as Message[], total: 0, hasMore: false, beforeTs: 0, beforeId: 0, loading: false, loadingOlder: false, error: '' },
  })
  let seen = new Set<string>()
  let threadSeq = 0
  let messageSeq = 0
  const timers: Record<'threadSearch' | 'messageSearch' | 'live', unknown> = { threadSearch: undefined, messageSearch: undefined, live: undefined }
  function restart(name: keyof typeof timers, ms: number, fn: () => void): void {
    if (timers[name] !== undefined) env.clearTimeout(timers[name])
    timers[name] = env.setTimeout(() => {
      timers[name] = undefined
      fn()
    }, ms)
  }

  const toThread = (t: ThreadWire): Thread => {
    const raw = t.matchTimestamp || t.lastTimestamp
    return {
      id: t.address, contactName: t.address, contactAvatar: contactAvatar(t.address), lastMessage: t.matchBody || t.lastBody,
      timestamp: raw ? env.formatTime(raw) : '', rawTimestamp: raw, unreadCount: t.unreadCount, messageCount: t.messageCount,
    }
  }
  const toMessage = (m: { id: number; body: string; timestamp: number; subtype: number }): Message => ({
    id: String(m.id), text: m.body, timestamp: m.timestamp ? env.formatTime(m.timestamp) : '', rawTimestamp: m.timestamp, isSent: m.subtype === SMS_SENT_BY_PHONE,
  })

  async function loadThreads(reset: boolean): Promise<void> {
    const list = state.threads
    if (!reset && (list.loadingMore || !list.hasMore)) return
    const seq = ++threadSeq
    if (reset) Object.assign(list, { loading: true, error: '', offset: 0, hasMore: false, total: 0, items: [], loadingMore: false, newArrived: false })
    else list.loadingMore = true
    try {
      const r = (await env.query({ mode: 'threads', address: '', query: state.threadSearch.trim(), beforeTs: 0, beforeId: 0, offset: list.offset, limit: THREAD_PAGE })) as ThreadsReply
      if (seq !== threadSeq) return
      const items = r.threads.map(toThread)
      list.items = reset ? items : [...list.items, ...items]
      Object.assign(list, { total: r.total, hasMore: r.hasMore, offset: r.nextOffset })
    } catch (e) {
      if (seq === threadSeq) list.error = errorText(e, 'Could not load conversations')
    } finally {
      if (seq === threadSeq) Object.assign(list, { loading: false, loadingMore: false })
    }
  }

  async function loadMessages(reset: boolean): Promise<void> {
    const thread = state.thread
    const list = state.messages
    if (!thread) return
    if (!reset && (list.loadingOlder || !list.hasMore)) return
    const seq = ++messageSeq
    const box = env.messagesBox()
    const before = { height: box?.scrollHeight ?? 0, top: box?.scrollTop ?? 0 }
    if (reset) Object.assign(list, { loading: true, error: '', beforeTs: 0, beforeId: 0, hasMore: false, total: 0, items: [] })
    else list.loadingOlder = true
    try {
      const r = (await env.query({
        mode: 'messages', address: thread.id, query: state.messageSearch.trim(), beforeTs: list.beforeTs, beforeId: list.beforeId, offset: 0, limit: MESSAGE_PAGE,
      })) as MessagesReply
      if (seq !== messageSeq) return
      const older = [...r.messages].reverse().map(toMessage)
      list.items = reset ? older : [...older, ...list.items]
      Object.assign(list, { total: r.total, hasMore: r.hasMore, beforeTs: r.nextBeforeTs, beforeId: r.nextBeforeId })
      await env.afterRender()
      const after = env.messagesBox()
      if (after) after.scrollTop = reset ? after.scrollHeight : after.scrollHeight - before.height + before.top
    } catch (e) {
      if (seq === messageSeq) list.error = errorText(e, 'Could not load messages')
    } finally {
      if (seq === messageSeq) Object.assign(list, { loading: false, loadingOlder: false })
    }
  }

  function reloadThreadsToTop(): void {
    const box = env.threadsBox()
    if (box) box.scrollTop = 0
    void loadThreads(true)
  }

  function onThreadsScroll(): void {
    const box = env.threadsBox()
    if (!box) return
    const list = state.threads
    if (list.newArrived && box.scrollTop <= 40) return reloadThreadsToTop()
    if (box.scrollHeight - box.scrollTop - box.clientHeight < 100 && list.hasMore && !list.loading && !list.loadingMore) void loadThreads(false)
  }

  function onMessagesScroll(): void {
    const box = env.messagesBox()
    const list = state.messages
    if (box && box.scrollTop <= 50 && list.hasMore && !list.loading && !list.loadingOlder) void loadMessages(false)
  }

  function onThreadSearch(): void {
    restart('threadSearch', 300, () => {
      if (state.view === 'messages') void loadThreads(true)
    })
  }
  function onMessageSearch(): void {
    restart('messageSearch', 300, () => {
      if (state.view === 'message-thread' && state.thread) void loadMessages(true)
    })
  }

  /** Every key not seen before is handled once; the keys held when the page opened count as seen. */
  function onIncomingSms(sms: ReadonlyMap<string, SmsMessage>): void {
    for (const [key, m] of sms) {
      if (seen.has(key)) continue
      seen.add(key)
      if (m.deviceId !== state.deviceId) continue
      if (state.view === 'message-thread' && state.thread) {
        if (state.messageSearch.trim() !== '' || m.sender !== state.thread.id) continue
        if (state.messages.items.some((x) => x.id === String(m.id))) continue
        const box = env.messagesBox()
        const nearBottom = box ? box.scrollHeight - box.scrollTop - box.clientHeight <= 120 : false
        state.messages.items = [...state.messages.items, toMessage(m)].sort((a, b) => a.rawTimestamp - b.rawTimestamp)
        if (nearBottom)
          void env.afterRender().then(() => {
            const after = env.messagesBox()
            if (after) after.scrollTop = after.scrollHeight
          })
      } else if (state.view === 'messages') {
        const box = env.threadsBox()
        if (box && box.scrollTop > 120) state.threads.newArrived = true
        else restart('live', 600, () => void loadThreads(true))
      }
    }
  }

  /** A new phone (or the first): back to its detail view with nothing loaded; what the store holds now counts as seen. */
  function openDevice(deviceId: number, held: ReadonlyMap<string, SmsMessage>): void {
    threadSeq++
    messageSeq++
    Object.assign(state, { deviceId, view: 'device-detail', thread: null, threadSearch: '', messageSearch: '', replyText: '' })
    Object.assign(state.threads, { items: [], total: 0, hasMore: false, offset: 0, loading: false, loadingMore: false, error: '', newArrived: false })
    Object.assign(state.messages, { items: [], total: 0, hasMore: false, beforeTs: 0, beforeId: 0, loading: false, loadingOlder: false, error: '' })
    seen = new Set(held.keys())
  }

  function openMessages(): void {
    state.view = 'messages'
    void loadThreads(true)
  }

  function openThread(t: Thread): void {
    state.thread = t
    state.messageSearch = ''
    state.view = 'message-thread'
    void loadMessages(true)
  }

  /** What the back button does in each view; true when the page itself should go back. */
  function back(): boolean {
    if (state.view === 'device-detail') return true
    if (state.view === 'message-thread') {
      state.messageSearch = ''
      state.thread = null
      Object.assign(state.messages, { items: [], total: 0, hasMore: false, beforeTs: 0, beforeId: 0, error: '' })
      state.view = 'messages'
      void loadThreads(true)
      return false
    }
    state.view = 'device-detail'
    return false
  }

  async function sendReply(): Promise<void> {
    const text = state.replyText.trim()
    if (!text || state.sending || !state.thread) return
    state.sending = true
    try {
      await env.reply(state.thread.id, text)
      state.replyText = ''
      env.notify('success', 'SMS Sent', 'Message sent successfully')
    } catch (e) {
      env.notify('error', 'SMS Failed', errorText(e, ''))
    } finally {
      state.sending = false
    }
  }

  /** The window came back into view. */
  function onReturn(): void {
    if (state.view === 'messages') void loadThreads(true)
  }

  function dispose(): void {
    for (const k of Object.keys(timers) as (keyof typeof timers)[]) {
      if (timers[k] !== undefined) env.clearTimeout(timers[k])
      timers[k] = undefined
    }
  }

  return {
    state, loadThreads, loadMessages, onThreadsScroll, onMessagesScroll, onThreadSearch, onMessageSearch, onIncomingSms, openDevice,
    openMessages, openThread, back, sendReply, onReturn, reloadThreadsToTop, dispose,
  }
}

export type Inbox = ReturnType<typeof createInbox>
