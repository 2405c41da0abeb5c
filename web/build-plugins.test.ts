// The service worker is one source served as /sw.js and /app/sw.js; each
// served copy is run here in a small fake worker scope and must keep its own
// scope's cache, precache list, handled paths and offline fallback.
import { mkdtemp, readFile, rm, writeFile, copyFile } from 'node:fs/promises'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { runInNewContext } from 'node:vm'
import { afterAll, beforeAll, describe, expect, it } from 'vitest'
import { randomBytes } from 'node:crypto'
import { MAIN_SCRIPT_BUDGET_BYTES, compressedSize, overBudget, writeAppCopies, type BuiltChunk } from './build-plugins'

const ORIGIN = 'https://shop.example'

interface FakeRequest {
  url: string
  method: string
  mode: string
  cache?: string
  headers: Headers
}

type Listener = (event: Record<string, unknown>) => void

/** Loads one served copy of the worker into a fake scope at `scriptPath`. */
function loadWorker(source: string, scriptPath: string) {
  const listeners = new Map<string, Listener>()
  const stores = new Map<string, Map<string, string>>()
  const fetched: string[] = []
  let online = true
  const missing = new Set<string>()
  const keyOf = (r: string | FakeRequest) => new URL(typeof r === 'string' ? r : r.url, ORIGIN).pathname
  const cacheOf = (name: string) => {
    if (!stores.has(name)) stores.set(name, new Map())
    const store = stores.get(name)!
    return {
      put: async (r: string | FakeRequest, response: Response) => void store.set(keyOf(r), await response.text()),
      match: async (r: string | FakeRequest) => (store.has(keyOf(r)) ? new Response(store.get(keyOf(r))) : undefined),
    }
  }
  const scope = {
    location: new URL(scriptPath, ORIGIN),
    addEventListener: (type: string, fn: Listener) => listeners.set(type, fn),
    skipWaiting: async () => {},
    clients: { claim: async () => {} },
  }
  class Request implements FakeRequest {
    url: string
    method = 'GET'
    mode = 'cors'
    cache?: string
    headers = new Headers()
    constructor(path: string, init?: { cache?: string }) {
      this.url = new URL(path, ORIGIN).href
      this.cache = init?.cache
    }
  }
  const fetch = async (r: FakeRequest) => {
    const path = keyOf(r)
    fetched.push(r.cache ? `${path} (${r.cache})` : path)
    if (!online) throw new TypeError('offline')
    if (missing.has(path)) return new Response('', { status: 404 })
    return new Response(`network ${path}`)
  }
  const caches = {
    open: async (name: string) => cacheOf(name),
    keys: async () => [...stores.keys()],
    delete: async (name: string) => stores.delete(name),
  }
  runInNewContext(source, { self: scope, caches, fetch, Request, Response, URL, Promise })

  async function dispatch(type: string, extra: Record<string, unknown> = {}) {
    const waits: Promise<unknown>[] = []
    let response: Promise<Response> | undefined
    listeners.get(type)!({ ...extra, waitUntil: (p: Promise<unknown>) => waits.push(p), respondWith: (p: Promise<Response>) => (response = p) })
    const body = response ? await (await response).text() : null
    // an answer may extend the event's life while it keeps a copy
    while (waits.length) await waits.shift()
    return body
  }
  return {
    stores,
    fetched,
    missing,
    goOffline: () => void (online = false),
    install: () => dispatch('install'),
    activate: () => dispatch('activate'),
    /** The body answered for a GET of `url`, or null when the worker lets it pass. */
    async get(url: string, init: { mode?: string; method?: string; headers?: Record<string, string> } = {}) {
      const request: FakeRequest = { url: new URL(url, ORIGIN).href, method: init.method ?? 'GET', mode: init.mode ?? 'cors', headers: new Headers(init.headers) }
      return dispatch('fetch', { request })
    },
  }
}

const ICONS = ['/icons/icon-192.png', '/icons/icon-512.png', '/icons/apple-touch-icon.png', '/icons/favicon-32.png', '/icons/favicon-16.png']

const SCOPES = [
  {
    served: '/app/sw.js',
    cacheName: 'velto-app-shell-v4',
    precache: ['/app/', '/app/index.html', '/manifest.webmanifest', ...ICONS],
    handled: ['/app/index.html', '/manifest.webmanifest', '/assets/app-1.js', '/icons/x.png', '/brand/logo.png'],
    passed: ['/index.html', '/manifest.json', '/receipt.html', '/fav.png', '/version.json', '/api/sale', '/upload/photo'],
    fallback: '/app/',
  },
  {
    served: '/sw.js',
    cacheName: 'velto-shell-v3',
    precache: ['/', '/index.html', '/manifest.json', '/receipt.html', '/fav.png', ...ICONS, '/icons/maskable-192.png', '/icons/maskable-512.png'],
    handled: ['/index.html', '/manifest.json', '/receipt.html', '/fav.png', '/assets/app-1.js', '/icons/x.png'],
    passed: ['/app/index.html', '/manifest.webmanifest', '/brand/logo.png', '/version.json', '/api/sale', '/upload/photo'],
    fallback: '/',
  },
]

