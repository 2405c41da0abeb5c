// The business registry (the client store's `business` slice): one business
// store per business, the special businesses that serve the others, the
// signed-in staff user, and the routing of pushes to the stores.
import { reactive } from 'vue'
import type { SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { StaffUser } from '../records/foundation'
import type { BusinessStore } from './store'
import type { BusinessStoreContext } from './types'
import { applySyncPush } from './sync'
import { extendSystemStore, loadModuleStores, loadSystemStore, moduleStoreFor, moduleStoreReady, systemStoreFor, systemStoreReady } from './moduleStores'

export interface BusinessRegistry {
  paymentBusinessId: number
  expensesBusinessId: number
  payrollBusinessId: number
  /** The signed-in staff user. */
  adminUser: StaffUser
  /** User id to user name, for showing who did what. */
  usersMap: Map<number, string>
  /** Business id to business store; business 0 (the system business) from the start. */
  businesses: Record<number, BusinessStore>
  /** The store of a business id, if there is one. */
  getBusiness(id: number): BusinessStore | undefined
  /** Every store with its business id, lowest id first. */
  stores(): [number, BusinessStore][]
  /** A new store for a module type, bound to this client's connection (not yet registered). */
  moduleStoreFor(type: number): BusinessStore
  /** Registers a store under its id, replacing any store of that id. */
  register(id: number, store: BusinessStore): void
  /**
   * Runs `ready` once the stores of these module types can be made: at once
   * when they can, else when their areas' code has arrived. Pushes that come
   * meanwhile wait and are handed on, in order, right after `ready` (which
   * registers the new stores) or `failed` (the code could not be fetched).
   */
  withModuleStores(types: number[], ready: () => void, failed: (error: unknown) => void): void
  /** Like `withModuleStores`, for the members business 0 gets from its area: added to its store before `ready`. */
  withSystemStore(ready: () => void, failed: (error: unknown) => void): void
  /** Where the system business hands a pushed `MESSAGE_VERSION` (the handshake's version comparison). */
  onVersionPush: ((message: SFSObject) => void) | null
  /** Every push that is not the portal's or an announcement, from the connection. */
  processMessage(code: number, businessId: number, message: SFSObject): void
}

export function createBusinessRegistry(context: BusinessStoreContext): BusinessRegistry {
  // Pushes held while area stores are being fetched; null when none are.
  let held: [number, number, SFSObject][] | null = null
  let fetching = 0
  function release(): void {
    if (--fetching > 0 || !held) return
    const pushes = held
    held = null
    for (const [code, businessId, message] of pushes) {
      // One push that fails must not cost the ones after it.
      try {
        registry.processMessage(code, businessId, message)
      } catch (e) {
        console.error('a held push failed', e)
      }
    }
  }
  /** Holds pushes until `fetch` settles, then runs `ready` or `failed` and hands them on. */
  function whileFetching(fetch: Promise<unknown>, ready: () => void, failed: (error: unknown) => void): void {
    fetching++
    held ??= []
    fetch.then(
      () => {
        try {
          ready()
        } finally {
          release()
        }
      },
      (error: unknown) => {
        try {
          failed(error)
        } finally {
          release()
        }
      },
    )
  }
  const ctx: BusinessStoreContext = {
    ...context,
    processVersionPush: (message) => {
      context.processVersionPush?.(message)
      registry.onVersionPush?.(message)
    },
  }
  const registry: BusinessRegistry = reactive({
    onVersionPush: null,
    paymentBusinessId: 0,
    expensesBusinessId: 0,
    payrollBusinessId: 0,
    adminUser: new StaffUser(),
    usersMap: new Map<number, string>(),
    businesses: { 0: systemStoreFor(ctx) } as Record<number, BusinessStore>,

    getBusiness(id: number): BusinessStore | undefined {
      return Object.hasOwn(registry.businesses, id) ? registry.businesses[id] : undefined
    },

    stores(): [number, BusinessStore][] {
      // Integer keys of a plain object iterate in ascending order.
      return Object.keys(registry.businesses).map((k) => [Number(k), registry.businesses[Number(k)]])
    },

    moduleStoreFor(type: number): BusinessStore {
      return moduleStoreFor(type, ctx)
    },

    register(id: number, store: BusinessStore): void {
      registry.businesses[id] = store
    },

    withModuleStores(types: number[], ready: () => void, failed: (error: unknown) => void): void {
      if (types.every(moduleStoreReady)) ready()
      else whileFetching(loadModuleStores(types), ready, failed)
    },

    withSystemStore(ready: () => void, failed: (error: unknown) => void): void {
      const extendAndGo = () => {
        extendSystemStore(registry.businesses[0], ctx)
        ready()
      }
      if (systemStoreReady()) extendAndGo()
      else whileFetching(loadSystemStore(), extendAndGo, failed)
    },

    processMessage(code: number, businessId: number, message: SFSObject): void {
      if (held) {
        held.push([code, businessId, message])
        return
      }
      const target = registry.getBusiness(businessId)
      if (!target) return
      if (code === MessageCode.MESSAGE_STORE_SYNC) {
        applySyncPush(message, (id) => registry.getBusiness(id), ctx.now())
        return
      }
      target.processMessage(code, message)
    },
  }) as BusinessRegistry
  return registry
}
