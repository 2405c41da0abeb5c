// The assistant of the stand-in (the integration business): conversations
// about one shop, rental or water business, each owned by the staff user who
// started it and sent to that user's sessions only. A question is answered a
// little later with a tool call, the tool's result and a markdown answer
// built from the business's demo data; tests may hold the answers back and
// release them.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { ModuleType } from '../../../web/foundation/business/types'
import { formatDateTime } from '../../../web/foundation/format/date'
import { ChatMessage, ChatSession } from '../../../web/admin/assistant/records'
import type { DemoBusiness, DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import { sessionMayOpen } from '../../sessions'
import { syncPush, upsertUpdate } from '../../wire'
import { installArea, type AreaHost, type AreaRequest } from '../area'

export const NOT_A_CHAT_BUSINESS = 'Choose a shop, rental or water business for the assistant.'
export const MESSAGE_EMPTY = 'Type a message first.'
export const CHAT_MESSAGE_TOO_LONG = 'Messages are at most 32 KB.'
export const UNREADABLE_MESSAGE = 'The message could not be read.'
export const UNKNOWN_PHOTO = 'A photo was not uploaded for this business.'
export const NO_SUCH_CONVERSATION = 'That conversation does not exist.'
export const STILL_ANSWERING = 'The assistant is still answering; wait for it to finish.'

export const MAX_MESSAGE_BYTES = 32 * 1024
export const ANSWER_TOKENS = 1250
export const ANSWER_COST = 0.0042
const CHAT_TYPES: readonly number[] = [ModuleType.SUITE_USER_TENANT, ModuleType.SUITE_USER_POS, ModuleType.SUITE_USER_UTILITY]

export interface AssistantState {
  /** How long an answer takes; 0 answers on the next turn. */
  delayMs: number
  /** Answers wait for `release` instead (tests that look at the processing state). */
  hold: boolean
  held: (() => void)[]
  release(): number
}

const assistants = new WeakMap<DemoCompany, AssistantState>()

export function assistantOf(company: DemoCompany): AssistantState | undefined {
  return assistants.get(company)
}

const SESSIONS = 'mcpChatSessions'
const MESSAGES = 'mcpChatMessages'

function nextId(records: Map<string, SFSObject>): number {
  let max = 0
  for (const k of records.keys()) max = Math.max(max, Number(k) || 0)
  return max + 1
}

/** The texts and photo paths of a message; a refusal when it cannot be read or is too long. */
export function readMessage(message: string, messageType: string): { text: string; photos: string[] } {
  let text = message
  const photos: string[] = []
  if (messageType === 'image') {
    let parts: unknown
    try {
      parts = JSON.parse(message)
    } catch {
      throw new ReplyError(UNREADABLE_MESSAGE)
    }
    if (!Array.isArray(parts) || parts.length === 0) throw new ReplyError(UNREADABLE_MESSAGE)
    const texts: string[] = []
    for (const p of parts as Record<string, unknown>[]) {
      if (p?.type === 'text' && typeof p.text === 'string') texts.push(p.text)
      else if (p?.type === 'image_url' && typeof (p.image_url as { url?: unknown } | undefined)?.url === 'string') photos.push((p.image_url as { url: string }).url)
      else throw new ReplyError(UNREADABLE_MESSAGE)
    }
    text = texts.join('\n')
  } else if (messageType !== 'text') {
    throw new ReplyError(UNREADABLE_MESSAGE)
  }
  if (text.trim() === '' && photos.length === 0) throw new ReplyError(MESSAGE_EMPTY)
  if (Buffer.byteLength(text, 'utf8') > MAX_MESSAGE_BYTES) throw new ReplyError(CHAT_MESSAGE_TOO_LONG)
  return { text, photos }
}

/** The answer's markdown, from what the business holds. */
export function answerMarkdown(company: DemoCompany, business: DemoBusiness, question: string, photos: number): string {
  const rows = [...company.collectionsOf(business.id)]
    .map(([name, col]) => [name, col.kind === 'records' ? col.records.size : 1] as const)
    .filter(([, n]) => n > 0)
    .sort(([a], [b]) => a.localeCompare(b))
    .slice(0, 8)
  const total = rows.reduce((sum, [, n]) => sum + n, 0)
  const asked = question.trim().replace(/\s+/g, ' ').slice(0, 80)
  return [
    `### ${business.name} at a glance`,
    '',
    '| Records | Count |',
    '|---|---|',
    ...rows.map(([name, n]) => `| ${name} | ${n} |`),
    '',
    `- You asked: "${asked || 'about your photos'}"`,
    `- Photos received: ${photos}`,
    `- Records counted: ${total}`,
    '',
    '```',
    `records ${total} across ${rows.length} lists`,
    '```',
    '',
    'More help: [Tillro help centre](https://tillro.africa/help)',
    '',
    '<img src="x" onerror="window.__assistantAnswerRan = true">',
  ].join('\n')
}

function record(o: ChatSession | ChatMessage): SFSObject {
  return o.encode()
}

export function installAssistant(host: AreaHost, options: { now?: () => number } = {}): AssistantState {
  const { company, sessions } = host
  const now = options.now ?? Date.now
  const state: AssistantState = {
    delayMs: 1200,
    hold: false,
    held: [],
    release() {
      const run = state.held.splice(0)
      for (const f of run) f()
      return run.length
    },
  }
  assistants.set(company, state)
  for (const b of company.businesses.values()) {
    if (b.type === ModuleType.SUITE_USER_INTEGRATION) company.ownedCollections.set(b.id, new Map([[SESSIONS, 'uid'], [MESSAGES, 'uid']]))
  }

  /** Sends changed records of the integration business to the owner's sessions alone. */
  function pushToOwner(businessId: number, owner: number, changes: { sessions?: ChatSession[]; messages?: ChatMessage[] }): void {
    const held = company.collectionsOf(businessId)
    const records = (name: string) => {
      const col = held.get(name)
      if (col?.kind === 'records') return col.records
      const fresh = new Map<string, SFSObject>()
      held.set(name, { kind: 'records', records: fresh })
      return fresh
    }
    const updates: SFSObject[] = []
    for (const [name, list] of [[SESSIONS, changes.sessions ?? []], [MESSAGES, changes.messages ?? []]] as const) {
      if (list.length === 0) continue
      const changed = new Map(list.map((r): [string, SFSObject] => [String(r.id), record(r)]))
      for (const [k, v] of changed) records(name).set(k, v)
      updates.push(upsertUpdate(businessId, name, { kind: 'records', records: changed }))
    }
    if (updates.length === 0) return
    const push = syncPush(MessageCode.MESSAGE_STORE_SYNC, businessId, updates)
    for (const { conn, session } of sessions.liveSessions()) {
      if (session.companyCode !== company.code || session.uid !== owner) continue
      const user = company.users.get(owner)
      if (user && sessionMayOpen(company, user, session, businessId)) conn.send(push)
    }
  }

  function checkPhotos(photos: string[], bid: number): void {
    for (const path of photos) {
      const m = /^\/uploads\/(\d+)\/([a-z]{1,16}-\d{1,16}-[0-9a-f]{32}\.webp)$/.exec(path)
      if (!m || Number(m[1]) !== bid || !host.uploads?.files.has(`${bid}/${m[2]}`)) throw new ReplyError(UNKNOWN_PHOTO)
    }
  }

  function message(ctx: AreaRequest, session: ChatSession, fields: Partial<ChatMessage>): ChatMessage {
    const messages = ctx.records(MESSAGES)
    const m = Object.assign(new ChatMessage(), { session: session.id, uid: session.uid, created: formatDateTime(new Date(now())), ...fields })
    m.id = nextId(messages)
    messages.set(String(m.id), m.encode())
    return m
  }

  /** Takes the question, marks the conversation as processing, and answers later. */
  function ask(ctx: AreaRequest, session: ChatSession, text: string, photos: string[], sent: { message: string; messageType: string }): void {
    session.processing = true
    session.information = photos.length > 0 ? 'Looking at your photos…' : 'Reading your business records…'
    session.currentPromptEpochStart = Math.floor(now() / 1000)
    session.currentPromptEpochEnd = 0
    const question = message(ctx, session, { role: 'user', message: sent.message, messageType: sent.messageType })
    pushToOwner(ctx.business.id, session.uid, { sessions: [session], messages: [question] })

    const target = company.businesses.get(session.bid)!
    const answer = () => {
      const current = new ChatSession().decode(ctx.records(SESSIONS).get(String(session.id)) ?? session.encode())
      const call = message(ctx, current, { role: 'assistant', toolCalls: JSON.stringify([{ function: { name: 'business_summary' } }]) })
      const tool = message(ctx, current, { role: 'tool', toolName: 'business_summary', toolFn: 'business_summary', message: `Summary of ${target.name} read.` })
      const reply = message(ctx, current, { role: 'assistant', message: answerMarkdown(company, target, text, photos.length) })
      current.processing = false
      current.information = ''
      current.currentPromptEpochEnd = Math.max(current.currentPromptEpochStart, Math.floor(now() / 1000))
      current.activeTokens = ANSWER_TOKENS
      current.sessionTokens += ANSWER_TOKENS
      current.sessionCost = Math.round((current.sessionCost + ANSWER_COST) * 1e6) / 1e6
      pushToOwner(ctx.business.id, current.uid, { sessions: [current], messages: [call, tool, reply] })
    }
    if (state.hold) state.held.push(answer)
    else setTimeout(answer, state.delayMs)
  }

  const readSent = (req: SFSObject) => ({ message: req.getText('message') ?? req.getUtfString('message') ?? '', messageType: req.getUtfString('messageType') ?? 'text' })

  installArea(host, {
    moduleType: ModuleType.SUITE_USER_INTEGRATION,
    seed: (business, c) => seedConversations(business, c),
    requests: {
      [MessageCode.MESSAGE_INTEGRATION_MCP_START_CHAT]: (req, ctx) => {
        const bid = req.getLong('businessId') ?? 0
        const target = company.businesses.get(bid)
        const session = sessions.sessionOf(ctx.connection)
        if (!target || !CHAT_TYPES.includes(target.type) || !session || !sessionMayOpen(company, ctx.user, session, bid)) throw new ReplyError(NOT_A_CHAT_BUSINESS)
        const sent = readSent(req)
        const { text, photos } = readMessage(sent.message, sent.messageType)
        checkPhotos(photos, bid)
        const chats = ctx.records(SESSIONS)
        const chat = Object.assign(new ChatSession(), {
          id: nextId(chats),
          uid: ctx.user.id,
          bid,
          title: (text.trim().split('\n')[0] || 'Photo question').slice(0, 60),
          created: formatDateTime(new Date(now())),
        })
        chats.set(String(chat.id), chat.encode())
        ask(ctx, chat, text, photos, sent)
        const reply = new SFSObject()
        reply.putLong('session', chat.id)
        return reply
      },
      [MessageCode.MESSAGE_INTEGRATION_MCP_CHAT_REPLY]: (req, ctx) => {
        const stored = ctx.records(SESSIONS).get(String(req.getLong('session') ?? 0))
        const chat = stored ? new ChatSession().decode(stored) : null
        // Another user's conversation is answered as one that does not exist.
        if (!chat || chat.uid !== ctx.user.id) throw new ReplyError(NO_SUCH_CONVERSATION)
        if (chat.processing) throw new ReplyError(STILL_ANSWERING)
        const sent = readSent(req)
        const { text, photos } = readMessage(sent.message, sent.messageType)
        checkPhotos(photos, chat.bid)
        ask(ctx, chat, text, photos, sent)
        return undefined
      },
    },
  })
  return state
}

const SEED_QUESTIONS = ['How did sales go last week?', 'Which customers owe the most?', 'Summarise this month for me']

/** A few conversations per shop, rental and water business over the last month, for the super user and the manager. */
function seedConversations(integration: DemoBusiness, company: DemoCompany): void {
  const chats = new Map<string, SFSObject>()
  const messages = new Map<string, SFSObject>()
  const base = company.createdAt.getTime()
  const at = (daysAgo: number, minutes = 0) => formatDateTime(new Date(base - daysAgo * 86_400_000 + minutes * 60_000))
  let chatId = 0
  let messageId = 0
  const targets = [...company.businesses.values()].filter((b) => CHAT_TYPES.includes(b.type)).sort((a, b) => a.id - b.id)
  for (const target of targets) {
    const owners = [1, 1, 2]
    owners.forEach((uid, i) => {
      const daysAgo = 25 - i * 11 - target.id
      const chat = Object.assign(new ChatSession(), {
        id: ++chatId,
        uid,
        bid: target.id,
        sessionCost: 0.0042,
        activeTokens: ANSWER_TOKENS,
        sessionTokens: ANSWER_TOKENS,
        currentPromptEpochStart: Math.floor((base - daysAgo * 86_400_000) / 1000),
        currentPromptEpochEnd: Math.floor((base - daysAgo * 86_400_000) / 1000) + 14,
        title: SEED_QUESTIONS[i],
        created: at(daysAgo),
      })
      chats.set(String(chat.id), chat.encode())
      const add = (fields: Partial<ChatMessage>) => {
        const m = Object.assign(new ChatMessage(), { id: ++messageId, session: chat.id, uid, created: at(daysAgo, 1), ...fields })
        messages.set(String(m.id), m.encode())
      }
      add({ role: 'system', message: `You answer questions about ${target.name}.` })
      add({ role: 'user', message: SEED_QUESTIONS[i] })
      add({ role: 'assistant', toolCalls: JSON.stringify([{ function: { name: 'business_summary' } }]) })
      add({ role: 'tool', toolName: 'business_summary', toolFn: 'business_summary', message: `Summary of ${target.name} read.` })
      add({ role: 'assistant', message: `Here is what **${target.name}** shows:\n\n- Records are up to date\n- Nothing needs your attention today` })
    })
  }
  const held = company.collectionsOf(integration.id)
  held.set(SESSIONS, { kind: 'records', records: chats })
  held.set(MESSAGES, { kind: 'records', records: messages })
}