describe('the service worker served at the root and under /app/', () => {
  let outDir = ''
  const served = new Map<string, string>()

  beforeAll(async () => {
    outDir = await mkdtemp(join(tmpdir(), 'tillro-sw-'))
    await copyFile(new URL('public/sw.js', import.meta.url), join(outDir, 'sw.js'))
    await writeFile(join(outDir, 'index.html'), '<!doctype html>')
    await writeAppCopies(outDir)
    for (const path of ['/sw.js', '/app/sw.js', '/index.html', '/app/index.html']) served.set(path, await readFile(join(outDir, path), 'utf8'))
  })
  afterAll(() => rm(outDir, { recursive: true, force: true }))

  it('the build serves the same host page and worker under /app/', () => {
    expect(served.get('/app/sw.js')).toBe(served.get('/sw.js'))
    expect(served.get('/app/index.html')).toBe(served.get('/index.html'))
  })

  it.each(SCOPES)('$served installs its own cache with its precache list, a missing file skipped', async (s) => {
    const worker = loadWorker(served.get(s.served)!, s.served)
    worker.missing.add(s.precache[1])
    await worker.install()
    expect(worker.fetched.sort()).toEqual(s.precache.map((p) => `${p} (reload)`).sort())
    expect([...worker.stores.keys()]).toEqual([s.cacheName])
    expect([...worker.stores.get(s.cacheName)!.keys()].sort()).toEqual(s.precache.filter((p) => p !== s.precache[1]).sort())
  })

  it.each(SCOPES)('$served on activation drops every other cache', async (s) => {
    const worker = loadWorker(served.get(s.served)!, s.served)
    worker.stores.set('velto-old', new Map())
    await worker.install()
    await worker.activate()
    expect([...worker.stores.keys()]).toEqual([s.cacheName])
  })

  it.each(SCOPES)('$served answers only its own paths, network first, and lets the rest pass', async (s) => {
    const worker = loadWorker(served.get(s.served)!, s.served)
    for (const path of s.handled) expect(await worker.get(path), path).toBe(`network ${path}`)
    for (const path of s.passed) expect(await worker.get(path), path).toBeNull()
    expect(await worker.get('https://elsewhere.example/assets/a.js')).toBeNull()
    expect(await worker.get(s.handled[0], { method: 'POST' })).toBeNull()
    expect(await worker.get(s.handled[0], { headers: { range: 'bytes=0-1' } })).toBeNull()
  })

  it.each(SCOPES)('$served offline serves the kept copy, and its own start page for any page', async (s) => {
    const worker = loadWorker(served.get(s.served)!, s.served)
    await worker.install()
    await worker.get(s.handled[2]) // kept while online
    worker.goOffline()
    expect(await worker.get(s.handled[2])).toBe(`network ${s.handled[2]}`)
    expect(await worker.get('/pos/sales', { mode: 'navigate' })).toBe(`network ${s.fallback}`)
    await expect(worker.get('/assets/never-seen.js')).rejects.toThrow('offline')
  })
})

describe('the entry script budget', () => {
  // Random text barely compresses; repeated text compresses to almost nothing.
  const noise = (bytes: number) => randomBytes(bytes).toString('base64').slice(0, bytes)
  const chunk = (fileName: string, code: string, isEntry: boolean): BuiltChunk => ({ type: 'chunk', fileName, code, isEntry })
  const big = noise(200_000)

  it.each<[string, Record<string, BuiltChunk>, string[]]>([
    ['a small entry fits', { a: chunk('assets/app-1.js', 'export const x = 1\n', true) }, []],
    ['a large entry that compresses well fits', { a: chunk('assets/app-1.js', 'const a = 1;\n'.repeat(60_000), true) }, []],
    ['a large lazy chunk is not the entry', { a: chunk('assets/app-1.js', 'x', true), b: chunk('assets/Page-2.js', big, false) }, []],
    ['an asset is not a script', { a: { type: 'asset', fileName: 'assets/app.css', code: big } }, []],
    ['an entry over the budget is named', { a: chunk('assets/app-1.js', big, true) }, ['assets/app-1.js']],
  ])('%s', (_case, bundle, over) => {
    expect(overBudget(bundle).map((line) => line.split(' ')[0])).toEqual(over)
  })

  it('counts brotli bytes at the edge of the budget: one byte over fails, the size itself passes', () => {
    const code = noise(200_000)
    const { brotli, raw } = compressedSize(code)
    expect(raw).toBe(200_000)
    expect(brotli).toBeGreaterThan(MAIN_SCRIPT_BUDGET_BYTES)
    const bundle = { a: chunk('assets/app-1.js', code, true) }
    expect(overBudget(bundle, brotli)).toEqual([])
    expect(overBudget(bundle, brotli - 1)).toEqual([
      `assets/app-1.js is ${brotli} bytes brotli-compressed (${raw} raw), over its budget of ${brotli - 1}: ` +
        'load what the first screen does not need with its area (a lazy route, store or component)',
    ])
  })
})
