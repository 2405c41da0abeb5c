// The administrators' side of the portal: portal accounts listed and
// changed. Every request needs the socket's live staff session of a super
// user, and every account it touches must belong to a business that session
// may open; the page's own checks are for comfort only.
import { SFSArray, SFSObject, objectToSfs } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StaffLevel } from '../../../web/foundation/records/foundation'
import { ReplyError, type RequestContext } from '../../messageService'
import { requireSession } from '../../handshake'
import { sessionMayOpen } from '../../sessions'
import { hashSecret } from '../../secrets'
import { ACCOUNT_STATUSES, phoneKey, portalKindOf, validPhone, type AccountStatus, type PortalAccount } from './directory'
import { PASSWORD_MIN, PASSWORD_TOO_SHORT, issueTemporary } from './customer'
import type { PortalArea } from './portalArea'
import { syncFromCustomers } from './sync'

export const ADMIN_ONLY = 'Only administrators may manage portal access.'
export const ACCOUNT_UNAVAILABLE = 'That portal account is not available.'
export const NO_LOGIN_PHONE = 'This account has no login phone yet.'
export const BAD_PHONE = 'Enter a valid phone number.'
export const BAD_STATUS = 'Choose one of the account statuses.'
export const TOO_MANY_CONTACTS = 'An account has at most 5 contact numbers.'

export const MAX_CONTACTS = 5
export const ADMIN_LIST_LIMIT = 50

/** An account as the access page lists it: never a hash or a password. */
function accountSfs(area: PortalArea, a: PortalAccount): SFSObject {
  return objectToSfs({
    id: a.id,
    name: a.name,
    businessName: area.directory.businessName(a),
    kind: a.kind,
    localId: a.localId,
    status: a.status,
    loginPhone: a.loginPhone,
    tempActive: !!a.temp && a.temp.expiresAt > area.now(),
    lastLogin: a.lastLogin,
  })
}

const matches = (a: PortalAccount, search: string): boolean => {
  const text = search.trim().toLowerCase()
  if (text === '') return true
  const digits = phoneKey(text)
  return a.name.toLowerCase().includes(text) || (digits !== '' && phoneKey(a.loginPhone).includes(digits))
}

export function installAdminRequests(area: PortalArea): void {
  const { messages, company, directory, portalSessions } = area

  /** The super user's session of the socket, and which businesses it may open. */
  function administrator(ctx: RequestContext): (businessId: number) => boolean {
    const { user, session } = requireSession(company, area.sessions, ctx)
    if (user.level !== StaffLevel.SUPER_USER) throw new ReplyError(ADMIN_ONLY)
    return (businessId) => sessionMayOpen(company, user, session, businessId)
  }

  /** The account a request names, when the administrator may open its business. */
  function account(req: SFSObject, ctx: RequestContext): PortalAccount {
    const mayOpen = administrator(ctx)
    const a = directory.accounts.get(req.getLong('accountId') ?? 0)
    if (!a || !mayOpen(a.businessId)) throw new ReplyError(ACCOUNT_UNAVAILABLE)
    return a
  }

  /** Ends the account's portal sessions; its open pages are closed and come back to sign-in. */
  function endSessions(a: PortalAccount): void {
    for (const conn of portalSessions.revokeAccount(a.id)) conn.close()
  }

  messages.handle(MessageCode.MESSAGE_PORTAL_ADMIN_LIST, (req, ctx) => {
    const mayOpen = administrator(ctx)
    const kind = req.getUtfString('kind') ?? ''
    const businessId = req.getLong('businessId') ?? 0
    const status = req.getUtfString('status') ?? ''
    const search = req.getUtfString('search') ?? ''
    const limit = Math.min(ADMIN_LIST_LIMIT, Math.max(1, req.getInt('limit') ?? ADMIN_LIST_LIMIT))
    const offset = Math.max(0, req.getInt('offset') ?? 0)
    const found = [...directory.accounts.values()]
      .filter((a) => mayOpen(a.businessId))
      .filter((a) => (kind === '' || a.kind === kind) && (businessId === 0 || a.businessId === businessId) && (status === '' || a.status === status))
      .filter((a) => matches(a, search))
      .sort((x, y) => x.businessId - y.businessId || x.name.localeCompare(y.name))
    const list = new SFSArray()
    for (const a of found.slice(offset, offset + limit)) list.addSFSObject(accountSfs(area, a))
    const out = new SFSObject()
    out.putSFSArray('accounts', list)
    out.putInt('total', found.length)
    out.putInt('offset', offset)
    return out
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_ADMIN_SET_PASSWORD, async (req, ctx) => {
    const a = account(req, ctx)
    const password = req.getUtfString('password') ?? ''
    if (password.length < PASSWORD_MIN) throw new ReplyError(PASSWORD_TOO_SHORT)
    a.passwordHash = await hashSecret(password)
    a.temp = null
    endSessions(a)
    return undefined
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_ADMIN_TEMP, async (req, ctx) => {
    const a = account(req, ctx)
    // The one reply that carries a password: the administrator hands it over.
    return objectToSfs(await issueTemporary(area, a))
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_ADMIN_UPDATE, (req, ctx) => {
    const a = account(req, ctx)
    const loginPhone = req.containsKey('loginPhone') ? (req.getUtfString('loginPhone') ?? '').trim() : null
    const status = req.containsKey('status') ? (req.getUtfString('status') ?? '') : null
    const contacts = req.containsKey('contacts') ? (req.getUtfStringArray('contacts') ?? []).map((c) => c.trim()).filter((c) => c !== '') : null
    // Everything is checked before anything changes.
    if (loginPhone !== null && !validPhone(loginPhone)) throw new ReplyError(BAD_PHONE)
    if (status !== null && !(ACCOUNT_STATUSES as readonly string[]).includes(status)) throw new ReplyError(BAD_STATUS)
    if (contacts !== null && contacts.length > MAX_CONTACTS) throw new ReplyError(TOO_MANY_CONTACTS)
    if (contacts !== null && !contacts.every(validPhone)) throw new ReplyError(BAD_PHONE)

    if (status !== null) a.status = status as AccountStatus
    if (contacts !== null) {
      const login = phoneKey(loginPhone ?? a.loginPhone)
      a.contacts = contacts.filter((c) => phoneKey(c) !== login).map((phone) => ({ phone, smsEnabled: true }))
    }
    if (loginPhone !== null && phoneKey(loginPhone) !== phoneKey(a.loginPhone)) {
      a.loginPhone = loginPhone
      directory.reconcile(a.businessId)
    }
    if (a.status === 'locked' || a.status === 'disabled') endSessions(a)
    else area.pushChange(a.id, 'account')
    return undefined
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_ADMIN_RESET_PHONE, async (req, ctx) => {
    const a = account(req, ctx)
    if (a.loginPhone === '') throw new ReplyError(NO_LOGIN_PHONE)
    // The password goes to the login phone only, never into the reply.
    await issueTemporary(area, a)
    endSessions(a)
    return undefined
  })

  messages.handle(MessageCode.MESSAGE_PORTAL_ADMIN_SYNC, (_req, ctx) => {
    const mayOpen = administrator(ctx)
    const businesses = [...company.businesses.values()].filter((b) => portalKindOf(b) !== null && mayOpen(b.id))
    syncFromCustomers(directory, businesses)
    return undefined
  })
}
