// What the stand-in keeps of the frames its sockets send: nothing unless a
// test turns recording on, then the latest frames within a bound with every
// secret masked; and frames over the size limit are refused at the socket.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../web/foundation/messageCodes'
import { sfsToJson } from '../web/foundation/sfs/index'
import { DEFAULT_MAX_FRAME_BYTES, UNREADABLE_REQUEST } from './messageService'
import { MASK, UNWRITABLE } from './frameRecorder'
import { peerPerTest, until } from './testing/testPeer'

const stand = peerPerTest()

const { MESSAGE_PING: PING, MESSAGE_LOGIN_PIN: PIN, MESSAGE_LOGIN: PASSWORD, MESSAGE_AUTH: AUTH, MESSAGE_STORE_CRUD_REQUEST: CRUD } = MessageCode
const device = { dt: 0, dv: '9.14.5', os: 'Linux' }

describe('frames the stand-in keeps', () => {
  it('keeps nothing of a stream of large frames while recording is off, signed in or not', async () => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    const pad = 'x'.repeat(DEFAULT_MAX_FRAME_BYTES - 1024)
    // frames just under the limit, 32 MiB in all, from a socket that never signed in
    for (let t = 0; t < 8; t++) expect((await c.reply({ c: PING, t, pad })).t).toBe(t)
    expect((await c.reply({ c: PIN, pin: '2580', ...device })).status).toBe(true)
    expect(peer.messages.received).toEqual([])
  })

  it('keeps at most the frames and the text it was given, with every secret masked', async () => {
    const peer = await stand.start({ record: { maxFrames: 4, maxTextLength: 4096 } })
    const c = await stand.connect(peer.wsUrl('4500'))
    const { tk } = await c.reply({ c: PIN, pin: '2580', ...device })
    await c.reply({ c: PASSWORD, u: 'Wanjiku Admin', p: 'karibu-admin', ...device })
    await c.reply({ c: AUTH, uid: 1, tk })
    const item = { id: 0, name: 'Vinywaji', pin: 1234, password: 'siri-yangu' }
    expect((await c.reply({ c: CRUD, b: 2, command: 2, key: 'categories', item, p: 'not a password here' })).status).toBe(true)

    const frames = peer.messages.received
    expect(frames.map((f) => f.code)).toEqual([PIN, PASSWORD, AUTH, CRUD])
    const everything = frames.map((f) => `${f.text}\n${JSON.stringify(sfsToJson(f.message))}`).join('\n')
    for (const secret of ['2580', 'karibu', tk, '1234', 'siri']) expect(everything, secret).not.toContain(secret)
    expect(frames.map((f) => JSON.parse(f.text))).toMatchObject([
      { pin: MASK },
      { u: 'Wanjiku Admin', p: MASK },
      { uid: 1, tk: MASK },
      { item: { name: 'Vinywaji', pin: MASK, password: MASK }, p: 'not a password here' },
    ])

    // The oldest frames make way for new ones.
    for (let t = 1; t <= 3; t++) await c.reply({ c: PING, t })
    expect(peer.messages.received.map((f) => f.code)).toEqual([CRUD, PING, PING, PING])
    await c.reply({ c: PING, t: 4, pad: 'x'.repeat(3000) })
    expect(peer.messages.received.reduce((n, f) => n + f.text.length, 0)).toBeLessThanOrEqual(4096)
    // A frame longer than the whole bound is kept cut, without its message.
    await c.reply({ c: PING, t: 5, pad: 'x'.repeat(5000) })
    const last = peer.messages.received[peer.messages.received.length - 1]
    expect([peer.messages.received.length, last.code, last.requestId, last.text.length, last.message]).toEqual([1, PING, 9, 4096, null])
  })

  it('closes a socket that sends a frame over the size limit, and keeps nothing of it', async () => {
    const peer = await stand.start({ record: true })
    const ws = await stand.socket(peer.wsUrl('4500'))
    const closed = new Promise<number>((resolve) => ws.once('close', (code) => resolve(code)))
    ws.send(JSON.stringify({ c: PING, r: 1, t: 1, pad: 'x'.repeat(DEFAULT_MAX_FRAME_BYTES) }))
    expect(await closed).toBe(1009)
    expect(peer.messages.received).toEqual([])
  })

  it('keeps a refused frame masked too, however deeply it nests', async () => {
    const peer = await stand.start({ record: true })
    const c = await stand.connect(peer.wsUrl('4500'))
    const ws = await stand.socket(peer.wsUrl('4500'))
    const got: { r: number; error?: string }[] = []
    ws.on('message', (d) => got.push(JSON.parse(d.toString())))
    const deep = (levels: number) => '{"a":'.repeat(levels) + '{}' + '}'.repeat(levels)
    // a sign-in frame too deep to be read, and one too deep for its masked form to be written
    ws.send(`{"c":${PIN},"r":1,"pin":"2580","x":${deep(300)}}`)
    const levels = Math.floor((DEFAULT_MAX_FRAME_BYTES - 100) / 6)
    ws.send(`{"c":${PIN},"r":2,"pin":"2580","x":${deep(levels)}}`)
    await until(() => got.length === 2, 10_000)
    expect(got.map((m) => [m.r, m.error])).toEqual([[1, UNREADABLE_REQUEST], [2, UNREADABLE_REQUEST]])
    const [first, second] = peer.messages.received
    expect([first.code, first.requestId, first.message, first.text.startsWith(`{"c":${PIN},"r":1,"pin":"${MASK}"`)]).toEqual([PIN, 1, null, true])
    expect([second.requestId, second.message, second.text]).toEqual([2, null, UNWRITABLE])
    expect((await c.reply({ c: PING, t: 3 })).t).toBe(3)
  })
})
