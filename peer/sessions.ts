// Staff sessions of the stand-in. A sign-in issues a random token that is
// kept only as a SHA-256 hash (it is 32 random bytes, so a fast hash is
// enough), bound to the user, the company code of the socket it was issued
// on and the one business the user works in (0: every business). A socket
// becomes a live session once `MESSAGE_AUTH` accepts its token, and stops
// being one when it closes or the token is revoked (sign-out).
import { createHash, randomBytes } from 'node:crypto'
import type { PeerConnection } from './messageService'

export interface StaffSession {
  uid: number
  /** The company code the token was issued for. */
  companyCode: string
  /** The business the session is bound to; 0 = not bound to one. */
  businessId: number
  /** When it was issued (ms since the epoch). */
  issuedAt: number
  /** The device that signed in, as it described itself. */
  device: { type: number; version: string; os: string }
}

export interface SessionOptions {
  now?: () => number
  /** A token older than this is refused; 30 days by default. */
  maxAgeMs?: number
}

const hash = (token: string) => createHash('sha256').update(token, 'utf8').digest('hex')

export class SessionTable {
  private readonly tokens = new Map<string, StaffSession>()
  private readonly live = new Map<number, { conn: PeerConnection; tokenHash: string }>()
  private readonly now: () => number
  private readonly maxAgeMs: number

  constructor(options: SessionOptions = {}) {
    this.now = options.now ?? Date.now
    this.maxAgeMs = options.maxAgeMs ?? 30 * 24 * 3600 * 1000
  }

  /** A new token for this user of this company; only its hash is kept. */
  issue(uid: number, companyCode: string, businessId = 0, device: StaffSession['device'] = { type: 0, version: '', os: '' }): string {
    const token = randomBytes(32).toString('base64url')
    this.tokens.set(hash(token), { uid, companyCode, businessId, issuedAt: this.now(), device })
    return token
  }

  private current(tokenHash: string): StaffSession | null {
    const s = this.tokens.get(tokenHash)
    if (!s) return null
    if (this.now() - s.issuedAt > this.maxAgeMs) {
      this.tokens.delete(tokenHash)
      return null
    }
    return s
  }

  /** The session of a token when it was issued for exactly this user and company. */
  verify(uid: number, token: string, companyCode: string): StaffSession | null {
    if (token === '') return null
    const s = this.current(hash(token))
    return s && s.uid === uid && s.companyCode === companyCode ? s : null
  }

  /** The session of a token of this company, whoever it names (HTTP requests carry the token alone). */
  byToken(token: string, companyCode: string): StaffSession | null {
    if (token === '') return null
    const s = this.current(hash(token))
    return s && s.companyCode === companyCode ? s : null
  }

  revoke(token: string): void {
    this.tokens.delete(hash(token))
  }

  /** Makes the socket a live session of this (already verified) token. */
  bind(conn: PeerConnection, token: string): void {
    this.live.set(conn.id, { conn, tokenHash: hash(token) })
  }

  /** Signs the socket's session out everywhere: the token stops working on every socket. */
  endSessionOf(conn: PeerConnection): boolean {
    const e = this.live.get(conn.id)
    if (!e) return false
    this.tokens.delete(e.tokenHash)
    this.live.delete(conn.id)
    return true
  }

  /** The live session of an open socket, or null. */
  sessionOf(conn: PeerConnection): StaffSession | null {
    const e = this.live.get(conn.id)
    if (!e) return null
    const s = e.conn.open ? this.current(e.tokenHash) : null
    if (!s) this.live.delete(conn.id)
    return s
  }

  /** Open sockets with a live session, with that session. */
  liveSessions(): { conn: PeerConnection; session: StaffSession }[] {
    const out: { conn: PeerConnection; session: StaffSession }[] = []
    for (const e of [...this.live.values()]) {
      const s = this.sessionOf(e.conn)
      if (s) out.push({ conn: e.conn, session: s })
    }
    return out
  }

  /** How many tokens are held (tests). */
  get size(): number {
    return this.tokens.size
  }
}

/**
 * Failed sign-in attempts per key (a client address, a user name): after
 * `max` failures within `windowMs` the key is refused until the oldest
 * failure leaves the window, even with the right secret.
 */
export class AttemptLimiter {
  private readonly failures = new Map<string, number[]>()

  constructor(
    readonly max = 5,
    readonly windowMs = 15 * 60 * 1000,
    private readonly now: () => number = Date.now,
  ) {}

  private recent(key: string): number[] {
    const since = this.now() - this.windowMs
    const list = (this.failures.get(key) ?? []).filter((t) => t > since)
    if (list.length === 0) this.failures.delete(key)
    else this.failures.set(key, list)
    return list
  }

  blocked(...keys: string[]): boolean {
    return keys.some((k) => this.recent(k).length >= this.max)
  }

  fail(...keys: string[]): void {
    for (const k of keys) this.failures.set(k, [...this.recent(k), this.now()])
  }

  /** Forgets every failure (tests, and a restart of the stand-in). */
  reset(): void {
    this.failures.clear()
  }
}
