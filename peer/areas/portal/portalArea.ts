// What the portal's handlers share: the accounts, the portal sessions, the
// attempt limits, the clock and the push that tells an account's open
// pages that its data changed.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { ReplyError, type MessageService } from '../../messageService'
import type { DemoCompany } from '../../company'
import { AttemptLimiter, type HeldAttempt, type SessionTable } from '../../sessions'
import type { PortalDirectory } from './directory'
import type { PortalSessionTable } from './portalSessions'

export const PORTAL_TOO_MANY = 'Too many attempts. Please wait 15 minutes and try again.'

/** Sign-in, password checks and temporary-password requests: 5 failures per key in 15 minutes. */
export class PortalLimits {
  readonly limiter: AttemptLimiter

  constructor(attempts = 5, now: () => number = Date.now) {
    this.limiter = new AttemptLimiter(attempts, 15 * 60 * 1000, now)
  }

  /** Holds an attempt of every key as failed until released, or refuses it. */
  hold(...keys: string[]): HeldAttempt {
    if (this.limiter.blocked(...keys)) throw new ReplyError(PORTAL_TOO_MANY)
    return this.limiter.hold(...keys)
  }

  reset(): void {
    this.limiter.reset()
  }
}

export interface PortalArea {
  messages: MessageService
  company: DemoCompany
  /** The staff sessions (the administrators' requests need one). */
  sessions: SessionTable
  directory: PortalDirectory
  portalSessions: PortalSessionTable
  limits: PortalLimits
  verify(secret: string, stored: string): Promise<boolean>
  now(): number
  /** Tells the account's open portal pages that its data changed; returns how many got it. */
  pushChange(accountId: number, reason: string): number
  /** The origin photo paths are given on ("" leaves them relative). */
  mediaOrigin(): string
}

/** The portal push to the sockets signed in to one account. */
export function pushToAccount(messages: MessageService, portalSessions: PortalSessionTable, accountId: number, reason: string): number {
  const push = new SFSObject()
  push.putInt('c', MessageCode.MESSAGE_PORTAL_PUSH)
  push.putUtfString('kind', reason)
  return messages.push(push, (conn) => portalSessions.sessionOf(conn)?.accountId === accountId)
}
