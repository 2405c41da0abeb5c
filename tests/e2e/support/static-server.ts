/**
 * A loopback HTTP server that answers like the shell's `tillro` scheme server
 * does when no downloaded bundle is active: the built web files (build/web)
 * stand in for the table of files embedded in the shell, looked up with the
 * same fallback chain, and every answer carries the same headers in the same
 * order.
 *
 *   const server = await startStaticServer()
 *   await page.goto(`${server.origin}/native/setup.html`)
 *   ...
 *   await server.close()
 *
 * Build the web client first (`npx vite build --config web/vite.config.ts`)
 * and configure the shell once (`cmake -S . -B build/shell`), which writes
 * the security policy text that HTML answers carry.
 *
 * Differences from the shell that tests may notice: the origin is
 * http://127.0.0.1:<port> instead of tillro://localhost, and Node adds its
 * own transport headers (Connection, Keep-Alive, Transfer-Encoding).
 */
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http'
import { readFileSync } from 'node:fs'
import { readdir, readFile } from 'node:fs/promises'
import type { AddressInfo } from 'node:net'
import { join } from 'node:path'
import { fileURLToPath } from 'node:url'

export const REPO_ROOT = fileURLToPath(new URL('../../../', import.meta.url))
export const WEB_BUILD_DIR = join(REPO_ROOT, 'build/web')
export const SCHEME_POLICY_FILE = join(REPO_ROOT, 'build/shell/scheme-csp.txt')

export interface StaticServerOptions {
  /** Folder of built web files; default build/web. */
  root?: string
  /** Content-Security-Policy text of HTML answers; default the shell's, from build/shell/scheme-csp.txt. */
  policy?: string
  /**
   * Changes a file's bytes before they are served (path relative to root,
   * like "assets/app.js"); each file is changed once and kept in memory.
   */
  transform?: (path: string, body: Buffer) => Buffer
}

export interface StaticServer {
  /** For example http://127.0.0.1:40123 (no trailing slash). */
  readonly origin: string
  readonly port: number
  /** The policy text sent with every text/html answer. */
  readonly policy: string
  /** Stops listening and drops open connections. */
  close(): Promise<void>
}

/** The Content-Security-Policy text that the shell's scheme server sends with HTML. */
export function schemePolicy(file: string = SCHEME_POLICY_FILE): string {
  try {
    return readFileSync(file, 'utf8')
  } catch (error) {
    throw new Error(
      `cannot read the shell's security policy at ${file}: configure the shell first ` +
        `(tools/setup-local.sh && cmake -S . -B build/shell -DTILLRO_PROFILE=local): ${String(error)}`,
    )
  }
}

/** Starts the server on 127.0.0.1 and a free port. */
export async function startStaticServer(options: StaticServerOptions = {}): Promise<StaticServer> {
  const root = options.root ?? WEB_BUILD_DIR
  const policy = options.policy ?? schemePolicy()
  // Like the shell's table, the set of served files is fixed when it starts.
  const table = await fileTable(root)
  if (!table.has('/index.html')) {
    throw new Error(`no index.html in ${root}: build the web client first (npx vite build --config web/vite.config.ts)`)
  }
  const read = options.transform ? transformedReader(root, options.transform) : readFile

  const server = createServer((request, response) => {
    answer(request, table, policy, read).then(
      (reply) => send(response, reply),
      () => send(response, { status: 500, headers: [], body: Buffer.alloc(0) }),
    )
  })
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => resolve())
  })
  const port = (server.address() as AddressInfo).port
  return {
    origin: `http://127.0.0.1:${port}`,
    port,
    policy,
    close: () =>
      new Promise<void>((resolve, reject) => {
        server.close((error) => (error ? reject(error) : resolve()))
        server.closeAllConnections()
      }),
  }
}

// ---------------------------------------------------------------------------
// The scheme server's rules. Exported for tests of the harness itself.

export interface Reply {
  status: number
  headers: [string, string][]
  body: Buffer
}

const CONTENT_TYPES: Record<string, string> = {
  html: 'text/html',
  htm: 'text/html',
  js: 'text/javascript',
  mjs: 'text/javascript',
  css: 'text/css',
  json: 'application/json',
  map: 'application/json',
  webmanifest: 'application/manifest+json',
  png: 'image/png',
  jpg: 'image/jpeg',
  jpeg: 'image/jpeg',
  gif: 'image/gif',
  webp: 'image/webp',
  avif: 'image/avif',
  svg: 'image/svg+xml',
  ico: 'image/x-icon',
  txt: 'text/plain',
  xml: 'text/xml',
  pdf: 'application/pdf',
  wasm: 'application/wasm',
  woff: 'font/woff',
  woff2: 'font/woff2',
  ttf: 'font/ttf',
  otf: 'font/otf',
  mp3: 'audio/mpeg',
  wav: 'audio/wav',
  ogg: 'audio/ogg',
  mp4: 'video/mp4',
  webm: 'video/webm',
}

export const NOT_FOUND: Reply = {
  status: 404,
  headers: [['Content-Type', 'text/plain; charset=utf-8']],
  body: Buffer.from('Not found'),
}

