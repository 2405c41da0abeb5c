// @vitest-environment jsdom
// The assistant chat page's rules: token and cost texts, previews, elapsed
// time, tool lines, the message body, photo sizes, the business choice and
// the sanitised markdown of answers.
import { describe, expect, it } from 'vitest'
import { ModuleType } from '../../foundation/business/types'
import { ChatMessage, ChatSession } from './records'
import { messageBody } from './store'
import {
  chatBusinesses,
  chooseBusiness,
  conversationPreview,
  elapsedSeconds,
  elapsedText,
  integrationBusinessId,
  messageText,
  previewText,
  renderMarkdown,
  scaledSize,
  shownMessages,
  tokenText,
  toolCallLine,
  usageText,
} from './chatView'

const msg = (id: number, fields: Partial<ChatMessage> = {}) => Object.assign(new ChatMessage(), { id, session: 1, role: 'assistant', created: '2026-12-17 10:00:00', ...fields })

describe('texts of the conversation list', () => {
  it.each([
    [0, '0'],
    [999, '999'],
    [1250, '1.3K'],
    [999_949, '999.9K'],
    [2_500_000, '2.5M'],
  ])('%i tokens read %s', (n, text) => expect(tokenText(n)).toBe(text))

  it('shows usage only when tokens were used, the cost with four decimals', () => {
    expect(usageText({ activeTokens: 1250, sessionTokens: 4000, sessionCost: 0.00421 })).toBe('A:1.3K S:4.0K $0.0042')
    expect(usageText({ activeTokens: 0, sessionTokens: 0, sessionCost: 0.5 })).toBe('')
  })

  it.each([
    ['## Sales\n\nSee **[the report](https://x.example/r)** ![chart](/u/c.png)', 'Sales See the report'],
    ['Totals:\n```\nKES 1,200\n```\n- milk | 3\n> ~done~', 'Totals: milk 3 done'],
    ['path\\to_file', 'path to file'],
  ])('preview of %j', (markdown, preview) => expect(previewText(markdown)).toBe(preview))

  it('previews the progress while processing, else the newest message, else says there are none', () => {
    const s = Object.assign(new ChatSession(), { processing: true, information: 'Reading stock…' })
    expect(conversationPreview(s, msg(1, { message: 'x' }))).toBe('Reading stock…')
    s.processing = false
    expect(conversationPreview(s, msg(1, { message: '**Bold** answer' }))).toBe('Bold answer')
    expect(conversationPreview(s, undefined)).toBe('No messages yet')
  })
})

describe('elapsed time', () => {
  it.each([
    ['no start', { currentPromptEpochStart: 0, currentPromptEpochEnd: 0, processing: true }, 1000, 0],
    ['processing: up to now', { currentPromptEpochStart: 900, currentPromptEpochEnd: 950, processing: true }, 1000, 100],
    ['done: up to its end', { currentPromptEpochStart: 900, currentPromptEpochEnd: 965, processing: false }, 1000, 65],
    ['done without an end: up to now', { currentPromptEpochStart: 900, currentPromptEpochEnd: 0, processing: false }, 1000, 100],
    ['a start in the future', { currentPromptEpochStart: 1100, currentPromptEpochEnd: 0, processing: true }, 1000, 0],
  ])('%s', (_what, s, now, seconds) => expect(elapsedSeconds(s, now)).toBe(seconds))

  it.each([
    [0, '00:00'],
    [65, '01:05'],
    [3725, '62:05'],
  ])('%i seconds read %s', (n, text) => expect(elapsedText(n)).toBe(text))
})

