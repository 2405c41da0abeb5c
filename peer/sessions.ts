// Staff sessions of the stand-in. Tokens are random and kept only as
// SHA-256 hashes; a socket becomes a live session once `MESSAGE_AUTH`
// accepts its token, and stops being one when it closes.
//
// For now tokens come from the seed (`issue`, used by tests and tools);
// real sign-in with passwords and PINs replaces this when the sign-in pages
// are built.
import { createHash, randomBytes } from 'node:crypto'
import type { PeerConnection } from './messageService'

export interface StaffSession {
  uid: number
  /** The company code the token was issued for. */
  companyCode: string
}

const hash = (token: string) => createHash('sha256').update(token, 'utf8').digest('hex')

export class SessionTable {
  private readonly tokens = new Map<string, StaffSession>()
  private readonly live = new Map<number, { conn: PeerConnection; session: StaffSession }>()

  /** A new token for this user of this company; only its hash is kept. */
  issue(uid: number, companyCode: string): string {
    const token = randomBytes(32).toString('base64url')
    this.tokens.set(hash(token), { uid, companyCode })
    return token
  }

  /** The session of a token when it was issued for exactly this user and company. */
  verify(uid: number, token: string, companyCode: string): StaffSession | null {
    if (token === '') return null
    const s = this.tokens.get(hash(token))
    return s && s.uid === uid && s.companyCode === companyCode ? s : null
  }

  revoke(token: string): void {
    this.tokens.delete(hash(token))
  }

  bind(conn: PeerConnection, session: StaffSession): void {
    this.live.set(conn.id, { conn, session })
  }

  /** The live session of an open socket, or null. */
  sessionOf(conn: PeerConnection): StaffSession | null {
    const e = this.live.get(conn.id)
    if (!e) return null
    if (!e.conn.open) {
      this.live.delete(conn.id)
      return null
    }
    return e.session
  }

  /** Open sockets with a live session, with that session. */
  liveSessions(): { conn: PeerConnection; session: StaffSession }[] {
    return [...this.live.values()].filter((e) => {
      if (e.conn.open) return true
      this.live.delete(e.conn.id)
      return false
    })
  }
}