/** Percent-decodes into text; bytes that are not valid UTF-8 become U+FFFD. */
export function percentDecode(text: string): string {
  const bytes: number[] = []
  const encoded = Buffer.from(text, 'utf8')
  for (let i = 0; i < encoded.length; i++) {
    const hex = i + 2 < encoded.length ? String.fromCharCode(encoded[i + 1], encoded[i + 2]) : ''
    if (encoded[i] === 0x25 && /^[0-9a-fA-F]{2}$/.test(hex)) {
      bytes.push(parseInt(hex, 16))
      i += 2
    } else {
      bytes.push(encoded[i])
    }
  }
  return new TextDecoder('utf-8', { fatal: false }).decode(Uint8Array.from(bytes))
}

/** A relative path with "." and empty parts dropped, or null for absolute, ".." or empty paths. */
export function safeRelativePath(text: string): string | null {
  if (text.startsWith('/')) return null
  const parts: string[] = []
  for (const part of text.split('/')) {
    if (part === '' || part === '.') continue
    if (part === '..') return null
    parts.push(part)
  }
  return parts.length ? parts.join('/') : null
}

/** Text after the last "." of the last path component; none for ".name" or no ".". */
export function extensionOf(path: string): string | null {
  const name = path.replace(/\/+$/, '').split('/').pop() ?? ''
  const dot = name.lastIndexOf('.')
  return dot > 0 ? name.slice(dot + 1) : null
}

export function contentTypeOf(path: string): string {
  const extension = extensionOf(path)
  if (extension === null) return 'text/html'
  return CONTENT_TYPES[extension.toLowerCase()] ?? 'application/octet-stream'
}

/** Reads a served file's bytes by its full path. */
export type FileReader = (file: string) => Promise<Buffer>

/** Reads files below `root` through `transform`, each once. */
function transformedReader(root: string, transform: (path: string, body: Buffer) => Buffer): FileReader {
  const done = new Map<string, Promise<Buffer>>()
  const prefix = root.endsWith('/') ? root : `${root}/`
  return (file) => {
    let body = done.get(file)
    if (body === undefined) {
      body = readFile(file).then((bytes) => transform(file.startsWith(prefix) ? file.slice(prefix.length) : file, bytes))
      // A failed read is not kept: the next request tries again.
      body.catch(() => done.delete(file))
      done.set(file, body)
    }
    return body
  }
}

/** Answer for a request path (the part before any query), given the file table. */
export async function answer(
  request: Pick<IncomingMessage, 'url'>,
  table: ReadonlyMap<string, string>,
  policy: string,
  read: FileReader = readFile,
): Promise<Reply> {
  const path = requestPath(request.url ?? '/')
  let relative = percentDecode(path).replace(/^\/+/, '')
  if (relative === '') relative = 'index.html'
  if (safeRelativePath(relative) === null) return NOT_FOUND

  const bytes = await baselineLookup(table, relative, read)
  if (bytes) return responseFor(bytes, relative, policy)
  if (extensionOf(relative) !== null) return NOT_FOUND
  const host = await baselineLookup(table, 'index.html', read)
  return host ? responseFor(host, 'index.html', policy) : NOT_FOUND
}

function responseFor(body: Buffer, path: string, policy: string): Reply {
  const type = contentTypeOf(path)
  const headers: [string, string][] = [
    ['Content-Type', type],
    ['Content-Length', String(body.length)],
    ['Cache-Control', path.startsWith('assets/') ? 'public, max-age=31536000, immutable' : 'no-cache, must-revalidate'],
    ['X-Content-Type-Options', 'nosniff'],
  ]
  if (type === 'text/html') headers.push(['Content-Security-Policy', policy])
  return { status: 200, headers, body }
}

/**
 * The embedded table's lookup: decode again, try the path, the path with
 * ".html", the path's index.html, then the host page. So a path that names no
 * file gets the host page's bytes, whatever its extension.
 */
async function baselineLookup(table: ReadonlyMap<string, string>, path: string, read: FileReader): Promise<Buffer | null> {
  let p = percentDecode(path)
  if (p.endsWith('/')) p = p.slice(0, -1)
  if (p === '') p = 'index.html'
  else if (p.startsWith('/')) p = p.slice(1)
  for (const key of [`/${p}`, `/${p}.html`, `/${p}/index.html`, '/index.html']) {
    const file = table.get(key)
    if (file !== undefined) return read(file)
  }
  return null
}

function requestPath(target: string): string {
  if (!target.startsWith('/')) {
    try {
      return new URL(target).pathname || '/'
    } catch {
      return '/'
    }
  }
  const end = target.search(/[?#]/)
  return end < 0 ? target : target.slice(0, end)
}

/** Every regular file under root, keyed like the shell's table ("/native/setup.html"). */
export async function fileTable(root: string): Promise<Map<string, string>> {
  const table = new Map<string, string>()
  const walk = async (dir: string, prefix: string): Promise<void> => {
    for (const entry of await readdir(dir, { withFileTypes: true })) {
      const full = join(dir, entry.name)
      if (entry.isDirectory()) await walk(full, `${prefix}${entry.name}/`)
      else if (entry.isFile()) table.set(`${prefix}${entry.name}`, full)
    }
  }
  await walk(root, '/')
  return table
}

function send(response: ServerResponse, reply: Reply): void {
  response.sendDate = false
  response.writeHead(reply.status, reply.headers)
  response.end(reply.body)
}
