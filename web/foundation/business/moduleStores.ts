// The store each module type gets. Areas register their stores from the
// app's entry (the foundation never imports an area), each fetched when a
// business of its type is first listed; a type without one gets a plain copy
// of the base, so a business of any type (even one this client does not
// know) has a store.
import { toRaw } from 'vue'
import type { SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { Permission, PermissionGrants, StaffUser } from '../records/foundation'
import { KeyKind, type BusinessStoreContext } from './types'
import { defineBusinessStore, dictCollection, recordCollection, type BusinessStore } from './store'
import { Lazy } from '../lazy'

export type BusinessStoreFactory = (ctx: BusinessStoreContext) => BusinessStore

/** A store with the base members only: no collections, an empty sidebar. */
export function createPlainBusiness(ctx: BusinessStoreContext): BusinessStore {
  return defineBusinessStore(ctx)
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
    extend: () => ({
      processMessage(code: number, message: SFSObject) {
        if (code === MessageCode.MESSAGE_VERSION) ctx.processVersionPush?.(message)
      },
    }),
  })
}

// Area stores registered as factories, by module type.
const moduleStoreFactories: Partial<Record<number, BusinessStoreFactory>> = {}

// Area stores registered to be fetched on first need, by module type, until
// they arrive.
const moduleStoreLoaders = new Map<number, Lazy<BusinessStoreFactory>>()

export type SystemStore = ReturnType<typeof createSystemBusiness>

/** Adds an area's members (its pages' state and actions, its pushes) to business 0's store in place. */
export type SystemStoreExtension = (store: SystemStore, ctx: BusinessStoreContext) => void

// The administration area gives business 0 its pages' state and actions on
// top of the foundation's system store. Business 0 exists from the start,
// with the foundation's members; the area's are added once its code has
// arrived, which the business loader waits for after sign-in.
let systemExtension: SystemStoreExtension | Lazy<SystemStoreExtension> | undefined
const extended = new WeakSet<object>()

/** Gives business 0 the administration area's members: the extension itself, or (from the app's entry) a `lazy` import of it. */
export function registerSystemStore(extension: SystemStoreExtension | Lazy<SystemStoreExtension>): void {
  systemExtension = extension
}

function loadedExtension(): SystemStoreExtension | undefined {
  return systemExtension instanceof Lazy ? systemExtension.get() : systemExtension
}

/** Whether business 0's members can be added now (nothing is left to fetch). */
export function systemStoreReady(): boolean {
  return !(systemExtension instanceof Lazy) || systemExtension.loaded
}

/** Fetches the members of business 0 if they have not arrived; rejects when they cannot be fetched (asking again tries again). */
export async function loadSystemStore(): Promise<void> {
  if (systemExtension instanceof Lazy) await systemExtension.load()
}

/** Adds the registered members to business 0's store, once, if they have arrived. */
export function extendSystemStore(store: BusinessStore, ctx: BusinessStoreContext): void {
  const extension = loadedExtension()
  if (!extension || extended.has(toRaw(store))) return
  extended.add(toRaw(store))
  extension(store as SystemStore, ctx)
}

/** A new store for business 0, with the area's members when they have arrived. */
export function systemStoreFor(ctx: BusinessStoreContext): BusinessStore {
  const store = createSystemBusiness(ctx)
  extendSystemStore(store, ctx)
  return store
}

/**
 * Gives a module type its area's store: the factory itself, or (from the
 * app's entry) a `lazy` import of it that `loadModuleStores` fetches when a
 * business of the type is listed. Registered before the first sign-in, so
 * every business of the type gets it.
 */
export function registerModuleStore(type: number, store: BusinessStoreFactory | Lazy<BusinessStoreFactory>): void {
  if (store instanceof Lazy) {
    delete moduleStoreFactories[type]
    moduleStoreLoaders.set(type, store)
  } else {
    moduleStoreFactories[type] = store
    moduleStoreLoaders.delete(type)
  }
}

/** Whether a business of this type can get its store now (nothing of its area is left to fetch). */
export function moduleStoreReady(type: number): boolean {
  return moduleStoreLoaders.get(type)?.loaded ?? true
}

/**
 * Fetches the area stores of these module types that have not arrived yet.
 * Rejects when one cannot be fetched; asking again tries it again.
 */
export async function loadModuleStores(types: Iterable<number>): Promise<void> {
  const waits: Promise<unknown>[] = []
  for (const type of new Set(types)) {
    const loader = moduleStoreLoaders.get(type)
    if (loader && !loader.loaded) waits.push(loader.load())
  }
  await Promise.all(waits)
}

/**
 * A new, independent store for a business of this module type. A type whose
 * area store has not been fetched is a fault of the caller, never a reason
 * to hand out a plain store that would drop the business's collections.
 */
export function moduleStoreFor(type: number, ctx: BusinessStoreContext): BusinessStore {
  const loader = moduleStoreLoaders.get(type)
  if (loader) {
    const factory = loader.get()
    if (!factory) throw new Error(`The store of module type ${type} has not been loaded`)
    return factory(ctx)
  }
  const factory = Object.hasOwn(moduleStoreFactories, type) ? moduleStoreFactories[type] : undefined
  return (factory ?? createPlainBusiness)(ctx)
}
