// The browser tests' static server must answer like the shell's scheme
// server does from its built-in files, or browser tests prove nothing about
// the shell. Checked over real HTTP against a small fixture folder.
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { request } from 'node:http'
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { startStaticServer, type StaticServer } from './support/static-server'
import { hostSwapFor, PEER_HOST_MARK } from './support/peer-web'

const POLICY = "default-src 'self'; script-src 'self' 'unsafe-inline';"
const FILES: Record<string, string> = {
  'index.html': '<!doctype html><title>host</title>',
  'native/setup.html': '<!doctype html><title>setup</title>',
  'page.htm': '<p>htm</p>',
  'assets/app.js': 'console.log(1)',
  'version.json': '{"version":"9.14.5"}',
  'data.bin': 'raw',
  'README': 'no extension',
}

let root: string
let server: StaticServer

beforeAll(async () => {
  root = await mkdtemp(join(tmpdir(), 'tillro-static-'))
  for (const [path, text] of Object.entries(FILES)) {
    await mkdir(join(root, path, '..'), { recursive: true })
    await writeFile(join(root, path), text)
  }
  server = await startStaticServer({ root, policy: POLICY })
})

afterAll(async () => {
  await server?.close()
  await rm(root, { recursive: true, force: true })
})

interface Answer {
  status: number
  headers: [string, string][]
  body: string
}

/** A raw request: the path goes out exactly as written (no URL normalisation). */
function get(path: string, method = 'GET', port = server.port): Promise<Answer> {
  return new Promise((resolve, reject) => {
    const req = request({ host: '127.0.0.1', port, path, method }, (res) => {
      const chunks: Buffer[] = []
      res.on('data', (c: Buffer) => chunks.push(c))
      res.on('end', () => {
        const headers: [string, string][] = []
        for (let i = 0; i < res.rawHeaders.length; i += 2) headers.push([res.rawHeaders[i], res.rawHeaders[i + 1]])
        resolve({ status: res.statusCode ?? 0, headers, body: Buffer.concat(chunks).toString() })
      })
    })
    req.on('error', reject)
    req.end()
  })
}

const header = (answer: Answer, name: string) => answer.headers.find(([n]) => n.toLowerCase() === name.toLowerCase())?.[1]

const IMMUTABLE = 'public, max-age=31536000, immutable'
const REVALIDATE = 'no-cache, must-revalidate'

describe('static server: answers like the shell from its built-in files', () => {
  it.each([
    // path, body of file, content type, cache policy
    ['/', 'index.html', 'text/html', REVALIDATE],
    ['//index.html', 'index.html', 'text/html', REVALIDATE],
    ['/native/setup', 'native/setup.html', 'text/html', REVALIDATE],
    ['/native/setup.html?switch=1', 'native/setup.html', 'text/html', REVALIDATE],
    ['/brand/tillro/', 'index.html', 'text/html', REVALIDATE],
    ['/pos/sales', 'index.html', 'text/html', REVALIDATE],
    ['/page.htm', 'page.htm', 'text/html', REVALIDATE],
    ['/README', 'README', 'text/html', REVALIDATE],
    ['/assets/app.js', 'assets/app.js', 'text/javascript', IMMUTABLE],
    ['/assets/%61pp.js', 'assets/app.js', 'text/javascript', IMMUTABLE],
    // A missing file with an extension still gets the host page's bytes:
    // the built-in lookup always ends at index.html.
    ['/assets/missing.js', 'index.html', 'text/javascript', IMMUTABLE],
    ['/version.json', 'version.json', 'application/json', REVALIDATE],
    ['/data.bin', 'data.bin', 'application/octet-stream', REVALIDATE],
  ])('%s', async (path, file, type, cache) => {
    const answer = await get(path)
    expect(answer.status).toBe(200)
    expect(answer.body).toBe(FILES[file])
    const expected: [string, string][] = [
      ['Content-Type', type],
      ['Content-Length', String(Buffer.byteLength(FILES[file]))],
      ['Cache-Control', cache],
      ['X-Content-Type-Options', 'nosniff'],
    ]
    if (type === 'text/html') expected.push(['Content-Security-Policy', POLICY])
    expect(answer.headers.slice(0, expected.length)).toEqual(expected)
    expect(header(answer, 'Content-Security-Policy') ?? null).toBe(type === 'text/html' ? POLICY : null)
  })

  it.each(['/%2e%2e/x.js', '/../x.js', '/a/../../x'])('refuses %s with the plain 404', async (path) => {
    const answer = await get(path)
    expect(answer.status).toBe(404)
    expect(answer.body).toBe('Not found')
    expect(header(answer, 'Content-Type')).toBe('text/plain; charset=utf-8')
    expect(header(answer, 'Content-Security-Policy')).toBeUndefined()
  })

  it('gives every method the same answer', async () => {
    const answer = await get('/version.json', 'POST')
    expect(answer.status).toBe(200)
    expect(answer.body).toBe(FILES['version.json'])
  })

  it('will not start on a folder without the host page', async () => {
    const empty = await mkdtemp(join(tmpdir(), 'tillro-static-empty-'))
    await expect(startStaticServer({ root: empty, policy: POLICY })).rejects.toThrow(/no index\.html/)
    await rm(empty, { recursive: true, force: true })
  })
})

describe('static server: the shared build served as a client of one stand-in', () => {
  // The build names a placeholder host; each file's server swaps in its own stand-in's.
  const MARKED: Record<string, string> = {
    'index.html': `<!doctype html><meta name="service" content="${PEER_HOST_MARK}">`,
    'assets/app.js': `connect("wss://${PEER_HOST_MARK}/ws");connect("https://${PEER_HOST_MARK}/up")`,
    'assets/logo.png': `png ${PEER_HOST_MARK}`,
  }
  let marked: string
  const servers: StaticServer[] = []

  beforeAll(async () => {
    marked = await mkdtemp(join(tmpdir(), 'tillro-static-marked-'))
    for (const [path, text] of Object.entries(MARKED)) {
      await mkdir(join(marked, path, '..'), { recursive: true })
      await writeFile(join(marked, path), text)
    }
    for (const port of [41001, 41002]) {
      servers.push(await startStaticServer({ root: marked, policy: POLICY, transform: hostSwapFor({ host: '127.0.0.1', port }) }))
    }
  })

  afterAll(async () => {
    for (const s of servers) await s.close()
    await rm(marked, { recursive: true, force: true })
  })

  it.each([
    // path, server, expected body
    ['/', 0, '<!doctype html><meta name="service" content="127.0.0.1:41001">'],
    ['/assets/app.js', 0, 'connect("wss://127.0.0.1:41001/ws");connect("https://127.0.0.1:41001/up")'],
    ['/assets/app.js', 1, 'connect("wss://127.0.0.1:41002/ws");connect("https://127.0.0.1:41002/up")'],
    ['/pos/sales', 1, '<!doctype html><meta name="service" content="127.0.0.1:41002">'],
    // Not a text file of the build: its bytes go out as they are.
    ['/assets/logo.png', 0, `png ${PEER_HOST_MARK}`],
  ])('%s from server %i', async (path, index, body) => {
    for (let i = 0; i < 2; i++) {
      // The second answer comes from memory and must be the same.
      const answer = await get(path, 'GET', servers[index].port)
      expect(answer.status).toBe(200)
      expect(answer.body).toBe(body)
      expect(header(answer, 'Content-Length')).toBe(String(Buffer.byteLength(body)))
    }
  })
})
