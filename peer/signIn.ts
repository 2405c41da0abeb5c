// Staff sign-in and sign-out of the stand-in: by PIN or by user name and
// password against the seeded users' scrypt hashes. A sign-in answers a new
// token bound to the user, the socket's company code and the user's business;
// the secret itself is never stored, logged or sent back.
//
// Failed attempts are limited per client address and per user name (locked
// for a while after five), and wrong PINs also per company (slowed down, so
// that rotating addresses gains little while staff can still sign in). Each
// attempt is counted before its hash is checked, so guesses sent at once on
// many sockets meet the limit like guesses sent one after another. Saving a
// staff user tells whether another user holds the PIN typed, so such a PIN
// counts against the same limits (`holdPinCheck`), and every PIN checked so
// is slowed per company as wrong PINs are.
import { SFSObject } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import { ReplyError, type MessageService, type PeerConnection, type RequestContext } from './messageService'
import type { DemoCompany, DemoUser } from './company'
import { AttemptLimiter, AttemptThrottle, type HeldAttempt, type SessionTable } from './sessions'
import { verifySecret } from './secrets'
import { NOT_SIGNED_IN } from './handshake'

export const WRONG_PIN = 'The PIN is not correct.'
export const WRONG_PASSWORD = 'The username or password is not correct.'
export const LOGIN_DISABLED = 'This account may not sign in. Please contact your administrator.'
export const TOO_MANY_ATTEMPTS = 'Too many failed sign-in attempts. Please wait 15 minutes and try again.'
export const PIN_TRIES_SLOWED = 'Too many wrong PINs were tried. Please wait a moment and try again.'
export const NO_COMPANY = 'This device is not linked to a company. Enter your business code first.'

const PIN = /^[1-9]\d{3,5}$/

// Checked for a user name that does not exist, so that such a sign-in costs
// the same scrypt work as a real one: the hash of a random secret that
// nobody knows, at the cost the seeded hashes use.
export const DUMMY_HASH = 'scrypt$16384$8$1$90egXJBEcMuESkTRbOF/Bg==$TtBFiwdxqccMeZjoLz7mF7HZ6Ex4Igjuthep37bagiQ='

/** The key a client address is limited by, for sign-in and for every other check of a PIN. */
export const addressKey = (connection: PeerConnection): string => `addr:${connection.remoteAddress}`

/** The key a signed-in staff user is limited by when a request of theirs checks a PIN. */
export const staffKey = (uid: number): string => `staff:${uid}`

export type SecretVerifier = (secret: string, stored: string) => Promise<boolean>

/** The sign-in limits of one stand-in. */
export class SignInLimits {
  /** Client addresses and user names: locked after `attempts` failures in 15 minutes. */
  readonly perClient: AttemptLimiter
  /** Wrong PINs of the whole company: slowed after 10 in 15 minutes. */
  readonly companyPins: AttemptThrottle
  /**
   * PINs checked for being taken when staff users are saved, of the whole
   * company: slowed after 10 in 15 minutes, apart from sign-in's count so
   * that an administrator's saves never slow the staff signing in.
   */
  readonly checkedPins: AttemptThrottle

  constructor(attempts = 5, now: () => number = Date.now) {
    this.perClient = new AttemptLimiter(attempts, 15 * 60 * 1000, now)
    this.companyPins = new AttemptThrottle(10, 1000, 60 * 1000, 15 * 60 * 1000, now)
    this.checkedPins = new AttemptThrottle(10, 1000, 60 * 1000, 15 * 60 * 1000, now)
  }

  /** Holds a PIN attempt of this address and company, or refuses it. */
  holdPin(address: string, company: string): HeldAttempt {
    if (this.perClient.blocked(address)) throw new ReplyError(TOO_MANY_ATTEMPTS)
    if (this.companyPins.blocked(company)) throw new ReplyError(PIN_TRIES_SLOWED)
    const held = [this.perClient.hold(address), this.companyPins.hold(company)]
    return { release: () => held.forEach((h) => h.release()) }
  }

