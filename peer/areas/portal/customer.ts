// The customers' side of the portal: the businesses that offer one,
// sign-in by phone and password (limited per phone and per address), the
// session's resumption and end, the pages, the password change, the
// temporary password by SMS and the tenancy agreement's signature.
import { randomInt } from 'node:crypto'
import { SFSArray, SFSObject, objectToSfs } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { formatDateTime } from '../../../web/foundation/format/date'
import { ReplyError, type RequestContext } from '../../messageService'
import { DUMMY_HASH, NO_COMPANY } from '../../signIn'
import { hashSecret } from '../../secrets'
import { phoneKey, portalKindOf, type PortalAccount } from './directory'
import { dashboardLayout, saleLayout, statementLayout } from './layout'
import type { PortalArea } from './portalArea'
import { accountView } from './books'

export const WRONG_PORTAL_LOGIN = 'The phone number or password is not correct.'
export const PORTAL_SHARED_PHONE = 'This phone number belongs to more than one account. Please contact admin.'
export const PORTAL_LOCKED = 'This portal account is locked. Please contact admin.'
export const PORTAL_DISABLED = 'This portal account is disabled. Please contact admin.'
export const PORTAL_SESSION_ENDED = 'Your portal session has ended. Please sign in again.'
export const PORTAL_NOT_SIGNED_IN = 'Please sign in to your portal first.'
export const NO_SUCH_PAGE = 'That page does not exist.'
export const SALE_NOT_YOURS = 'That sale is not on your account.'
export const CURRENT_PASSWORD_WRONG = 'The current password is not correct.'
export const PASSWORD_TOO_SHORT = 'Passwords must have at least 6 characters.'
export const TENANTS_ONLY = 'Only tenants sign a tenancy agreement.'

export const PASSWORD_MIN = 6
export const MAX_PAGE_LIMIT = 200
export const TEMP_LIFETIME_MS = 24 * 3600 * 1000

// Letters and digits that cannot be mistaken for one another when read from an SMS.
const TEMP_ALPHABET = 'ABCDEFGHJKMNPQRSTUVWXYZ23456789'

/** A temporary password: "XXXX-XXXX" from the unambiguous alphabet. */
export function temporaryPassword(): string {
  const pick = () => TEMP_ALPHABET[randomInt(TEMP_ALPHABET.length)]
  return `${Array.from({ length: 4 }, pick).join('')}-${Array.from({ length: 4 }, pick).join('')}`
}

/** Gives the account a new temporary password, sends it by SMS to the login phone, and returns it. */
export async function issueTemporary(area: PortalArea, account: PortalAccount): Promise<{ temporary: string; expires: string }> {
  const temporary = temporaryPassword()
  const now = area.now()
  account.temp = { hash: await hashSecret(temporary), expiresAt: now + TEMP_LIFETIME_MS }
  if (account.loginPhone !== '') {
    area.directory.sms(account.loginPhone, `Your ${area.directory.businessName(account)} portal temporary password is ${temporary}. It expires in 24 hours.`, now)
  }
  return { temporary, expires: formatDateTime(new Date(now + TEMP_LIFETIME_MS)) }
}

/** The reply fields of a signed-in session. */
function sessionReply(area: PortalArea, account: PortalAccount, token: string): SFSObject {
  const out = new SFSObject()
  out.putUtfString('token', token)
  out.putLong('accountId', account.id)
  out.putUtfString('kind', account.kind)
  out.putLong('businessId', account.businessId)
  out.putUtfString('businessName', area.directory.businessName(account))
  out.putUtfString('name', account.name)
  out.putUtfString('phone', account.loginPhone)
  return out
}

function checkAccess(account: PortalAccount): void {
  if (account.status === 'locked') throw new ReplyError(PORTAL_LOCKED)
  if (account.status === 'disabled') throw new ReplyError(PORTAL_DISABLED)
  if (account.status === 'conflict') throw new ReplyError(PORTAL_SHARED_PHONE)
}

