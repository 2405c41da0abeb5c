import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { SmsMessage } from '../records'
import { BAD_PIN, NAME_TOO_SHORT, checkPhone, contactAvatar, gatewayServerUrl, uptimeText } from './phones'
import { createInbox, type InboxEnv, type InboxQuery, type MessagesReply, type ScrollBox, type ThreadsReply } from './inbox'

describe('phone save rules', () => {
  it.each([
    ['a new phone with a 3-digit PIN', { id: 0, name: 'Till', sim: 1, pin: '123' }, { ok: false, error: BAD_PIN }],
    ['a new phone without a PIN', { id: 0, name: 'Till', sim: 1, pin: '' }, { ok: false, error: BAD_PIN }],
    ['an existing phone keeping its PIN', { id: 4, name: ' Till ', sim: 2, pin: '  ' }, { ok: true, name: 'Till', sim: 2, pin: '' }],
    ['an existing phone with a 7-digit PIN', { id: 4, name: 'Till', sim: 2, pin: '1234567' }, { ok: false, error: BAD_PIN }],
    ['letters in a PIN', { id: 4, name: 'Till', sim: 2, pin: '12a4' }, { ok: false, error: BAD_PIN }],
    ['a one-character name', { id: 0, name: 'T', sim: 1, pin: '1234' }, { ok: false, error: NAME_TOO_SHORT }],
    ['SIM count 0', { id: 0, name: 'Till', sim: 0, pin: '123456' }, { ok: true, name: 'Till', sim: 1, pin: '123456' }],
    ['SIM count 9', { id: 0, name: 'Till', sim: 9, pin: '1234' }, { ok: true, name: 'Till', sim: 4, pin: '1234' }],
    ['SIM count as text', { id: 0, name: 'Till', sim: 'two', pin: '1234' }, { ok: true, name: 'Till', sim: 1, pin: '1234' }],
  ])('%s', (_, draft, want) => {
    expect(checkPhone(draft)).toEqual(want)
  })
})

describe('gatewayServerUrl', () => {
  const SERVICE = 'api.example.test'
  it.each([
    ['the desktop shell', '', '4500', { host: 'localhost', protocol: 'tillro:' }, 'wss://api.example.test/4500/sms-device/ws'],
    ['a page without a host', '', '', { host: '', protocol: 'file:' }, 'wss://api.example.test/sms-device/ws'],
    ['a local page', '/4500/sms-device/ws', '', { host: '127.0.0.1:5173', protocol: 'http:' }, 'wss://api.example.test/4500/sms-device/ws'],
    ['an https page', 'x/ws', '4500', { host: 'pay.example.test', protocol: 'https:' }, 'wss://pay.example.test/x/ws'],
    ['an http page', '/y/ws', '4500', { host: 'lan.example.test:8080', protocol: 'http:' }, 'ws://lan.example.test:8080/y/ws'],
  ])('on %s', (_, path, code, page, want) => {
    expect(gatewayServerUrl(path, code, page, SERVICE)).toBe(want)
  })

  it('shows uptime and avatars as the inbox does', () => {
    expect(uptimeText(3 * 3600 + 59 * 60 + 59)).toBe('3h 59m')
    expect([contactAvatar('+254 722'), contactAvatar('MPESA'), contactAvatar('+-()')]).toEqual(['25', 'MP', 'UN'])
  })
})