describe('tool lines and message texts', () => {
  it.each([
    ['', null],
    ['[]', null],
    ['[{"function":{"name":"stock_levels"}}]', 'Requesting tool: stock_levels'],
    ['[{"function":{"name":"a"}},{"function":{"name":"b"}}]', 'Requesting tools: a, b'],
    ['{not json', 'Requesting tool:'],
  ])('calls %j', (calls, line) => expect(toolCallLine(calls)).toBe(line))

  it.each([
    ['text', 'hello', 'hello'],
    ['image', JSON.stringify([{ type: 'text', text: 'a' }, { type: 'image_url', image_url: { url: '/u' } }, { type: 'text', text: 'b' }]), 'a\nb'],
    ['image', 'not json', 'not json'],
  ])('a %s message shows its text', (messageType, message, text) => expect(messageText({ messageType, message })).toBe(text))

  it('sends photos as a parts array, the text first when there is one', () => {
    expect(messageBody('How much stock?', [])).toEqual({ message: 'How much stock?', messageType: 'text' })
    expect(JSON.parse(messageBody('Look', ['/uploads/4/a.webp']).message)).toEqual([
      { type: 'text', text: 'Look' },
      { type: 'image_url', image_url: { url: '/uploads/4/a.webp' } },
    ])
    expect(messageBody('', ['/uploads/4/a.webp'])).toMatchObject({ messageType: 'image' })
    expect(JSON.parse(messageBody('', ['/uploads/4/a.webp']).message)).toHaveLength(1)
  })

  it('lists a conversation by id without system messages, labelling each new day', () => {
    const now = new Date(2026, 11, 17, 12)
    const list = shownMessages(
      [msg(3, { created: '2026-12-17 09:00:00' }), msg(1, { created: '2026-12-16 08:00:00' }), msg(2, { role: 'system', created: '2026-12-16 08:00:01' }), msg(4, { created: '2026-12-17 09:05:00' }), msg(5, { session: 2 })],
      1,
      now,
    )
    expect(list.map((s) => [s.message.id, s.day])).toEqual([
      [1, 'Yesterday'],
      [3, 'Today'],
      [4, ''],
    ])
  })
})

describe('photos and businesses', () => {
  it.each([
    [4000, 3000, 1600, 1200],
    [1200, 4800, 400, 1600],
    [400, 300, 400, 300],
    [5000, 2, 1600, 1],
  ])('%ix%i is sent as %ix%i', (w, h, width, height) => expect(scaledSize(w, h)).toEqual({ width, height }))

  const all = [
    { id: 4, name: 'Maji Safi', index: 4, type: ModuleType.SUITE_USER_UTILITY },
    { id: 2, name: 'Duka Kuu', index: 2, type: ModuleType.SUITE_USER_POS },
    { id: 1, name: 'Payments', index: 1, type: ModuleType.SUITE_USER_PAYMENTS },
    { id: 3, name: 'Riverside', index: 3, type: ModuleType.SUITE_USER_TENANT },
  ]

  it('serves shops, rentals and water businesses, choosing the route, then the previous, then the first', () => {
    const listed = chatBusinesses(all)
    expect(listed.map((b) => b.id)).toEqual([2, 3, 4])
    expect(chooseBusiness(listed, 4, 2)).toBe(4)
    expect(chooseBusiness(listed, 9, 3)).toBe(3)
    expect(chooseBusiness(listed, 9, 7)).toBe(2)
    expect(chooseBusiness([], 9, 7)).toBe(0)
  })

  it('finds the integration business: id 1 when it is one, else the lowest', () => {
    const integration = (id: number) => ({ id, type: ModuleType.SUITE_USER_INTEGRATION })
    expect(integrationBusinessId([integration(9), integration(12)])).toBe(9)
    expect(integrationBusinessId([integration(9), integration(1)])).toBe(1)
    expect(integrationBusinessId(all)).toBe(0)
  })
})

describe('answers as markdown', () => {
  it('renders tables, lists and code, with line breaks kept', () => {
    const html = renderMarkdown('| a | b |\n|---|---|\n| 1 | 2 |\n\n- one\n- two\n\n```\ncode\n```\nline one\nline two')
    expect(html).toContain('<table>')
    expect(html).toContain('<li>one</li>')
    expect(html).toContain('<code>code\n</code>')
    expect(html).toContain('line one<br>line two')
  })

  it.each([
    ['a script', '<script>alert(1)</script>hi', (h: string) => !h.includes('<script')],
    ['an event attribute', '<img src="x" onerror="alert(1)">', (h: string) => !h.includes('onerror')],
    ['a javascript: link', '[go](javascript:alert(1))', (h: string) => !h.includes('javascript:') && h.includes('>go</a>')],
    ['a data: link', '<a href="data:text/html,x">d</a>', (h: string) => !h.includes('data:')],
  ])('makes %s inert', (_what, markdown, safe) => expect(safe(renderMarkdown(markdown))).toBe(true))

  it('keeps http links, opening outside the app', () => {
    const html = renderMarkdown('[docs](https://example.co.ke/help)')
    expect(html).toBe('<p><a href="https://example.co.ke/help" target="_blank" rel="noopener noreferrer">docs</a></p>\n')
  })
})
