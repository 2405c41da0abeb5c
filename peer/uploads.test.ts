// Image uploads: only with a live session of that business (its bearer
// token, held open by a socket), only WebP, capped with a readable 413, CORS
// for exactly the shell's origin.
import { describe, expect, it } from 'vitest'
import { request as httpsRequest } from 'node:https'
import { WebSocket } from 'ws'
import type { Peer, PeerOptions } from './server'
import { DEFAULT_MAX_UPLOAD_BYTES, SHELL_ORIGIN } from './uploads'
import { ca, peerPerTest, until } from './testing/testPeer'
import { MessageCode } from '../web/foundation/messageCodes'

const stand = peerPerTest()

interface Answer {
  status: number
  headers: Record<string, string | string[] | undefined>
  body: Buffer
}

function send(method: string, url: string, headers: Record<string, string> = {}, body?: Buffer): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const req = httpsRequest(url, { method, headers, ca }, (res) => {
      const chunks: Buffer[] = []
      res.on('data', (c) => chunks.push(c))
      res.on('end', () => resolve({ status: res.statusCode ?? 0, headers: res.headers, body: Buffer.concat(chunks) }))
    })
    // The stand-in may answer before the whole body is read (a refused size).
    req.on('error', (e: NodeJS.ErrnoException) => (e.code === 'ECONNRESET' || e.code === 'EPIPE' ? undefined : reject(e)))
    req.end(body)
  })
}

function webp(size = 64): Buffer {
  const b = Buffer.alloc(size)
  b.write('RIFF', 0, 'latin1')
  b.writeUInt32LE(size - 8, 4)
  b.write('WEBPVP8 ', 8, 'latin1')
  return b
}

const NAME = `reading-1767225600123-${'0123456789abcdef'.repeat(2)}.webp`
const image = { 'Content-Type': 'image/webp', Origin: SHELL_ORIGIN }

/** A token of `uid` made the live session of a new socket, and that socket. */
async function liveSession(p: Peer, uid: number, businessId?: number): Promise<{ token: string; socket: WebSocket }> {
  const token = p.sessions.issue(uid, '4500', businessId)
  const replies: { r: number; status: boolean }[] = []
  const socket = await stand.socket(p.wsUrl('4500'), (text) => replies.push(JSON.parse(text)))
  socket.send(JSON.stringify({ c: MessageCode.MESSAGE_AUTH, r: 1, b: 0, uid, tk: token }))
  await until(() => replies.length > 0)
  expect(replies[0]).toMatchObject({ r: 1, status: true })
  return { token, socket }
}

/** A peer and a bearer header of a live session of the demo admin (every business). */
async function signedIn(extra: Partial<PeerOptions> = {}) {
  const p = await stand.start(extra)
  // The demo businesses' own pictures (meter photos) are in the store from the start.
  const seeded = new Set(p.uploads.files.keys())
  const added = () => [...p.uploads.files.keys()].filter((k) => !seeded.has(k))
  return Object.assign(p, { bearer: `Bearer ${(await liveSession(p, 1)).token}`, added })
}

