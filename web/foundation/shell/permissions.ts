// Named permissions: a permission is a right within one business, held when
// a grant for it exists. The system business mirrors both collections; until
// they arrive every check is false.
import { useTlrState } from '../state/tlrState'
import type { Permission, PermissionGrants } from '../records/foundation'

/** The system business's two collections the check reads. */
export interface PermissionSource {
  allPermissions: Map<number, Permission>
  adminPermissions: PermissionGrants
}

/**
 * True when the first permission of that name and business (in the
 * collection's order) has a grant. The user's level plays no part.
 */
export function hasPermissionIn(source: PermissionSource | undefined, name: string, businessId: number): boolean {
  if (!source) return false
  let found: Permission | undefined
  for (const p of source.allPermissions.values()) {
    if (p.name === name && p.business === businessId) {
      found = p
      break
    }
  }
  if (!found) return false
  for (const grant of source.adminPermissions.permissions.values()) if (grant.pid === found.id) return true
  return false
}

type TlrState = ReturnType<typeof useTlrState>

function systemSource(store: TlrState): PermissionSource | undefined {
  return store.business.getBusiness(0) as unknown as PermissionSource | undefined
}

/** The signed-in user holds the permission for the business. */
export function checkPermission(name: string, businessId: number, store: TlrState = useTlrState()): boolean {
  return hasPermissionIn(systemSource(store), name, businessId)
}

export function usePermissions(store: TlrState = useTlrState()) {
  return {
    hasPermission: (name: string, businessId: number) => checkPermission(name, businessId, store),
  }
}

/** Super users (1) and managers (2). */
export function isAdminUser(level: number): boolean {
  return level === 1 || level === 2
}
