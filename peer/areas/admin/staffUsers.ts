// Creating and changing staff users (MESSAGE_ADMIN_CREATE_UPDATE_USER): who
// may, what is refused, and how the change reaches the open pages. Secrets
// are kept as scrypt hashes only; an empty password and PIN 0 keep the
// current ones. The lists go out with secrets at their defaults. Whether
// another user has the PIN typed is an answer about someone's sign-in, so
// a taken PIN counts against the sign-in limits of the caller and their
// address, and every PIN checked is slowed for the company.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { Permission, PermissionGrant, PermissionGrants, StaffLevel, StaffUser } from '../../../web/foundation/records/foundation'
import { formatDateTime } from '../../../web/foundation/format/date'
import type { DemoCompany, DemoUser } from '../../company'
import { ReplyError, type Handler, type PeerConnection } from '../../messageService'
import { sessionMayOpen, type SessionTable } from '../../sessions'
import { addressKey, staffKey, type SignInLimits } from '../../signIn'
import { BUSINESS_UNAVAILABLE, requireSession } from '../../handshake'
import { hashSecret, verifySecret } from '../../secrets'
import { staffUserSfs, syncPush, upsertUpdate, userCollections } from '../../wire'
import { NAME_MAX, NAME_TOO_LONG } from '../../limits'

export const USERS_MANAGE = 'users.manage'

export const MAY_NOT_MANAGE_USERS = 'You may not manage staff users.'
export const BAD_LEVEL = 'Choose a level: Super User, Manager or Regular.'
export const LEVEL_ABOVE_OWN = 'You may not give a user a higher level than your own.'
export const USER_ABOVE_OWN = 'You may not change a user whose level is higher than your own.'
export const NAME_REQUIRED = 'Enter a user name.'
export const PASSWORD_REQUIRED = 'Enter a password for the new user.'
export const NAME_TAKEN = 'That user name is already taken.'
export const PIN_TAKEN = 'Another user already has that PIN.'
export const NO_SUCH_PERMISSION = 'One of the chosen permissions does not exist.'
export const PERMISSION_OUT_OF_REACH = 'You may not grant permissions of a business you cannot open.'
export const NO_SUCH_USER = 'That user does not exist.'
export const NO_USER_SENT = 'No user was sent.'
export const PIN_ERROR = 'Enter a 4 to 6 digit PIN (no leading zero).'

/** A PIN the service keeps: a whole number of 4 to 6 digits, the first not 0. */
export const validPin = (pin: number): boolean => Number.isSafeInteger(pin) && pin >= 1000 && pin <= 999_999

/** The permission ids a user holds. */
export function grantedIds(company: DemoCompany, uid: number): Set<number> {
  return new Set(grantsOf(company, uid).keys())
}

export function permissionsById(company: DemoCompany): Map<number, Permission> {
  const all = company.collectionsOf(0).get('allPermissions')
  const out = new Map<number, Permission>()
  if (all?.kind === 'records') for (const record of all.records.values()) {
    const p = new Permission().decode(record)
    out.set(p.id, p)
  }
  return out
}

/** Whether the user holds the named permission of business 0. */
export function holdsSystemPermission(company: DemoCompany, user: DemoUser, name: string): boolean {
  const held = grantedIds(company, user.id)
  for (const p of permissionsById(company).values()) if (p.business === 0 && p.name === name && held.has(p.id)) return true
  return false
}

function recordsOf(company: DemoCompany, name: string): Map<string, SFSObject> {
  const col = company.collectionsOf(0).get(name)
  if (col?.kind === 'records') return col.records
  const records = new Map<string, SFSObject>()
  company.collectionsOf(0).set(name, { kind: 'records', records })
  return records
}

/** Sends one sync push of business 0 to each live session of the company that `updatesFor` gives updates. */
function pushToSessions(company: DemoCompany, sessions: SessionTable, updatesFor: (user: DemoUser, conn: PeerConnection) => SFSObject[]): void {
  for (const { conn, session } of sessions.liveSessions()) {
    if (session.companyCode !== company.code) continue
    const user = company.users.get(session.uid)
    if (!user || !sessionMayOpen(company, user, session, 0)) continue
    const updates = updatesFor(user, conn)
    if (updates.length > 0) conn.send(syncPush(MessageCode.MESSAGE_STORE_SYNC, 0, updates))
  }
}

export interface StaffUsersOptions {
  now: () => number
  /** The stand-in's sign-in limits: a PIN found taken counts as a failed PIN. */
  limits: SignInLimits
  hash?: (secret: string) => Promise<string>
  verify?: (secret: string, stored: string) => Promise<boolean>
}

