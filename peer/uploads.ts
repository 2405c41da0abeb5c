// Image uploads of the stand-in: PUT of a WebP image to
// "/uploads/<business id>/<file name>" (a browser page on the service's own
// host) or "/<code>/uploads/<business id>/<file name>" (the desktop shell,
// whose page origin is tillro://localhost and so gets CORS for exactly that
// origin), and GET of what was stored.
//
// An upload needs a live staff session of that business: the client sends
// its session token as "Authorization: Bearer <token>" (allowed in the
// preflight for the shell's origin only), and a socket of the client must
// hold that session open.
import type { IncomingMessage, ServerResponse } from 'node:http'
import type { RouteRegistry } from './routes'
import type { DemoCompany } from './company'
import { sessionMayOpen, type SessionTable } from './sessions'
import { StaffLevel } from '../web/foundation/records/foundation'

export const SHELL_ORIGIN = 'tillro://localhost'
export const DEFAULT_MAX_UPLOAD_BYTES = 8 * 1024 * 1024

/** True when the request carries a live staff session that may open the business. */
export type UploadAuthorizer = (req: IncomingMessage, companyCode: string, businessId: number) => boolean | Promise<boolean>

/** Refuses every upload. */
export const noHttpSessions: UploadAuthorizer = () => false

/** The bearer token of the request, or "". */
export function bearerToken(req: IncomingMessage): string {
  const m = /^Bearer ([A-Za-z0-9_-]{16,128})$/.exec(req.headers.authorization ?? '')
  return m ? m[1] : ''
}

/**
 * Accepts an upload whose bearer token is the live session of an open socket
 * and may open the business. The system business's files (business 0) are
 * the super user's alone.
 */
export function bearerSession(company: DemoCompany, sessions: SessionTable): UploadAuthorizer {
  return (req, companyCode, businessId) => {
    if (companyCode !== company.code) return false
    const session = sessions.liveByToken(bearerToken(req), companyCode)
    const user = session ? company.users.get(session.uid) : undefined
    if (!session || !user || !user.isLogin || !sessionMayOpen(company, user, session, businessId)) return false
    return businessId !== 0 || user.level === StaffLevel.SUPER_USER
  }
}

export interface UploadOptions {
  authorize?: UploadAuthorizer
  maxBytes?: number
  /** How much of a refused body is still read so that its 413 can be read; 64 MiB in all by default. */
  drainBytes?: number
}

// The names the client generates: prefix, milliseconds, 32 hex digits.
const UPLOAD_PATH = /^\/(?:(\d{4})\/)?uploads\/(\d{1,9})\/([a-z]{1,16}-\d{1,16}-[0-9a-f]{32}\.webp)$/

export class UploadStore {
  /** "<business id>/<file name>" → bytes. */
  readonly files = new Map<string, Buffer>()
}

function corsHeaders(req: IncomingMessage): Record<string, string> {
  return req.headers.origin === SHELL_ORIGIN ? { 'Access-Control-Allow-Origin': SHELL_ORIGIN, Vary: 'Origin' } : { Vary: 'Origin' }
}

function answer(req: IncomingMessage, res: ServerResponse, status: number, text: string, close = false): void {
  res.writeHead(status, {
    ...corsHeaders(req),
    'Content-Type': 'text/plain; charset=utf-8',
    'X-Content-Type-Options': 'nosniff',
    ...(close ? { Connection: 'close' } : {}),
  })
  res.end(text + '\n')
}

function isWebp(b: Buffer): boolean {
  return b.length >= 12 && b.toString('latin1', 0, 4) === 'RIFF' && b.toString('latin1', 8, 12) === 'WEBP'
}

/**
 * Reads the body whole: its bytes, or "too large" past `max`. A body past
 * the cap is still read to its end (and dropped), so that the 413 reaches
 * the client as a readable answer: closing a connection with the client's
 * bytes unread resets it, and the client loses the answer. Past `drain`
 * bytes in all the client is not waited for any longer ("give up").
 */
