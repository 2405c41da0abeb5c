// Staff sign-in and sign-out of the stand-in: by PIN or by user name and
// password against the seeded users' scrypt hashes, with a limit on failed
// attempts per client address (and per user name). A sign-in answers a new
// token bound to the user, the socket's company code and the user's business;
// the secret itself is never stored, logged or sent back.
import { SFSObject } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import { ReplyError, type MessageService, type RequestContext } from './messageService'
import type { DemoCompany, DemoUser } from './company'
import { AttemptLimiter, type SessionTable } from './sessions'
import { verifySecret } from './secrets'
import { NOT_SIGNED_IN } from './handshake'

export const WRONG_PIN = 'The PIN is not correct.'
export const WRONG_PASSWORD = 'The username or password is not correct.'
export const LOGIN_DISABLED = 'This account may not sign in. Please contact your administrator.'
export const TOO_MANY_ATTEMPTS = 'Too many failed sign-in attempts. Please wait 15 minutes and try again.'
export const NO_COMPANY = 'This device is not linked to a company. Enter your business code first.'

const PIN = /^[1-9]\d{3,5}$/

export function installSignIn(messages: MessageService, company: DemoCompany, sessions: SessionTable, limiter: AttemptLimiter): void {
  function checkSocket(ctx: RequestContext): string {
    // A token is only good on sockets of the company it was issued for.
    if (ctx.connection.businessCode !== company.code) throw new ReplyError(NO_COMPANY)
    return `addr:${ctx.connection.remoteAddress}`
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
    const addr = checkSocket(ctx)
    if (limiter.blocked(addr)) throw new ReplyError(TOO_MANY_ATTEMPTS)
    const pin = req.getUtfString('pin') ?? ''
    // Every user's hash is tried, so the time taken says nothing about which.
    const users = [...company.users.values()].filter((u) => u.pinHash !== '')
    const matches = PIN.test(pin) ? await Promise.all(users.map((u) => verifySecret(pin, u.pinHash))) : []
    const user = users.find((_, i) => matches[i])
    if (!user) {
      limiter.fail(addr)
      throw new ReplyError(WRONG_PIN)
    }
    if (!user.isLogin) throw new ReplyError(LOGIN_DISABLED)
    return reply(req, user)
  })

  messages.handle(MessageCode.MESSAGE_LOGIN, async (req, ctx) => {
    const addr = checkSocket(ctx)
    const name = (req.getUtfString('u') ?? '').trim().toLowerCase()
    const keys = [addr, `user:${name}`]
    if (limiter.blocked(...keys)) throw new ReplyError(TOO_MANY_ATTEMPTS)
    const password = req.getUtfString('p') ?? ''
    const user = [...company.users.values()].find((u) => u.username.toLowerCase() === name && u.passwordHash !== '')
    const ok = user !== undefined && password !== '' && (await verifySecret(password, user.passwordHash))
    if (!ok || !user) {
      limiter.fail(...keys)
      throw new ReplyError(WRONG_PASSWORD)
    }
    if (!user.isLogin) throw new ReplyError(LOGIN_DISABLED)
    return reply(req, user)
  })

  messages.handle(MessageCode.MESSAGE_LOGOUT, (_req, ctx) => {
    if (!sessions.endSessionOf(ctx.connection)) throw new ReplyError(NOT_SIGNED_IN)
    return undefined
  })
}
