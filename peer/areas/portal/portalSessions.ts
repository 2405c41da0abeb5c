// Portal sessions, in a table of their own beside the staff sessions: a
// portal token is never a staff token, and a socket signed in to a portal
// account is not a staff session. Each token is bound to one account of one
// company.
import type { PeerConnection } from '../../messageService'
import { TokenTable } from '../../tokenTable'

export interface PortalSession {
  accountId: number
  companyCode: string
  issuedAt: number
}

export class PortalSessionTable extends TokenTable<PortalSession> {
  constructor(now: () => number = Date.now, maxAgeMs = 30 * 24 * 3600 * 1000) {
    super(now, maxAgeMs)
  }

  issue(accountId: number, companyCode: string): string {
    return this.add({ accountId, companyCode })
  }

  /** The session of a token issued for exactly this account and company. */
  verify(accountId: number, token: string, companyCode: string): PortalSession | null {
    return this.verified(token, companyCode, (s) => s.accountId === accountId)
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
}