function readBody(req: IncomingMessage, max: number, drain: number): Promise<Buffer | 'too large' | 'give up'> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = []
    let size = 0
    const onData = (c: Buffer) => {
      size += c.length
      if (size > drain) {
        req.off('data', onData)
        req.pause()
        resolve('give up')
      } else if (size > max) chunks.length = 0
      else chunks.push(c)
    }
    req.on('data', onData)
    req.on('end', () => resolve(size > max ? 'too large' : Buffer.concat(chunks)))
    req.on('error', reject)
  })
}

export function installUploads(routes: RouteRegistry, company: DemoCompany, options: UploadOptions = {}): UploadStore {
  const store = new UploadStore()
  const authorize = options.authorize ?? noHttpSessions
  const maxBytes = options.maxBytes ?? DEFAULT_MAX_UPLOAD_BYTES
  const drainBytes = Math.max(maxBytes, options.drainBytes ?? 64 * 1024 * 1024)

  /** The 413 of a body past the cap: after the body when it ends soon enough, else at once, closing the connection. */
  const tooLarge = (req: IncomingMessage, res: ServerResponse, read: 'too large' | 'give up') => {
    answer(req, res, 413, 'image too large', true)
    if (read === 'give up') res.once('finish', () => req.socket.destroy())
  }

  /** The stored key of a path of this company, or null. */
  function target(path: string): { businessId: number; key: string } | null {
    const m = UPLOAD_PATH.exec(path)
    if (!m) return null
    if (m[1] !== undefined && m[1] !== company.code) return null
    const businessId = Number(m[2])
    if (!company.businesses.has(businessId)) return null
    return { businessId, key: `${businessId}/${m[3]}` }
  }

  const preflight = (req: IncomingMessage, res: ServerResponse) => {
    if (req.headers.origin !== SHELL_ORIGIN) return answer(req, res, 403, 'origin not allowed')
    res.writeHead(204, {
      ...corsHeaders(req),
      'Access-Control-Allow-Methods': 'PUT, GET',
      'Access-Control-Allow-Headers': 'Content-Type, Authorization',
      'Access-Control-Max-Age': '600',
    })
    res.end()
  }

  const put = async (req: IncomingMessage, res: ServerResponse, path: string) => {
    const t = target(path)
    if (!t) return answer(req, res, 404, 'not found')
    if (!(await authorize(req, company.code, t.businessId))) return answer(req, res, 401, 'sign-in required')
    const type = (req.headers['content-type'] ?? '').split(';')[0].trim().toLowerCase()
    if (type !== 'image/webp') return answer(req, res, 415, 'content type must be image/webp')
    const declared = Number(req.headers['content-length'] ?? NaN)
    if (Number.isFinite(declared) && declared > drainBytes) return tooLarge(req, res, 'give up')
    const body = await readBody(req, maxBytes, drainBytes)
    if (typeof body === 'string') return tooLarge(req, res, body)
    if (!isWebp(body)) return answer(req, res, 415, 'not a WebP image')
    // Names are random; an upload never replaces another.
    if (store.files.has(t.key)) return answer(req, res, 409, 'already uploaded')
    store.files.set(t.key, body)
    answer(req, res, 201, 'stored')
  }

  const get = (req: IncomingMessage, res: ServerResponse, path: string) => {
    const t = target(path)
    const bytes = t ? store.files.get(t.key) : undefined
    if (!bytes) return answer(req, res, 404, 'not found')
    res.writeHead(200, {
      ...corsHeaders(req),
      'Content-Type': 'image/webp',
      'Content-Length': String(bytes.length),
      'X-Content-Type-Options': 'nosniff',
      'Cache-Control': 'private, max-age=86400',
    })
    res.end(bytes)
  }

  for (const prefix of ['/uploads/', `/${company.code}/uploads/`]) {
    routes.add('OPTIONS', prefix, preflight)
    routes.add('PUT', prefix, put)
    routes.add('GET', prefix, get)
  }
  return store
}
