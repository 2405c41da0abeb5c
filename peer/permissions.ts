// Named permissions of the demo company as the stand-in enforces them: a
// permission is a right within one business, held when the user has a grant
// for it. Both lists live in the system business (`allPermissions`,
// `allUsersPermissions`), the same records the client reads to hide what a
// user may not open; the stand-in refuses the same things.
import type { SFSObject } from '../web/foundation/sfs/index'
import { Permission, PermissionGrant, PermissionGrants } from '../web/foundation/records/foundation'
import type { DemoCompany } from './company'

export const NOT_PERMITTED = 'You do not have permission to do this.'

/** The right to open a business at all: every page of the business needs it. */
export const VIEW_MODULE = 'general.view_module'

/** The user holds the named permission for the business. */
export function holdsPermission(company: DemoCompany, uid: number, businessId: number, name: string): boolean {
  const system = company.collectionsOf(0)
  const all = system.get('allPermissions')
  const grants = system.get('allUsersPermissions')
  if (all?.kind !== 'records' || grants?.kind !== 'records') return false
  let pid = 0
  for (const r of all.records.values()) {
    const p = new Permission().decode(r)
    if (p.name === name && p.business === businessId) {
      pid = p.id
      break
    }
  }
  const held = grants.records.get(String(uid))
  return pid !== 0 && held !== undefined && new PermissionGrants().decode(held).permissions.has(pid)
}

/**
 * Adds permissions of a business that it does not have yet (each under the
 * next free id) and grants them to the given users; a permission already
 * there keeps its id. `created` dates the new records and grants.
 */
export function addPermissions(company: DemoCompany, businessId: number, added: { name: string; description: string }[], holders: number[], created: string): void {
  const system = company.collectionsOf(0)
  const all = system.get('allPermissions')
  const grants = system.get('allUsersPermissions')
  if (all?.kind !== 'records' || grants?.kind !== 'records') return
  const existing = [...all.records.values()].map((r) => new Permission().decode(r))
  let nextId = Math.max(0, ...existing.map((p) => p.id)) + 1
  const ids: number[] = []
  for (const { name, description } of added) {
    const found = existing.find((p) => p.business === businessId && p.name === name)
    if (found) {
      ids.push(found.id)
      continue
    }
    const id = nextId++
    all.records.set(String(id), Object.assign(new Permission(), { id, idx: id, business: businessId, name, description, created }).encode())
    ids.push(id)
  }
  for (const uid of holders) {
    const record = grants.records.get(String(uid))
    if (!record) continue
    const held = new PermissionGrants().decode(record)
    for (const pid of ids) {
      if (!held.permissions.has(pid)) held.permissions.set(pid, Object.assign(new PermissionGrant(), { uid, pid, granted_by: 1, created }))
    }
    grants.records.set(String(uid), held.encode() as SFSObject)
  }
}
