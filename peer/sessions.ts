// Staff sessions of the stand-in. A sign-in issues a token (see TokenTable)
// bound to the user, the company code of the socket it was issued on and the
// one business the user works in (0: every business). A socket becomes a
// live session once `MESSAGE_AUTH` accepts its token, and stops being one
// when it closes or the token is revoked (sign-out). A session bound to a
// business works on that business and the system business alone.
import type { DemoCompany, DemoUser } from './company'
import type { PeerConnection } from './messageService'
import { TokenTable, tokenHash } from './tokenTable'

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

/** True when the session may work on the business: the user may open it and the session is not bound elsewhere. */
export function sessionMayOpen(company: DemoCompany, user: DemoUser, session: StaffSession, businessId: number): boolean {
  if (!company.mayOpen(user, businessId)) return false
  return session.businessId === 0 || businessId === 0 || businessId === session.businessId
}

export interface SessionOptions {
  now?: () => number
  /** A token older than this is refused; 30 days by default. */
  maxAgeMs?: number
}

export class SessionTable extends TokenTable<StaffSession> {
  constructor(options: SessionOptions = {}) {
    super(options.now ?? Date.now, options.maxAgeMs ?? 30 * 24 * 3600 * 1000)
  }

  /** A new token for this user of this company; only its hash is kept. */
  issue(uid: number, companyCode: string, businessId = 0, device: StaffSession['device'] = { type: 0, version: '', os: '' }): string {
    return this.add({ uid, companyCode, businessId, device })
  }

  /** The session of a token when it was issued for exactly this user and company. */
  verify(uid: number, token: string, companyCode: string): StaffSession | null {
    return this.verified(token, companyCode, (s) => s.uid === uid)
  }

  /**
   * The session of a token of this company that an open socket holds live,
   * whoever it names (HTTP requests carry the token alone). A token whose
   * sockets have all closed is no good for HTTP until a socket
   * authenticates with it again.
   */
  liveByToken(token: string, companyCode: string): StaffSession | null {
    if (token === '') return null
    const hash = tokenHash(token)
    for (const e of [...this.live.values()]) {
      if (e.tokenHash !== hash) continue
      const s = this.sessionOf(e.conn)
      if (s) return s.companyCode === companyCode ? s : null
    }
    return null
  }

  revoke(token: string): void {
    this.tokens.delete(tokenHash(token))
  }

  /** Ends every session of a user: all its tokens stop working. Returns the sockets that were live with one, still open. */
  endUserSessions(uid: number): PeerConnection[] {
    const conns = this.liveSessions()
      .filter((e) => e.session.uid === uid)
      .map((e) => e.conn)
    for (const [hash, s] of [...this.tokens]) if (s.uid === uid) this.tokens.delete(hash)
    for (const c of conns) this.live.delete(c.id)
    return conns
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
}

/** An attempt that counts as failed from the moment it starts, until it is released. */
export interface HeldAttempt {
  /** The attempt succeeded: it no longer counts. */
  release(): void
}

/**
 * Failed attempts per key (a client address, a user name, a company) within
 * a window. An attempt is held (counted as failed) before its slow check
 * starts, so attempts sent at once cannot all pass the limit while the first
 * ones are still being checked; the one that succeeds is released.
 */
abstract class FailureWindow {
  private readonly failures = new Map<string, { at: number }[]>()

  constructor(
    readonly windowMs: number,
    protected readonly now: () => number,
  ) {}

  /** Failures of the key still in the window, oldest first. */
  protected recent(key: string): { at: number }[] {
    const since = this.now() - this.windowMs
    const list = (this.failures.get(key) ?? []).filter((f) => f.at > since)
    if (list.length === 0) this.failures.delete(key)
    else this.failures.set(key, list)
    return list
  }

  /** When (ms since the epoch) the next attempt of the key may be checked. */
  protected abstract nextAllowedAt(recent: { at: number }[]): number

  /** Milliseconds until every key may be tried again; 0 when they may now. */
  waitMs(...keys: string[]): number {
    const now = this.now()
    return Math.max(0, ...keys.map((k) => this.nextAllowedAt(this.recent(k)) - now))
  }

  blocked(...keys: string[]): boolean {
    return this.waitMs(...keys) > 0
  }

  fail(...keys: string[]): void {
    this.hold(...keys)
  }

  /** Counts an attempt of every key as failed now; release it when the attempt succeeds. */
  hold(...keys: string[]): HeldAttempt {
    const entry = { at: this.now() }
    for (const k of keys) this.failures.set(k, [...this.recent(k), entry])
    return {
      release: () => {
        for (const k of keys) {
          const list = this.failures.get(k)?.filter((f) => f !== entry) ?? []
          if (list.length === 0) this.failures.delete(k)
          else this.failures.set(k, list)
        }
      },
    }
  }

  /** Forgets every failure (tests, and a restart of the stand-in). */
  reset(): void {
    this.failures.clear()
  }
}

/**
 * Locks a key out: after `max` failures within `windowMs` it is refused until
 * the oldest failure leaves the window, even with the right secret.
 */
export class AttemptLimiter extends FailureWindow {
  constructor(
    readonly max = 5,
    windowMs = 15 * 60 * 1000,
    now: () => number = Date.now,
  ) {
    super(windowMs, now)
  }

  protected nextAllowedAt(recent: { at: number }[]): number {
    return recent.length >= this.max ? recent[recent.length - this.max].at + this.windowMs : 0
  }
}

/**
 * Slows a key down without ever locking it: the first `free` failures within
 * the window cost nothing, each one after them makes the next attempt wait
 * twice as long after the latest failure, from `firstWaitMs` up to `maxWaitMs`.
 */
export class AttemptThrottle extends FailureWindow {
  constructor(
    readonly free = 10,
    readonly firstWaitMs = 1000,
    readonly maxWaitMs = 60 * 1000,
    windowMs = 15 * 60 * 1000,
    now: () => number = Date.now,
  ) {
    super(windowMs, now)
  }

  protected nextAllowedAt(recent: { at: number }[]): number {
    if (recent.length < this.free) return 0
    const wait = Math.min(this.maxWaitMs, this.firstWaitMs * 2 ** Math.min(recent.length - this.free, 30))
    return recent[recent.length - 1].at + wait
  }
}
