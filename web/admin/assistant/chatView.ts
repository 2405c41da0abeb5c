// The assistant chat page's rules: which businesses it serves and which one
// is chosen, the conversation list's texts, the elapsed time, the message
// list with its day labels, tool lines and markdown answers, and the photo
// sizes.
import { marked } from 'marked'
import DOMPurify from 'dompurify'
import { ModuleType } from '../../foundation/business/types'
import type { ChatMessage, ChatSession } from './records'
import { formatMonthDay, formatTimeShort } from '../../foundation/format/date'

export const CHAT_BUSINESS_TYPES: readonly number[] = [ModuleType.SUITE_USER_TENANT, ModuleType.SUITE_USER_POS, ModuleType.SUITE_USER_UTILITY]

export interface BusinessChoice {
  id: number
  name: string
  index: number
  type: number
}

/** The businesses the assistant answers about, by their index. */
export function chatBusinesses(all: Iterable<BusinessChoice>): BusinessChoice[] {
  return [...all].filter((b) => CHAT_BUSINESS_TYPES.includes(b.type)).sort((a, b) => a.index - b.index || a.id - b.id)
}

/** The route's business when listed; else the previous choice while listed; else the first; 0 when none. */
export function chooseBusiness(listed: readonly BusinessChoice[], routeId: number, previous: number): number {
  if (listed.some((b) => b.id === routeId)) return routeId
  if (listed.some((b) => b.id === previous)) return previous
  return listed[0]?.id ?? 0
}

/** The integration business: id 1 when it is one, else the lowest id of that type; 0 when there is none. */
export function integrationBusinessId(all: Iterable<{ id: number; type: number }>): number {
  const ids = [...all].filter((b) => b.type === ModuleType.SUITE_USER_INTEGRATION).map((b) => b.id)
  if (ids.includes(1)) return 1
  return ids.length === 0 ? 0 : Math.min(...ids)
}

export function tokenText(n: number): string {
  if (n < 1000) return String(n)
  if (n < 1_000_000) return `${(n / 1000).toFixed(1)}K`
  return `${(n / 1_000_000).toFixed(1)}M`
}

export const costText = (cost: number): string => `$${cost.toFixed(4)}`

/** "A:1.3K S:4.0K $0.0042", or "" when no tokens were used. */
export function usageText(s: Pick<ChatSession, 'activeTokens' | 'sessionTokens' | 'sessionCost'>): string {
  if (s.activeTokens <= 0 && s.sessionTokens <= 0) return ''
  return `A:${tokenText(s.activeTokens)} S:${tokenText(s.sessionTokens)} ${costText(s.sessionCost)}`
}

/** A local "YYYY-MM-DD HH:MM[:SS]" as a time; null when it is not one. */
export function localTime(text: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?/.exec(text.trim())
  if (!m) return null
  const d = new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], +(m[6] ?? 0))
  return Number.isNaN(d.getTime()) ? null : d
}

const sameDay = (a: Date, b: Date) => a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate()

/** "Today", "Yesterday", or the short month and day; "" for an unreadable time. */
export function dayLabel(created: string, now: Date): string {
  const d = localTime(created)
  if (!d) return ''
  if (sameDay(d, now)) return 'Today'
  const yesterday = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1)
  if (sameDay(d, yesterday)) return 'Yesterday'
  return formatMonthDay(d)
}

export function timeOfDay(created: string): string {
  const d = localTime(created)
  return d ? formatTimeShort(d) : ''
}

/** The text parts of an image message joined by line breaks; the raw message when it is no such array. */
export function messageText(m: Pick<ChatMessage, 'messageType' | 'message'>): string {
  if (m.messageType !== 'image') return m.message
  try {
    const parts = JSON.parse(m.message) as unknown
    if (!Array.isArray(parts)) return m.message
    return parts
      .filter((p): p is { type: string; text: string } => !!p && typeof p === 'object' && (p as { type?: unknown }).type === 'text' && typeof (p as { text?: unknown }).text === 'string')
      .map((p) => p.text)
      .join('\n')
  } catch {
    return m.message
  }
}

