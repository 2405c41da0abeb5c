// Image uploads: only with a live session of that business (its bearer
// token), only WebP, capped, CORS for exactly the shell's origin.
import { afterEach, describe, expect, it } from 'vitest'
import { request as httpsRequest } from 'node:https'
import { startPeer, type Peer, type PeerOptions } from './server'
import { loadLocalTls } from './tls'
import { DEFAULT_MAX_UPLOAD_BYTES, SHELL_ORIGIN } from './uploads'

const { ca } = loadLocalTls()
let peer: Peer | null = null

afterEach(async () => {
  await peer?.close()
  peer = null
})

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

/** A peer and a bearer header of a session of the demo admin (every business). */
async function signedIn(extra: Partial<PeerOptions> = {}) {
  peer = await startPeer(extra)
  return Object.assign(peer, { bearer: `Bearer ${peer.sessions.issue(1, '4500')}` })
}

describe('image uploads', () => {
  it('refuses an upload without a live session that may open the business', async () => {
    const p = await signedIn()
    const cashier = p.sessions.issue(3, '4500', 2) // bound to business 2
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
    expect(p.uploads.files.size).toBe(0)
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
    expect(p.uploads.files.size).toBe(0)
  })

  it('answers the preflight of the shell origin only', async () => {
    peer = await startPeer()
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
})
