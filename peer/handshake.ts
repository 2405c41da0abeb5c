// The start-up handshake of the stand-in: version exchange, initialisation,
// staff authentication by stored token, and each business's initialisation
// with its collections pushed before the reply.
import { SFSArray, SFSObject, objectToSfs } from '../web/foundation/sfs/index'
import { MessageCode } from '../web/foundation/messageCodes'
import { ReplyError, type Handler, type MessageService, type RequestContext } from './messageService'
import { businessDescriptorSfs, collectionsSeenBy, staffUserSfs, syncPush, upsertUpdate } from './wire'
import type { DemoCompany, DemoUser } from './company'
import { sessionMayOpen, type SessionTable, type StaffSession } from './sessions'
import { boundReach, reachableRecords } from './boundReach'

export const AUTH_REFUSED = 'Your session has expired. Please sign in again.'
export const NOT_SIGNED_IN = 'Please sign in first.'
export const BUSINESS_UNAVAILABLE = 'This business is not available.'

/** The signed-in staff user of the requesting socket, or a refusal. */
export function requireUser(company: DemoCompany, sessions: SessionTable, ctx: RequestContext): DemoUser {
  return requireSession(company, sessions, ctx).user
}

export function requireSession(company: DemoCompany, sessions: SessionTable, ctx: RequestContext): { user: DemoUser; session: StaffSession } {
  const session = sessions.sessionOf(ctx.connection)
  const user = session && session.companyCode === company.code ? company.users.get(session.uid) : undefined
  if (!session || !user || !user.isLogin) throw new ReplyError(NOT_SIGNED_IN)
  return { user, session }
}

/** The live session of the socket when it may work on the request's business, or a refusal. */
export function requireBusiness(company: DemoCompany, sessions: SessionTable, ctx: RequestContext): DemoUser {
  const { user, session } = requireSession(company, sessions, ctx)
  if (!sessionMayOpen(company, user, session, ctx.businessId)) throw new ReplyError(BUSINESS_UNAVAILABLE)
  return user
}

export function installHandshake(messages: MessageService, company: DemoCompany, sessions: SessionTable): void {
  messages.handle(MessageCode.MESSAGE_VERSION, () => {
    const b = company.builds
    const reply = new SFSObject()
    if (b.android) reply.putSFSObject('android', objectToSfs(b.android))
    if (b.desktop) reply.putSFSObject('desktop', objectToSfs(b.desktop))
    if (b.web) {
      const web = new SFSObject()
      web.putUtfString('timestamp', b.web.timestamp)
      web.putUtfString('version', b.web.version)
      reply.putSFSObject('web', web)
    }
    if (b.webPayload) reply.putSFSObject('webPayload', b.webPayload)
    return reply
  })

  messages.handle(MessageCode.MESSAGE_INIT, () => undefined)

  messages.handle(MessageCode.MESSAGE_AUTH, (req, ctx) => {
    const uid = req.getLong('uid') ?? 0
    const token = req.getUtfString('tk') ?? ''
    // A token is good only on a socket of the company it was issued for.
    const session = ctx.connection.businessCode === company.code ? sessions.verify(uid, token, company.code) : null
    if (!session || !company.users.get(session.uid)?.isLogin) throw new ReplyError(AUTH_REFUSED)
    sessions.bind(ctx.connection, token)
    return undefined
  })

  messages.handle(MessageCode.MESSAGE_INIT_ADMIN, initAdminHandler(company, sessions))
}

/** `MESSAGE_INIT_ADMIN`: the business's collections as one push, then the reply (the system business's lists the rest). */
export function initAdminHandler(company: DemoCompany, sessions: SessionTable): Handler {
  return (_req, ctx) => {
    const { user, session } = requireSession(company, sessions, ctx)
    const id = ctx.businessId
    // A session bound to another business is sent only its own methods' part of the payments business.
    const reach = boundReach(company, user, session, id)
    if (!reach && !sessionMayOpen(company, user, session, id)) throw new ReplyError(BUSINESS_UNAVAILABLE)

    const updates: SFSObject[] = []
    for (const [name, col] of collectionsSeenBy(company, id, user)) {
      if (!reach) updates.push(upsertUpdate(id, name, col))
      else if (col.kind === 'records') {
        const mine = reachableRecords(name, col.records, reach)
        if (mine.size > 0) updates.push(upsertUpdate(id, name, { kind: 'records', records: mine }))
      }
    }
    if (updates.length > 0) ctx.push(syncPush(MessageCode.MESSAGE_STORE_SYNC, id, updates))

    if (id !== 0) return undefined
    const reply = new SFSObject()
    reply.putLong('paymentBusinessId', company.paymentBusinessId)
    reply.putLong('expensesBusinessId', company.expensesBusinessId)
    reply.putLong('payrollBusinessId', company.payrollBusinessId)
    const list = new SFSArray()
    const listed = company.visibleBusinesses(user)
    const payments = company.businesses.get(company.paymentBusinessId)
    // The payments business is listed to a bound session that reaches its own methods there (loaded, not offered in its menu).
    if (payments && !listed.includes(payments) && boundReach(company, user, session, payments.id)) listed.push(payments)
    for (const b of listed.sort((a, b) => a.id - b.id)) list.addSFSObject(businessDescriptorSfs(b))
    reply.putSFSArray('businesses', list)
    const names = new SFSObject()
    for (const u of company.users.values()) names.putUtfString(String(u.id), u.username)
    reply.putSFSObject('users', names)
    reply.putSFSObject('user', staffUserSfs(user))
    return reply
  }
}