describe('image uploads', () => {
  it('refuses an upload without a live session that may open the business', async () => {
    const p = await signedIn()
    const { token: cashier } = await liveSession(p, 3, 2) // bound to business 2
    const revoked = p.sessions.issue(1, '4500')
    p.sessions.revoke(revoked)
    const cases: [string, Record<string, string>][] = [
      ['no token', {}],
      ['an unknown token', { Authorization: `Bearer ${'x'.repeat(43)}` }],
      ['a revoked token', { Authorization: `Bearer ${revoked}` }],
      ['a session bound to another business', { Authorization: `Bearer ${cashier}` }],
      ['another scheme', { Authorization: p.bearer.replace('Bearer', 'Basic') }],
    ]
    for (const [name, headers] of cases) {
      const res = await send('PUT', `${p.url}/4500/uploads/4/${NAME}`, { ...image, ...headers }, webp())
      expect(res.status, name).toBe(401)
      expect(res.headers['access-control-allow-origin'], name).toBe(SHELL_ORIGIN)
    }
    expect(p.added()).toEqual([])
  })

  it('stores a WebP image under both paths and serves it back', async () => {
    const p = await signedIn()
    const auth = { ...image, Authorization: p.bearer }
    for (const path of [`/4500/uploads/4/${NAME}`, `/uploads/4/${NAME.replace('reading', 'wash')}`]) {
      const res = await send('PUT', p.url + path, auth, webp())
      expect(res.status, path).toBe(201)
      const back = await send('GET', p.url + path, { Origin: SHELL_ORIGIN })
      expect([back.status, back.headers['content-type'], back.headers['x-content-type-options'], back.body.equals(webp())]).toEqual([
        200,
        'image/webp',
        'nosniff',
        true,
      ])
    }
    // A name is never uploaded twice.
    expect((await send('PUT', `${p.url}/4500/uploads/4/${NAME}`, auth, webp())).status).toBe(409)
  })

  it.each([
    ['another content type', `/4500/uploads/4/${NAME}`, { 'Content-Type': 'image/png' }, webp(), 415],
    ['bytes that are not WebP', `/4500/uploads/4/${NAME}`, {}, Buffer.from('<svg onload=alert(1)>xxxxxxxx'), 415],
    ['more than the cap', `/4500/uploads/4/${NAME}`, {}, webp(DEFAULT_MAX_UPLOAD_BYTES + 1), 413],
    ['more than the cap, sent without a length', `/4500/uploads/4/${NAME}`, { 'Transfer-Encoding': 'chunked' }, webp(DEFAULT_MAX_UPLOAD_BYTES + 1), 413],
    ['another company code', `/4501/uploads/4/${NAME}`, {}, webp(), 404],
    ['a business that does not exist', `/4500/uploads/44/${NAME}`, {}, webp(), 404],
    ['a name the client never makes', '/4500/uploads/4/..%2F..%2Fetc.webp', {}, webp(), 404],
    ['a name with another extension', `/4500/uploads/4/${NAME.replace('.webp', '.html')}`, {}, webp(), 404],
  ])('refuses %s', async (_name, path, headers, body, status) => {
    const p = await signedIn()
    const res = await send('PUT', p.url + path, { ...image, Authorization: p.bearer, ...headers }, body)
    expect(res.status).toBe(status)
    expect(p.added()).toEqual([])
  })

  it('answers the preflight of the shell origin only', async () => {
    const peer = await stand.start()
    const ok = await send('OPTIONS', `${peer.url}/4500/uploads/4/${NAME}`, {
      Origin: SHELL_ORIGIN,
      'Access-Control-Request-Method': 'PUT',
      'Access-Control-Request-Headers': 'content-type,authorization',
    })
    expect([ok.status, ok.headers['access-control-allow-origin'], ok.headers['access-control-allow-methods'], ok.headers['access-control-allow-headers']]).toEqual([
      204,
      SHELL_ORIGIN,
      'PUT, GET',
      'Content-Type, Authorization',
    ])
    for (const origin of ['https://evil.example', 'tillro://localhost.evil', 'null']) {
      const no = await send('OPTIONS', `${peer.url}/4500/uploads/4/${NAME}`, { Origin: origin, 'Access-Control-Request-Method': 'PUT' })
      expect([no.status, no.headers['access-control-allow-origin']]).toEqual([403, undefined])
    }
  })

  it('refuses a token once its socket has closed, though nobody signed out', async () => {
    const p = await stand.start()
    const { token, socket } = await liveSession(p, 1)
    const auth = { ...image, Authorization: `Bearer ${token}` }
    expect((await send('PUT', `${p.url}/4500/uploads/4/${NAME}`, auth, webp())).status).toBe(201)
    socket.close()
    await until(() => p.messages.connections().every((c) => !c.open))
    expect((await send('PUT', `${p.url}/4500/uploads/4/${NAME.replace('reading', 'wash')}`, auth, webp())).status).toBe(401)
    // the token itself was never revoked: a socket that takes it up again makes it live again
    const again = new WebSocket(p.wsUrl('4500'), { ca })
    const replies: unknown[] = []
    again.on('message', (d) => replies.push(JSON.parse(d.toString())))
    await new Promise((resolve) => again.once('open', resolve))
    again.send(JSON.stringify({ c: MessageCode.MESSAGE_AUTH, r: 1, b: 0, uid: 1, tk: token }))
    await until(() => replies.length > 0)
    expect((await send('PUT', `${p.url}/4500/uploads/4/${NAME.replace('reading', 'wash')}`, auth, webp())).status).toBe(201)
    again.close()
  })

  it.each([
    ['the super user', 1, undefined, 201],
    ['a manager', 2, undefined, 401],
    ['a cashier', 3, 2, 401],
  ])('lets only the super user upload into the system business: %s', async (_name, uid, businessId, status) => {
    const p = await stand.start()
    const { token } = await liveSession(p, uid, businessId)
    const res = await send('PUT', `${p.url}/uploads/0/${NAME}`, { ...image, Authorization: `Bearer ${token}` }, webp())
    expect(res.status).toBe(status)
    expect(p.uploads.files.has(`0/${NAME}`)).toBe(status === 201)
  })

  it('answers an oversized upload sent in chunks with a readable 413 and closes the connection cleanly', async () => {
    const p = await signedIn()
    // A client that counts a reset as the failure it is, and waits for the connection to close.
    const outcome = await new Promise<{ status: number; body: string; error: string | null }>((resolve) => {
      let status = 0
      let body = ''
      let error: string | null = null
      const req = httpsRequest(
        `${p.url}/4500/uploads/4/${NAME}`,
        { method: 'PUT', ca, agent: false, headers: { ...image, Authorization: p.bearer, 'Transfer-Encoding': 'chunked' } },
        (res) => {
          status = res.statusCode ?? 0
          res.on('data', (c) => (body += c))
        },
      )
      req.on('error', (e) => (error = e.message))
      req.on('close', () => resolve({ status, body, error }))
      req.end(webp(4 * DEFAULT_MAX_UPLOAD_BYTES))
    })
    expect(outcome).toEqual({ status: 413, body: 'image too large\n', error: null })
    expect(p.added()).toEqual([])
  })
})
