// What the stand-in sends: records in the client's own wire form (built with
// the client's record classes, so field order and types cannot drift) and the
// `MESSAGE_STORE_SYNC` updates that carry them. Secrets (passwords, PINs and
// PIN-like account fields) are never part of what is sent.
import { SFSArray, SFSObject } from '../web/foundation/sfs/index'
import { StoreOp } from '../web/foundation/business/types'
import { BusinessDescriptor, StaffLevel, StaffUser } from '../web/foundation/records/foundation'
import type { Collection, DemoBusiness, DemoCompany, DemoUser } from './company'

export function businessDescriptorSfs(b: DemoBusiness): SFSObject {
  return Object.assign(new BusinessDescriptor(), b).encode()
}

/**
 * A staff user on the wire. The PIN and password stay with the service: the
 * record goes out with them at their empty defaults.
 */
export function staffUserSfs(u: DemoUser): SFSObject {
  const user = new StaffUser()
  user.id = u.id
  user.level = u.level
  user.isLogin = u.isLogin
  user.username = u.username
  user.phone = u.phone
  user.created = u.created
  return user.encode()
}

const isAdministrator = (u: DemoUser): boolean => u.level === StaffLevel.SUPER_USER || u.level === StaffLevel.MANAGER

/**
 * The part of the system business's collections that depends on who asks:
 * the staff list as that user may see it (other staff members' phone
 * numbers only for administrators, levels 1 and 2), the user itself and the
 * user's grants.
 */
export function userCollections(c: DemoCompany, user: DemoUser): Map<string, Collection> {
  const own = new Map<string, Collection>()
  const staff = c.collectionsOf(0).get('allUsers')
  if (staff?.kind === 'records') {
    const seen = new Map<string, SFSObject>()
    for (const [key, record] of staff.records) {
      const u = new StaffUser().decode(record)
      if (u.id !== user.id && !isAdministrator(user)) u.phone = ''
      u.pin = 0
      u.password = ''
      seen.set(key, u.encode())
    }
    own.set('allUsers', { kind: 'records', records: seen })
  }
  own.set('adminUser', { kind: 'dict', record: staffUserSfs(user) })
  const all = c.collectionsOf(0).get('allUsersPermissions')
  const mine = all?.kind === 'records' ? all.records.get(String(user.id)) : undefined
  own.set('adminPermissions', { kind: 'dict', record: mine ?? new SFSObject() })
  return own
}

/** The records of an owned collection that belong to `uid`. */
export function ownedBy(col: Collection, ownerField: string, uid: number): Collection {
  if (col.kind !== 'records') return col
  return { kind: 'records', records: new Map([...col.records].filter(([, r]) => r.getLong(ownerField) === uid)) }
}

/** A business's collections as this user may receive them (the system business's partly per user, owned records only to their owner). */
export function collectionsSeenBy(c: DemoCompany, businessId: number, user: DemoUser): Map<string, Collection> {
  const held = c.collectionsOf(businessId)
  if (businessId === 0) return new Map([...held, ...userCollections(c, user)])
  const owned = c.ownedCollections.get(businessId)
  if (!owned) return held
  return new Map([...held].map(([name, col]) => [name, owned.has(name) ? ownedBy(col, owned.get(name)!, user.id) : col]))
}

/** One `MESSAGE_STORE_SYNC` update that upserts a whole collection (or the records given). */
export function upsertUpdate(businessId: number, name: string, col: Collection): SFSObject {
  const u = new SFSObject()
  u.putLong('b', businessId)
  u.putUtfString('k', name)
  u.putInt('o', StoreOp.STORE_UPSERT)
  if (col.kind === 'dict') {
    u.putSFSObject('p', col.record)
  } else {
    const p = new SFSObject()
    for (const [k, v] of col.records) p.putSFSObject(k, v)
    u.putSFSObject('p', p)
  }
  return u
}

/** One update that removes records by key (no keys: the whole one-record collection). */
export function removeUpdate(businessId: number, name: string, keys: string[]): SFSObject {
  const u = new SFSObject()
  u.putLong('b', businessId)
  u.putUtfString('k', name)
  u.putInt('o', StoreOp.STORE_REMOVE)
  const p = new SFSObject()
  for (const k of keys) p.putSFSObject(k, new SFSObject())
  u.putSFSObject('p', p)
  return u
}

export function syncPush(code: number, businessId: number, updates: SFSObject[]): SFSObject {
  const m = new SFSObject()
  m.putInt('c', code)
  m.putInt('b', businessId)
  const arr = new SFSArray()
  for (const u of updates) arr.addSFSObject(u)
  m.putSFSArray('updates', arr)
  return m
}