  /**
   * Holds a check of whether another staff user already has a PIN (a staff
   * user being saved) by this address and signed-in user of the company, or
   * refuses it. A PIN found taken is one that signs someone in, so it stays
   * counted as a failed PIN, against the same limit as sign-in; release the
   * check when the PIN was free. A free PIN tells as much as a wrong one at
   * sign-in (nobody has it), and whoever may manage users can make another
   * account to go on from, so every check also counts for the company:
   * without that, PINs tried in turn cost nothing until the fifth taken one,
   * and a small company has fewer.
   */
  holdPinCheck(address: string, user: string, company: string): HeldAttempt {
    if (this.perClient.blocked(address, user)) throw new ReplyError(TOO_MANY_ATTEMPTS)
    if (this.checkedPins.blocked(company)) throw new ReplyError(PIN_TRIES_SLOWED)
    this.checkedPins.fail(company)
    return this.perClient.hold(address, user)
  }

  /** Holds a password attempt of this address and user name, or refuses it. */
  holdPassword(address: string, name: string): HeldAttempt {
    if (this.perClient.blocked(address, name)) throw new ReplyError(TOO_MANY_ATTEMPTS)
    return this.perClient.hold(address, name)
  }

  /** Forgets every failure (tests, and a restart of the stand-in). */
  reset(): void {
    this.perClient.reset()
    this.companyPins.reset()
    this.checkedPins.reset()
  }
}

export function installSignIn(
  messages: MessageService,
  company: DemoCompany,
  sessions: SessionTable,
  limits: SignInLimits,
  verify: SecretVerifier = verifySecret,
): void {
  function checkSocket(ctx: RequestContext): string {
    // A token is only good on sockets of the company it was issued for.
    if (ctx.connection.businessCode !== company.code) throw new ReplyError(NO_COMPANY)
    return addressKey(ctx.connection)
  }

  function reply(req: SFSObject, user: DemoUser): SFSObject {
    const token = sessions.issue(user.id, company.code, user.businessId, {
      type: req.getInt('dt') ?? 0,
      version: (req.getUtfString('dv') ?? '').slice(0, 64),
      os: (req.getUtfString('os') ?? '').slice(0, 64),
    })
    const out = new SFSObject()
    out.putUtfString('tk', token)
    out.putInt('bi', user.businessId)
    out.putLong('uid', user.id)
    return out
  }

  messages.handle(MessageCode.MESSAGE_LOGIN_PIN, async (req, ctx) => {
    const attempt = limits.holdPin(checkSocket(ctx), company.code)
    const pin = req.getUtfString('pin') ?? ''
    // Every user's hash is tried, so the time taken says nothing about which.
    const users = [...company.users.values()].filter((u) => u.pinHash !== '')
    const matches = PIN.test(pin) ? await Promise.all(users.map((u) => verify(pin, u.pinHash))) : []
    const user = users.find((_, i) => matches[i])
    if (!user) throw new ReplyError(WRONG_PIN)
    attempt.release()
    if (!user.isLogin) throw new ReplyError(LOGIN_DISABLED)
    return reply(req, user)
  })

  messages.handle(MessageCode.MESSAGE_LOGIN, async (req, ctx) => {
    const addr = checkSocket(ctx)
    const name = (req.getUtfString('u') ?? '').trim().toLowerCase()
    const attempt = limits.holdPassword(addr, `user:${name}`)
    const password = req.getUtfString('p') ?? ''
    const user = [...company.users.values()].find((u) => u.username.toLowerCase() === name && u.passwordHash !== '')
    // One scrypt check whoever is named, so the time taken does not tell which names exist.
    const matches = await verify(password, user?.passwordHash ?? DUMMY_HASH)
    if (!user || password === '' || !matches) throw new ReplyError(WRONG_PASSWORD)
    attempt.release()
    if (!user.isLogin) throw new ReplyError(LOGIN_DISABLED)
    return reply(req, user)
  })

  messages.handle(MessageCode.MESSAGE_LOGOUT, (_req, ctx) => {
    if (!sessions.endSessionOf(ctx.connection)) throw new ReplyError(NOT_SIGNED_IN)
    return undefined
  })
}
