// The assistant in the stand-in: conversations reach their owner only, a
// question is taken with the processing state first and answered later,
// replies wait for the answer, and messages are checked (business, length,
// photos of that business).
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { BUSINESS_UNAVAILABLE } from '../../handshake'
import { peerPerTest, until, type Json, type PeerClient } from '../../testing/testPeer'
import { CHAT_MESSAGE_TOO_LONG, NOT_A_CHAT_BUSINESS, NO_SUCH_CONVERSATION, STILL_ANSWERING, UNKNOWN_PHOTO, UNREADABLE_MESSAGE, assistantOf } from './index'

const stand = peerPerTest()
const INTEGRATION = 9

async function session(uid: number, boundTo = 0): Promise<PeerClient> {
  const c = await stand.connect(stand.peer.wsUrl('4500'))
  expect((await c.reply({ c: MessageCode.MESSAGE_AUTH, uid, tk: stand.peer.sessions.issue(uid, '4500', boundTo) })).status).toBe(true)
  return c
}

const pushes = (c: PeerClient) => c.got.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.b === INTEGRATION)
const recordsIn = (frames: Json[], name: string): Json[] => frames.flatMap((f) => f.updates.filter((u: Json) => u.k === name).flatMap((u: Json) => Object.values(u.p)))

describe('the assistant of the stand-in', () => {
  it('initialises each user with their own conversations only', async () => {
    await stand.start()
    const admin = await session(1)
    const manager = await session(2)
    for (const [c, uid] of [[admin, 1], [manager, 2]] as const) {
      const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: INTEGRATION })
      const chats = recordsIn(frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC), 'mcpChatSessions')
      expect(chats.length).toBeGreaterThan(0)
      expect(chats.every((s) => s.uid === uid)).toBe(true)
      expect(recordsIn(frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC), 'mcpChatMessages').every((m) => m.uid === uid)).toBe(true)
    }
  })

  it('takes a question with the processing state before the reply, answers later, and refuses replies meanwhile', async () => {
    await stand.start()
    const assistant = assistantOf(stand.peer.company)!
    assistant.hold = true
    const admin = await session(1)
    const other = await session(2)
    const frames = await admin.request({ c: MessageCode.MESSAGE_INTEGRATION_MCP_START_CHAT, b: INTEGRATION, message: 'How much water was billed?', messageType: 'text', businessId: 4 })
    const reply = frames.at(-1)!
    expect(reply.status).toBe(true)
    const first = recordsIn(frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC), 'mcpChatSessions')[0]
    expect(first).toMatchObject({ id: reply.session, uid: 1, bid: 4, processing: true, title: 'How much water was billed?' })
    expect(first.information).not.toBe('')

    expect(await admin.reply({ c: MessageCode.MESSAGE_INTEGRATION_MCP_CHAT_REPLY, b: INTEGRATION, session: reply.session, message: 'and?', messageType: 'text' })).toMatchObject({ status: false, error: STILL_ANSWERING })
    expect(await other.reply({ c: MessageCode.MESSAGE_INTEGRATION_MCP_CHAT_REPLY, b: INTEGRATION, session: reply.session, message: 'mine?', messageType: 'text' })).toMatchObject({ status: false, error: NO_SUCH_CONVERSATION })

    expect(assistant.release()).toBe(1)
    await until(() => recordsIn(pushes(admin), 'mcpChatSessions').some((s) => s.id === reply.session && s.processing === false))
    const answer = recordsIn(pushes(admin), 'mcpChatMessages').filter((m) => m.session === reply.session)
    expect(answer.map((m) => m.role)).toEqual(['user', 'assistant', 'tool', 'assistant'])
    expect(answer[3].message).toContain('| Records | Count |')
    expect(answer[3].message).toContain('Maji Safi Water')
    const done = recordsIn(pushes(admin), 'mcpChatSessions').filter((s) => s.id === reply.session).at(-1)!
    expect(done).toMatchObject({ activeTokens: 1250, sessionTokens: 1250, sessionCost: 0.0042 })
    // the other user's sessions hear nothing of it
    expect(pushes(other)).toEqual([])

    expect(await admin.reply({ c: MessageCode.MESSAGE_INTEGRATION_MCP_CHAT_REPLY, b: INTEGRATION, session: reply.session, message: 'Thanks', messageType: 'text' })).toMatchObject({ status: true })
  })

  it('refuses businesses it does not serve or the session may not open, unreadable or long messages, and photos of elsewhere', async () => {
    await stand.start()
    const admin = await session(1)
    const cashier = await session(3, 2)
    const start = (c: PeerClient, fields: Json) => c.reply({ c: MessageCode.MESSAGE_INTEGRATION_MCP_START_CHAT, b: INTEGRATION, messageType: 'text', message: 'hi', businessId: 4, ...fields })
    const photo = (bid: number) => `/uploads/${bid}/mcp-1765963200000-${'a'.repeat(32)}.webp`
    stand.peer.uploads.files.set(`2/mcp-1765963200000-${'a'.repeat(32)}.webp`, Buffer.from('RIFF....WEBP'))
    const cases: [string, PeerClient, Json, string][] = [
      ['the payments business', admin, { businessId: 1 }, NOT_A_CHAT_BUSINESS],
      // a worker bound to the shop cannot open the assistant at all
      ['a bound shop worker', cashier, { businessId: 2 }, BUSINESS_UNAVAILABLE],
      ['text over 32 KB', admin, { message: 'x'.repeat(32 * 1024 + 1) }, CHAT_MESSAGE_TOO_LONG],
      ['parts that are not a list', admin, { messageType: 'image', message: '{"type":"text"}' }, UNREADABLE_MESSAGE],
      ['a photo of another business', admin, { messageType: 'image', message: JSON.stringify([{ type: 'image_url', image_url: { url: photo(2) } }]) }, UNKNOWN_PHOTO],
      ['a photo never uploaded', admin, { messageType: 'image', message: JSON.stringify([{ type: 'image_url', image_url: { url: photo(4) } }]) }, UNKNOWN_PHOTO],
    ]
    for (const [what, c, fields, error] of cases) expect(await start(c, fields), what).toMatchObject({ status: false, error })
    // a photo uploaded for the shop goes along with a question about the shop
    expect(await start(admin, { businessId: 2, messageType: 'image', message: JSON.stringify([{ type: 'image_url', image_url: { url: photo(2) } }]) })).toMatchObject({ status: true })
  })
})