/** A service whose replies the test releases one by one, in any order. */
function scripted() {
  const pending: { q: InboxQuery; resolve: (r: ThreadsReply | MessagesReply) => void; reject: (e: Error) => void }[] = []
  const threadsBox: ScrollBox = { scrollTop: 0, scrollHeight: 2000, clientHeight: 500 }
  // The conversation box grows by 40 px per message drawn.
  const drawn = { count: 0 }
  const messagesBox = {
    scrollTop: 0,
    get scrollHeight() {
      return drawn.count * 40
    },
    clientHeight: 400,
  }
  const notes: string[] = []
  const env: InboxEnv = {
    query: (q) => new Promise((resolve, reject) => pending.push({ q, resolve, reject })),
    reply: async () => {},
    threadsBox: () => threadsBox,
    messagesBox: () => messagesBox,
    afterRender: async () => {
      drawn.count = inbox.state.messages.items.length
    },
    formatTime: (ms) => String(ms),
    notify: (_kind, title) => void notes.push(title),
    setTimeout: (fn, ms) => setTimeout(fn, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  }
  const inbox = createInbox(env)
  return { inbox, pending, threadsBox, messagesBox, drawn, notes }
}

const thread = (address: string, lastTimestamp = 1) => ({ address, matchBody: '', lastBody: `hi from ${address}`, matchTimestamp: 0, lastTimestamp, unreadCount: 0, messageCount: 1 })
const threads = (...addresses: string[]): ThreadsReply => ({ threads: addresses.map((a) => thread(a)), total: addresses.length, hasMore: false, nextOffset: addresses.length })
const messages = (from: number, count: number, hasMore: boolean): MessagesReply => ({
  // newest first, as the service sends them
  messages: Array.from({ length: count }, (_, i) => ({ id: from + count - 1 - i, body: `m${from + count - 1 - i}`, timestamp: (from + count - 1 - i) * 1000, subtype: 1 })),
  total: 100, hasMore, nextBeforeTs: from * 1000, nextBeforeId: from,
})
const sms = (key: string, fields: Partial<SmsMessage>) => [key, Object.assign(new SmsMessage(), { deviceId: 1, sender: 'MPESA', body: 'x', timestamp: 5 }, fields)] as const

describe('inbox against a scripted service', () => {
  beforeEach(() => void vi.useFakeTimers())
  afterEach(() => void vi.useRealTimers())

  it('keeps the newer of two thread queries when the older answers last', async () => {
    const { inbox, pending } = scripted()
    inbox.openDevice(1, new Map())
    inbox.openMessages()
    inbox.state.threadSearch = 'amina'
    void inbox.loadThreads(true)
    expect(pending.map((p) => p.q.query)).toEqual(['', 'amina'])
    pending[1].resolve(threads('0711000001'))
    await vi.waitFor(() => expect(inbox.state.threads.loading).toBe(false))
    pending[0].resolve(threads('A', 'B', 'C'))
    await Promise.resolve()
    await Promise.resolve()
    expect(inbox.state.threads.items.map((t) => t.id)).toEqual(['0711000001'])
    expect(inbox.state.threads.loading).toBe(false)
  })

  it('puts an older page in front and keeps the same messages in view', async () => {
    const { inbox, pending, messagesBox } = scripted()
    inbox.openDevice(1, new Map())
    inbox.openThread({ id: '0722555010', contactName: '', contactAvatar: '', lastMessage: '', timestamp: '', rawTimestamp: 0, unreadCount: 0, messageCount: 0 })
    pending[0].resolve(messages(71, 30, true))
    await vi.waitFor(() => expect(inbox.state.messages.items.length).toBe(30))
    expect(messagesBox.scrollTop).toBe(1200) // the bottom
    expect(inbox.state.messages.items[0].id).toBe('71')

    messagesBox.scrollTop = 30 // near the top: the older page loads
    inbox.onMessagesScroll()
    expect(pending[1].q).toMatchObject({ beforeTs: 71_000, beforeId: 71, limit: 30 })
    pending[1].resolve(messages(41, 30, true))
    await vi.waitFor(() => expect(inbox.state.messages.items.length).toBe(60))
    expect(inbox.state.messages.items.map((m) => m.id).slice(28, 32)).toEqual(['69', '70', '71', '72'])
    // 30 more messages of 40 px each drawn above: the view moved down by as much.
    expect(messagesBox.scrollTop).toBe(30 + 1200)
  })

  it('only raises the new-messages button while the thread list is scrolled down, and reloads near the top', async () => {
    const { inbox, pending, threadsBox } = scripted()
    const held = new Map([sms('1-1', { id: 1 })])
    inbox.openDevice(1, held)
    inbox.openMessages()
    pending[0].resolve(threads('MPESA'))
    await vi.waitFor(() => expect(inbox.state.threads.loading).toBe(false))
    // What was held at opening is not news.
    inbox.onIncomingSms(held)
    await vi.advanceTimersByTimeAsync(1000)
    expect(pending.length).toBe(1)

    threadsBox.scrollTop = 300
    inbox.onIncomingSms(new Map([...held, sms('1-2', { id: 2, sender: '0711' }), sms('2-3', { id: 3, deviceId: 2 })]))
    await vi.advanceTimersByTimeAsync(1000)
    expect(inbox.state.threads.newArrived).toBe(true)
    expect(pending.length).toBe(1)

    threadsBox.scrollTop = 20
    inbox.onThreadsScroll()
    expect(threadsBox.scrollTop).toBe(0)
    expect(pending.length).toBe(2)
    expect(inbox.state.threads.newArrived).toBe(false)

    // At the top, a new SMS reloads after a short pause, once for a burst.
    inbox.onIncomingSms(new Map([sms('1-4', { id: 4 })]))
    await vi.advanceTimersByTimeAsync(300)
    inbox.onIncomingSms(new Map([sms('1-5', { id: 5 })]))
    await vi.advanceTimersByTimeAsync(599)
    expect(pending.length).toBe(2)
    await vi.advanceTimersByTimeAsync(1)
    expect(pending.length).toBe(3)
  })

  it('adds an SMS to the open conversation unless an in-thread search is active', async () => {
    const { inbox, pending } = scripted()
    inbox.openDevice(1, new Map())
    inbox.openThread({ id: 'MPESA', contactName: '', contactAvatar: '', lastMessage: '', timestamp: '', rawTimestamp: 0, unreadCount: 0, messageCount: 0 })
    pending[0].resolve(messages(1, 3, false))
    await vi.waitFor(() => expect(inbox.state.messages.items.length).toBe(3))
    inbox.onIncomingSms(new Map([sms('1-9', { id: 9, timestamp: 9000 }), sms('1-2', { id: 2, timestamp: 2000 })]))
    expect(inbox.state.messages.items.map((m) => m.id)).toEqual(['1', '2', '3', '9'])
    inbox.state.messageSearch = 'balance'
    inbox.onIncomingSms(new Map([sms('1-10', { id: 10, timestamp: 10_000 })]))
    expect(inbox.state.messages.items.length).toBe(4)
  })

  it('keeps a failed reply typed and shows the service text', async () => {
    const { inbox, notes } = scripted()
    const failing = createInbox({ ...({} as InboxEnv), reply: () => Promise.reject(new Error('Phone offline')), notify: (_k, t, m) => void notes.push(`${t}: ${m}`) } as InboxEnv)
    failing.state.thread = { id: 'MPESA', contactName: '', contactAvatar: '', lastMessage: '', timestamp: '', rawTimestamp: 0, unreadCount: 0, messageCount: 0 }
    failing.state.replyText = ' BAL '
    await failing.sendReply()
    expect([failing.state.replyText, failing.state.sending, notes]).toEqual([' BAL ', false, ['SMS Failed: Phone offline']])
    void inbox
  })
})
