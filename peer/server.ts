// The stand-in service on loopback: one HTTPS server (the local profile's
// certificate) carrying the message socket and the HTTPS routes that later
// areas add (asset feed, release feed, uploads).
import { createServer, type Server } from 'node:https'
import type { AddressInfo } from 'node:net'
import { loadLocalTls } from './tls'
import { RouteRegistry } from './routes'
import { MessageService, type RecordOptions } from './messageService'
import type { DemoCompany } from './company'
import { seedDemoCompany } from './seed'
import { SessionTable } from './sessions'
import { installSignIn, SignInLimits, type SecretVerifier } from './signIn'
import { installHandshake } from './handshake'
import { installStoreRequests } from './storeRequests'
import { CollectionRules } from './collectionRules'
import { installAreas } from './areas/index'
import { bearerSession, installUploads, type UploadAuthorizer, type UploadStore } from './uploads'

export interface PeerOptions {
  /** Loopback by default; the stand-in is never meant to face a network. */
  host?: string
  /** 0 picks a free port. */
  port?: number
  tls?: { cert: string | Buffer; key: string | Buffer }
  log?: (line: string) => void
  /** The company the stand-in serves; a fresh seeded demo company by default. */
  company?: DemoCompany
  /** Decides whether an upload carries a live session of its business; by default its bearer token must be one. */
  authorizeUpload?: UploadAuthorizer
  /** Failed sign-ins allowed per client address (and user name) within 15 minutes; 5 by default. */
  signInAttempts?: number
  /** The clock of sessions and sign-in limits (ms since the epoch); tests give a fake one. */
  now?: () => number
  /** Keep received frames for the test to read (`messages.received`); off by default. */
  record?: RecordOptions | boolean
  /** The largest frame a socket may send; 4 MiB by default. */
  maxFrameBytes?: number
  /** Checks a secret against its stored hash; tests may hold or watch the checks. */
  verifySecret?: SecretVerifier
}

export interface Peer {
  port: number
  host: string
  /** https://host:port */
  url: string
  /** The socket address for a business code, or the code-less one. */
  wsUrl(businessCode?: string): string
  /** The message service: area handlers register with it, tests steer it (scripted replies, pushes, recorded frames). */
  messages: MessageService
  routes: RouteRegistry
  /** How each collection is edited and selected by range requests; areas and tests add rules. */
  collectionRules: CollectionRules
  /** The demo company's data, for handlers and tests to read and change. */
  company: DemoCompany
  /** Staff tokens and live sessions. */
  sessions: SessionTable
  /** Failed sign-in attempts (tests reset them). */
  signInLimiter: SignInLimits
  /** Uploaded images. */
  uploads: UploadStore
  close(): Promise<void>
}

export async function startPeer(options: PeerOptions = {}): Promise<Peer> {
  const host = options.host ?? '127.0.0.1'
  const log = options.log ?? (() => {})
  const tls = options.tls ?? loadLocalTls()
  const routes = new RouteRegistry()
  const messages = new MessageService({ log, record: options.record, maxFrameBytes: options.maxFrameBytes })
  const now = options.now ?? Date.now
  const company = options.company ?? seedDemoCompany(new Date(now()))
  const sessions = new SessionTable({ now })
  const signInLimiter = new SignInLimits(options.signInAttempts ?? 5, now)
  installHandshake(messages, company, sessions)
  installSignIn(messages, company, sessions, signInLimiter, options.verifySecret)
  const collectionRules = new CollectionRules()
  installStoreRequests(messages, company, sessions, collectionRules)
  const uploads = installUploads(routes, company, { authorize: options.authorizeUpload ?? bearerSession(company, sessions) })
  // Known once the server listens; areas ask for it when they answer.
  let origin = ''
  installAreas({ messages, company, sessions, collectionRules, signInLimiter, uploads, mediaOrigin: () => origin })

  const server: Server = createServer({ cert: tls.cert, key: tls.key }, (req, res) => {
    const path = (req.url ?? '/').split('?')[0]
    const route = routes.find(req.method ?? 'GET', path)
    if (!route) {
      res.writeHead(404, { 'content-type': 'text/plain; charset=utf-8' })
      res.end('not found\n')
      return
    }
    Promise.resolve(route.handler(req, res, path)).catch((e: Error) => {
      log(`route ${route.prefix} failed: ${e.message}`)
      if (!res.headersSent) res.writeHead(500, { 'content-type': 'text/plain; charset=utf-8' })
      res.end('internal error\n')
    })
  })
  server.on('upgrade', (req, socket, head) => {
    if (!messages.handleUpgrade(req, socket, head)) {
      socket.end('HTTP/1.1 404 Not Found\r\nConnection: close\r\nContent-Length: 0\r\n\r\n')
    }
  })

  await new Promise<void>((resolve, reject) => {
    server.once('error', reject)
    server.listen(options.port ?? 0, host, () => {
      server.off('error', reject)
      resolve()
    })
  })
  const port = (server.address() as AddressInfo).port
  const authority = host.includes(':') ? `[${host}]:${port}` : `${host}:${port}`
  origin = `https://${authority}`

  return {
    port,
    host,
    url: `https://${authority}`,
    wsUrl: (code?: string) => (code ? `wss://${authority}/${code}/wss` : `wss://${authority}/wss/`),
    messages,
    routes,
    collectionRules,
    company,
    sessions,
    signInLimiter,
    uploads,
    async close() {
      await messages.close()
      server.closeAllConnections()
      await new Promise<void>((resolve) => server.close(() => resolve()))
    },
  }
}