/** Markdown reduced to its words: no code blocks, images or link targets, no markup characters, single spaces. */
export function previewText(markdown: string): string {
  return markdown
    .replace(/```[\s\S]*?(```|$)/g, ' ')
    .replace(/!\[[^\]]*\]\([^)]*\)/g, ' ')
    .replace(/\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/[#>*_`~|\\-]/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
}

/** The list entry's preview: the progress text while processing, else the newest message's words. */
export function conversationPreview(s: Pick<ChatSession, 'processing' | 'information'>, newest: ChatMessage | undefined): string {
  if (s.processing) return s.information
  if (!newest) return 'No messages yet'
  return previewText(messageText(newest))
}

/** Seconds the current prompt has run: up to now while processing, else up to its end (or now when it has none). */
export function elapsedSeconds(s: Pick<ChatSession, 'currentPromptEpochStart' | 'currentPromptEpochEnd' | 'processing'>, nowSeconds: number): number {
  if (s.currentPromptEpochStart <= 0) return 0
  const end = s.processing ? nowSeconds : s.currentPromptEpochEnd > 0 ? s.currentPromptEpochEnd : nowSeconds
  return Math.max(0, Math.floor(end - s.currentPromptEpochStart))
}

export function elapsedText(seconds: number): string {
  const m = Math.floor(seconds / 60)
  const s = seconds % 60
  return `${String(m).padStart(2, '0')}:${String(s).padStart(2, '0')}`
}

/** The function names of a message's tool calls; none when the text is no readable list of calls. */
export function toolCallNames(toolCalls: string): string[] | null {
  if (toolCalls.trim() === '') return null
  let calls: unknown
  try {
    calls = JSON.parse(toolCalls)
  } catch {
    return []
  }
  if (!Array.isArray(calls)) return []
  if (calls.length === 0) return null
  return calls.map((c) => (c as { function?: { name?: unknown } } | null)?.function?.name).filter((n): n is string => typeof n === 'string' && n !== '')
}

/** "Requesting tools: a, b"; null for a message without calls. */
export function toolCallLine(toolCalls: string): string | null {
  const names = toolCallNames(toolCalls)
  if (names === null) return null
  const several = names.length > 1
  return `Requesting tool${several ? 's' : ''}:${names.length > 0 ? ' ' + names.join(', ') : ''}`
}

export interface ShownMessage {
  message: ChatMessage
  /** The day label before it, or "" when it is on the same day as the one before. */
  day: string
}

/** A conversation's messages by id, without the system's, with a day label where the day changes. */
export function shownMessages(all: Iterable<ChatMessage>, session: number, now: Date): ShownMessage[] {
  const list = [...all].filter((m) => m.session === session && m.role !== 'system').sort((a, b) => a.id - b.id)
  let lastDay = ''
  return list.map((message) => {
    const d = localTime(message.created)
    const key = d ? `${d.getFullYear()}-${d.getMonth()}-${d.getDate()}` : ''
    const day = key !== lastDay ? dayLabel(message.created, now) : ''
    lastDay = key
    return { message, day }
  })
}

/** The business's conversations, newest (highest id) first. */
export function conversationsOf(all: Iterable<ChatSession>, businessId: number): ChatSession[] {
  return [...all].filter((s) => s.bid === businessId).sort((a, b) => b.id - a.id)
}

// Links of answers: http(s) only, and opening outside the app.
let hooked = false
function linkHook(): void {
  if (hooked) return
  hooked = true
  DOMPurify.addHook('afterSanitizeAttributes', (node) => {
    if (node.nodeName !== 'A') return
    const href = node.getAttribute('href') ?? ''
    if (!/^https?:\/\//i.test(href)) {
      node.removeAttribute('href')
      return
    }
    node.setAttribute('target', '_blank')
    node.setAttribute('rel', 'noopener noreferrer')
  })
}

const escapeHtml = (text: string) => text.replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]!)

/** An answer's markdown as safe HTML: GitHub flavour with line breaks kept, sanitised; escaped text when rendering fails. */
export function renderMarkdown(markdown: string): string {
  try {
    linkHook()
    const html = marked.parse(markdown, { gfm: true, breaks: true, async: false })
    return DOMPurify.sanitize(html, { FORBID_TAGS: ['style', 'form', 'input', 'button', 'textarea', 'select'], FORBID_ATTR: ['style'] })
  } catch {
    return `<p>${escapeHtml(markdown).replace(/\n/g, '<br>')}</p>`
  }
}

export const MAX_PHOTO_SIDE = 1600

/** The photo's size for upload: the longer side at most 1,600 pixels, never enlarged; sides rounded, at least 1. */
export function scaledSize(width: number, height: number, max = MAX_PHOTO_SIDE): { width: number; height: number } {
  const scale = Math.min(1, max / Math.max(width, height))
  return { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) }
}

export const TEXT_BOX_MAX_PX = 168