export function installCustomerRequests(area: PortalArea): void {
  const { messages, company, directory, portalSessions, limits } = area

  function checkSocket(ctx: RequestContext): string {
    if (ctx.connection.businessCode !== company.code) throw new ReplyError(NO_COMPANY)
    return `addr:${ctx.connection.remoteAddress}`
  }

  /** The signed-in account of the socket. */
  function signedIn(ctx: RequestContext): PortalAccount {
    const session = portalSessions.sessionOf(ctx.connection)
    const account = session && session.companyCode === company.code ? directory.accounts.get(session.accountId) : undefined
    if (!session || !account) throw new ReplyError(PORTAL_NOT_SIGNED_IN)
    if (account.status === 'locked' || account.status === 'disabled') throw new ReplyError(PORTAL_SESSION_ENDED)
    return account
  }

  /** The secret matches the account's own password or its temporary one while it lasts. */
  async function secretMatches(account: PortalAccount | undefined, secret: string): Promise<boolean> {
    const own = await area.verify(secret, account?.passwordHash || DUMMY_HASH)
    if (own && account && account.passwordHash !== '') return true
    const temp = account?.temp
    return !!temp && temp.expiresAt > area.now() && (await area.verify(secret, temp.hash))
  }

  messages.handle(MessageCode.MESSAGE_PORTAL_BUSINESSES, () => {
    const list = new SFSArray()
    for (const b of [...company.businesses.values()].sort((x, y) => x.id - y.id)) {
      const kind = portalKindOf(b)
      if (kind && [...directory.accounts.values()].some((a) => a.businessId === b.id)) {
        list.addSFSObject(objectToSfs({ businessId: b.id, kind, name: b.name }))
      }
    }
    const out = new SFSObject()
    out.putSFSArray('businesses', list)
    return out
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_LOGIN, async (req, ctx) => {
    const addr = checkSocket(ctx)
    const kind = req.getUtfString('kind') ?? ''
    const businessId = req.getLong('businessId') ?? 0
    const phone = req.getUtfString('phone') ?? ''
    const attempt = limits.hold(addr, `phone:${phoneKey(phone)}`)
    const candidates = directory.byLogin(kind, businessId, phone)
    // One account per phone signs in; a shared phone is refused after the password check.
    const account = candidates[0]
    const ok = await secretMatches(account, req.getUtfString('password') ?? '')
    if (!account || !ok) throw new ReplyError(WRONG_PORTAL_LOGIN)
    attempt.release()
    if (candidates.length > 1) throw new ReplyError(PORTAL_SHARED_PHONE)
    checkAccess(account)
    account.lastLogin = formatDateTime(new Date(area.now()))
    return sessionReply(area, account, portalSessions.issue(account.id, company.code))
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_AUTH, (req, ctx) => {
    checkSocket(ctx)
    const token = req.getUtfString('tk') ?? ''
    const session = portalSessions.verify(req.getLong('accountId') ?? 0, token, company.code)
    const account = session ? directory.accounts.get(session.accountId) : undefined
    if (!session || !account || account.status === 'locked' || account.status === 'disabled') throw new ReplyError(PORTAL_SESSION_ENDED)
    portalSessions.bind(ctx.connection, token)
    return sessionReply(area, account, token)
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_LOGOUT, (_req, ctx) => {
    if (!portalSessions.endSessionOf(ctx.connection)) throw new ReplyError(PORTAL_NOT_SIGNED_IN)
    return undefined
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_INIT, (_req, ctx) => {
    const now = new Date(area.now())
    const a = accountView(company, signedIn(ctx), now)
    const contacts = [
      ...(a.loginPhone !== '' ? [{ phone: a.loginPhone, isLogin: true, smsEnabled: true }] : []),
      ...a.contacts.filter((c) => phoneKey(c.phone) !== phoneKey(a.loginPhone)).map((c) => ({ phone: c.phone, isLogin: false, smsEnabled: c.smsEnabled })),
    ]
    return objectToSfs({
      account: { name: a.name, phone: a.loginPhone, reference: a.reference, status: a.status, building: a.building, unit: a.unit, address: a.address, since: a.since },
      ...(a.kind === 'rental' ? { contract: a.contract ?? { signed: false, signedAt: '' } } : {}),
      contacts,
      ...dashboardLayout(a, area.mediaOrigin(), now),
    })
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_PAGE, (req, ctx) => {
    const now = new Date(area.now())
    const a = accountView(company, signedIn(ctx), now)
    const page = req.getUtfString('page') ?? ''
    const limit = Math.min(MAX_PAGE_LIMIT, Math.max(1, req.getInt('limit') ?? 50))
    const offset = Math.max(0, req.getInt('offset') ?? 0)
    if (page === 'statement') return objectToSfs(statementLayout(a, limit, offset, area.mediaOrigin()))
    if (page === 'dashboard') return objectToSfs(dashboardLayout(a, area.mediaOrigin(), now))
    const sale = /^sale:(\d{1,9})$/.exec(page)
    if (!sale) throw new ReplyError(NO_SUCH_PAGE)
    const entry = a.ledger.find((e) => e.kind === 'sale' && e.sale?.ticketId === Number(sale[1]))
    if (!entry) throw new ReplyError(SALE_NOT_YOURS)
    return objectToSfs({ sale: saleLayout(entry) })
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_CHANGE_PASSWORD, async (req, ctx) => {
    const a = signedIn(ctx)
    const attempt = limits.hold(`account:${a.id}`)
    if (!(await secretMatches(a, req.getUtfString('current') ?? ''))) throw new ReplyError(CURRENT_PASSWORD_WRONG)
    attempt.release()
    const next = req.getUtfString('new') ?? ''
    if (next.length < PASSWORD_MIN) throw new ReplyError(PASSWORD_TOO_SHORT)
    a.passwordHash = await hashSecret(next)
    a.temp = null
    return undefined
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_FORGOT_PASSWORD, async (req, ctx) => {
    const addr = checkSocket(ctx)
    const phone = req.getUtfString('phone') ?? ''
    // Every request counts: each may send an SMS.
    limits.hold(addr, `phone:${phoneKey(phone)}`)
    const [account, ...others] = directory.byLogin(req.getUtfString('kind') ?? '', req.getLong('businessId') ?? 0, phone)
    if (account && others.length === 0 && account.status === 'active') await issueTemporary(area, account)
    // The same work and the same answer whether or not the phone has an account.
    else await hashSecret(temporaryPassword())
    return undefined
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_SIGN_RENTAL_CONTRACT, (_req, ctx) => {
    const a = signedIn(ctx)
    if (a.kind !== 'rental') throw new ReplyError(TENANTS_ONLY)
    // Signed once: a second signature keeps the first one's date.
    if (!a.contract?.signed) {
      a.contract = { signed: true, signedAt: formatDateTime(new Date(area.now())) }
      area.pushChange(a.id, 'contract')
    }
    const out = new SFSObject()
    out.putBool('signed', true)
    out.putUtfString('signedAt', a.contract.signedAt)
    return out
  })
}
