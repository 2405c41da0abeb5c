// The store each module type gets. Areas register their stores from the
// app's entry (the foundation never imports an area); a type without one
// gets a plain copy of the base, so a business of any type (even one this
// client does not know) has a store.
import type { SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { Permission, PermissionGrants, StaffUser } from '../records/foundation'
import { KeyKind, ModuleType, type BusinessStoreContext } from './types'
import { defineBusinessStore, dictCollection, recordCollection, type BusinessStore } from './store'

export type BusinessStoreFactory = (ctx: BusinessStoreContext) => BusinessStore

/** A store with the base members only: no collections, an empty sidebar. */
export function createPlainBusiness(ctx: BusinessStoreContext): BusinessStore {
  return defineBusinessStore(ctx)
}

/** The M-Pesa business: no collections of its own; its pages read the payments and payroll businesses. */
export function createMpesaBusiness(ctx: BusinessStoreContext) {
  return defineBusinessStore(ctx, {
    extend: (store) => ({
      makeAdminRoutes() {
        store.adminRoutes = [
          { id: 'agents', icon: '🏦', label: 'Agents', active: true },
          { id: 'clients', icon: '💼', label: 'Clients', active: true },
          { id: 'disburse', icon: '🗓️', label: 'Disburse', active: true },
        ]
      },
    }),
  })
}

/**
 * Business 0, built once at start: it carries every request that is not bound
 * to a business, mirrors the staff users and permissions, and hands pushed
 * version announcements to the handshake.
 */
export function createSystemBusiness(ctx: BusinessStoreContext) {
  return defineBusinessStore(ctx, {
    collections: {
      adminUser: dictCollection(() => new StaffUser()),
      allUsers: recordCollection(() => new StaffUser()),
      allPermissions: recordCollection(() => new Permission()),
      adminPermissions: dictCollection(() => new PermissionGrants(), undefined, KeyKind.KEY_NUMBER),
      allUsersPermissions: recordCollection(() => new PermissionGrants()),
    },
    extend: (store) => ({
      processMessage(code: number, message: SFSObject) {
        if (code === MessageCode.MESSAGE_VERSION) ctx.processVersionPush?.(message)
      },
      // The system pages join this list as they are built.
      makeAdminRoutes() {
        store.adminRoutes = [{ id: 'portal', icon: '🛡️', label: 'Portal Access', active: true }]
      },
    }),
  })
}

export const moduleStoreFactories: Partial<Record<number, BusinessStoreFactory>> = {
  [ModuleType.SUITE_USER_MPESA]: createMpesaBusiness,
}

// The administration area gives business 0 its pages' state and actions on
// top of the foundation's system store; without it the plain one serves.
let systemStoreFactory: BusinessStoreFactory = createSystemBusiness

/** Gives business 0 the administration area's store (built on `createSystemBusiness`); registered before the registry is made. */
export function registerSystemStore(factory: BusinessStoreFactory): void {
  systemStoreFactory = factory
}

/** A new store for business 0. */
export function systemStoreFor(ctx: BusinessStoreContext): BusinessStore {
  return systemStoreFactory(ctx)
}

/** Gives a module type its area's store; registered before the first sign-in, so every business of the type gets it. */
export function registerModuleStore(type: number, factory: BusinessStoreFactory): void {
  moduleStoreFactories[type] = factory
}

/** A new, independent store for a business of this module type. */
export function moduleStoreFor(type: number, ctx: BusinessStoreContext): BusinessStore {
  const factory = Object.hasOwn(moduleStoreFactories, type) ? moduleStoreFactories[type] : undefined
  return (factory ?? createPlainBusiness)(ctx)
}