export function staffUserHandler(company: DemoCompany, sessions: SessionTable, options: StaffUsersOptions): Handler {
  const hash = options.hash ?? hashSecret
  const verify = options.verify ?? verifySecret

  return async (req, ctx) => {
    const { user: caller } = requireSession(company, sessions, ctx)
    if (ctx.businessId !== 0) throw new ReplyError(BUSINESS_UNAVAILABLE)
    if (!holdsSystemPermission(company, caller, USERS_MANAGE)) throw new ReplyError(MAY_NOT_MANAGE_USERS)

    const sent = req.getSFSObject('user')
    if (!sent) throw new ReplyError(NO_USER_SENT)
    const u = new StaffUser().decode(sent)
    const existing = u.id === 0 ? undefined : company.users.get(u.id)
    if (u.id !== 0 && !existing) throw new ReplyError(NO_SUCH_USER)
    if (![StaffLevel.SUPER_USER, StaffLevel.MANAGER, StaffLevel.REGULAR].includes(u.level as 1 | 2 | 3)) throw new ReplyError(BAD_LEVEL)
    // A lower number is a higher level.
    if (u.level < caller.level) throw new ReplyError(LEVEL_ABOVE_OWN)
    if (existing && existing.level < caller.level) throw new ReplyError(USER_ABOVE_OWN)

    const username = u.username.trim()
    if (username === '') throw new ReplyError(NAME_REQUIRED)
    if ([...username].length > NAME_MAX) throw new ReplyError(NAME_TOO_LONG)
    if (!existing && u.password === '') throw new ReplyError(PASSWORD_REQUIRED)
    const lower = username.toLowerCase()
    for (const other of company.users.values()) {
      if (other.id !== u.id && other.username.toLowerCase() === lower) throw new ReplyError(NAME_TAKEN)
    }

    // 0 keeps the PIN as it is.
    if (u.pin !== 0 && !validPin(u.pin)) throw new ReplyError(PIN_ERROR)
    const pin = u.pin === 0 ? '' : String(u.pin)

    const known = permissionsById(company)
    const ids = [...new Set(req.getLongArray('permissions') ?? [])]
    for (const id of ids) {
      const p = known.get(id)
      if (!p) throw new ReplyError(NO_SUCH_PERMISSION)
      if (!company.mayOpen(caller, p.business)) throw new ReplyError(PERMISSION_OUT_OF_REACH)
    }

    if (pin !== '') {
      // Counted before the hashes are tried, as at sign-in, so that saves sent at once meet the limit too.
      const check = options.limits.holdPinCheck(addressKey(ctx.connection), staffKey(caller.id), company.code)
      // Every other user's hash is tried, as at sign-in: a PIN signs in whoever holds it.
      const others = [...company.users.values()].filter((o) => o.id !== u.id && o.pinHash !== '')
      const taken = await Promise.all(others.map((o) => verify(pin, o.pinHash)))
      if (taken.some(Boolean)) throw new ReplyError(PIN_TAKEN)
      check.release()
    }
    const pinHash = pin === '' ? (existing?.pinHash ?? '') : await hash(pin)
    const passwordHash = u.password === '' ? (existing?.passwordHash ?? '') : await hash(u.password)

    // Checked again after the hashing: another save may have taken the name meanwhile.
    for (const other of company.users.values()) {
      if (other.id !== u.id && other.username.toLowerCase() === lower) throw new ReplyError(NAME_TAKEN)
    }

    const at = formatDateTime(new Date(options.now()))
    const id = existing?.id ?? Math.max(0, ...company.users.keys()) + 1
    const saved: DemoUser = {
      id,
      level: u.level,
      username,
      phone: u.phone.trim(),
      created: existing?.created ?? at,
      businessId: existing?.businessId ?? 0,
      isLogin: u.isLogin,
      pinHash,
      passwordHash,
    }
    const before = existing?.id === id ? grantsOf(company, id) : new Map<number, PermissionGrant>()
    const grants = new PermissionGrants()
    for (const pid of ids.sort((a, b) => a - b)) {
      grants.permissions.set(pid, before.get(pid) ?? Object.assign(new PermissionGrant(), { uid: id, pid, granted_by: caller.id, created: at }))
    }

    company.users.set(id, saved)
    recordsOf(company, 'allUsers').set(String(id), staffUserSfs(saved))
    recordsOf(company, 'allUsersPermissions').set(String(id), grants.encode())

    // A user who may no longer sign in is signed out everywhere.
    const ended = saved.isLogin ? [] : sessions.endUserSessions(id)

    pushToSessions(company, sessions, (viewer) => {
      const seen = userCollections(company, viewer)
      const list = seen.get('allUsers')
      const mine = list?.kind === 'records' ? list.records.get(String(id)) : undefined
      const updates = [
        upsertUpdate(0, 'allUsers', { kind: 'records', records: new Map(mine ? [[String(id), mine]] : []) }),
        upsertUpdate(0, 'allUsersPermissions', { kind: 'records', records: new Map([[String(id), grants.encode()]]) }),
      ]
      if (viewer.id === id) {
        updates.push(upsertUpdate(0, 'adminUser', seen.get('adminUser')!), upsertUpdate(0, 'adminPermissions', seen.get('adminPermissions')!))
      }
      return updates
    })
    for (const conn of ended) conn.close()

    const reply = new SFSObject()
    reply.putLong('id', id)
    return reply
  }
}

function grantsOf(company: DemoCompany, uid: number): Map<number, PermissionGrant> {
  const all = company.collectionsOf(0).get('allUsersPermissions')
  const record = all?.kind === 'records' ? all.records.get(String(uid)) : undefined
  return record ? new PermissionGrants().decode(record).permissions : new Map()
}
