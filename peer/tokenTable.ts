// The token mechanism that the staff and the portal session tables share,
// each keeping a table of its own: a token is 32 random bytes kept only as
// its SHA-256 hash (random bytes need no slow hash), refused once older than
// the table's limit, and a socket holds a live session once the token it
// signed in with is bound to it, until the socket closes or the token goes.
import { createHash, randomBytes } from 'node:crypto'
import type { PeerConnection } from './messageService'

/** What every kind of session records. */
export interface TokenSession {
  /** The company code the token was issued for. */
  companyCode: string
  /** When it was issued (ms since the epoch). */
  issuedAt: number
}

export const tokenHash = (token: string) => createHash('sha256').update(token, 'utf8').digest('hex')

export abstract class TokenTable<S extends TokenSession> {
  protected readonly tokens = new Map<string, S>()
  protected readonly live = new Map<number, { conn: PeerConnection; tokenHash: string }>()

  constructor(
    protected readonly now: () => number,
    private readonly maxAgeMs: number,
  ) {}

  /** A new token for the session, stamped now; only its hash is kept. */
  protected add(session: Omit<S, 'issuedAt'>): string {
    const token = randomBytes(32).toString('base64url')
    this.tokens.set(tokenHash(token), { ...session, issuedAt: this.now() } as S)
    return token
  }

  protected current(hash: string): S | null {
    const s = this.tokens.get(hash)
    if (!s) return null
    if (this.now() - s.issuedAt > this.maxAgeMs) {
      this.tokens.delete(hash)
      return null
    }
    return s
  }

  /** The session of a token of this company that `owns` accepts. */
  protected verified(token: string, companyCode: string, owns: (s: S) => boolean): S | null {
    if (token === '') return null
    const s = this.current(tokenHash(token))
    return s && owns(s) && s.companyCode === companyCode ? s : null
  }

  /** Makes the socket a live session of this (already verified) token. */
  bind(conn: PeerConnection, token: string): void {
    this.live.set(conn.id, { conn, tokenHash: tokenHash(token) })
  }

  /** The live session of an open socket, or null. */
  sessionOf(conn: PeerConnection): S | null {
    const e = this.live.get(conn.id)
    if (!e) return null
    const s = e.conn.open ? this.current(e.tokenHash) : null
    if (!s) this.live.delete(conn.id)
    return s
  }

  /** Ends the socket's session everywhere: its token stops working on every socket. */
  endSessionOf(conn: PeerConnection): boolean {
    const e = this.live.get(conn.id)
    if (!e) return false
    this.tokens.delete(e.tokenHash)
    this.live.delete(conn.id)
    return true
  }

  /** How many tokens are held (tests). */
  get size(): number {
    return this.tokens.size
  }
}
