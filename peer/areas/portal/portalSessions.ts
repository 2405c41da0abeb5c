// Portal sessions, in a table of their own beside the staff sessions: a
// portal token is never a staff token, and a socket signed in to a portal
// account is not a staff session. Tokens are 32 random bytes kept only as
// their SHA-256 hash, each bound to one account of one company.
import { createHash, randomBytes } from 'node:crypto'
import type { PeerConnection } from '../../messageService'

export interface PortalSession {
  accountId: number
  companyCode: string
  issuedAt: number
}

const hash = (token: string) => createHash('sha256').update(token, 'utf8').digest('hex')

export class PortalSessionTable {
  private readonly tokens = new Map<string, PortalSession>()
  private readonly live = new Map<number, { conn: PeerConnection; tokenHash: string }>()

  constructor(
    private readonly now: () => number = Date.now,
    private readonly maxAgeMs = 30 * 24 * 3600 * 1000,
  ) {}

  issue(accountId: number, companyCode: string): string {
    const token = randomBytes(32).toString('base64url')
    this.tokens.set(hash(token), { accountId, companyCode, issuedAt: this.now() })
    return token
  }

  private current(tokenHash: string): PortalSession | null {
    const s = this.tokens.get(tokenHash)
    if (!s) return null
    if (this.now() - s.issuedAt > this.maxAgeMs) {
      this.tokens.delete(tokenHash)
      return null
    }
    return s
  }

  /** The session of a token issued for exactly this account and company. */
  verify(accountId: number, token: string, companyCode: string): PortalSession | null {
    if (token === '') return null
    const s = this.current(hash(token))
    return s && s.accountId === accountId && s.companyCode === companyCode ? s : null
  }

  /** Makes the socket a live session of this (already verified) token. */
  bind(conn: PeerConnection, token: string): void {
    this.live.set(conn.id, { conn, tokenHash: hash(token) })
  }

  /** The live portal session of an open socket, or null. */
  sessionOf(conn: PeerConnection): PortalSession | null {
    const e = this.live.get(conn.id)
    if (!e) return null
    const s = e.conn.open ? this.current(e.tokenHash) : null
    if (!s) this.live.delete(conn.id)
    return s
  }

  /** Ends the socket's session: its token stops working everywhere. */
  endSessionOf(conn: PeerConnection): boolean {
    const e = this.live.get(conn.id)
    if (!e) return false
    this.tokens.delete(e.tokenHash)
    this.live.delete(conn.id)
    return true
  }

  /** Open sockets signed in to the account. */
  socketsOf(accountId: number): PeerConnection[] {
    return [...this.live.values()].filter((e) => this.sessionOf(e.conn)?.accountId === accountId).map((e) => e.conn)
  }

  /** Ends every session of the account; returns the sockets that were signed in to it. */
  revokeAccount(accountId: number): PeerConnection[] {
    const sockets = this.socketsOf(accountId)
    for (const [h, s] of this.tokens) if (s.accountId === accountId) this.tokens.delete(h)
    for (const c of sockets) this.live.delete(c.id)
    return sockets
  }

  /** How many tokens are held (tests). */
  get size(): number {
    return this.tokens.size
  }
}
