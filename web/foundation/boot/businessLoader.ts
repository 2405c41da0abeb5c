// Loading the businesses after sign-in: one at a time, lowest id first, each
// through its own store's `MESSAGE_INIT_ADMIN`. The system business's reply
// lists the others, which get stores by module type; when the last one is
// ready the page is complete and the last route comes back. The listed
// businesses' stores are made only once their areas' code has arrived.
import { SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { BusinessDescriptor, StaffUser } from '../records/foundation'
import { PageLoadState } from './pageLoadState'
import type { AuthSlice } from './authState'

/** What loading needs of a business store. */
export interface LoadableStore {
  model: BusinessDescriptor
  dataReady: boolean
  dataRequestBusy: boolean
  paybillProviders: number[]
  GLOBAL_REQUEST(code: number, message: SFSObject, onSuccess?: (reply: SFSObject) => void, onFailed?: (error: string | null) => void): number
  makeAdminRoutes(): void
}

/** What loading needs of the business registry. */
export interface LoaderRegistry {
  paymentBusinessId: number
  expensesBusinessId: number
  payrollBusinessId: number
  adminUser: StaffUser
  usersMap: Map<number, string>
  /** Every store with its business id. */
  stores(): Iterable<[number, LoadableStore]>
  /** Registers a store under an id, replacing any store of that id. */
  register(id: number, store: LoadableStore): void
  /** A new store for a module type (a plain store for types without their own). */
  moduleStoreFor(type: number): LoadableStore
  /** Runs `ready` once stores of these module types can be made; pushes meanwhile wait for it. */
  withModuleStores(types: number[], ready: () => void, failed: (error: unknown) => void): void
  /** Runs `ready` once the system business has its area's members; pushes meanwhile wait for it. */
  withSystemStore(ready: () => void, failed: (error: unknown) => void): void
}

/**
 * The payment provider ids of a descriptor: split at commas, each entry
 * trimmed and read by its leading decimal digits; entries that do not begin
 * with a digit are dropped.
 */
export function parsePaybillProviders(text: string): number[] {
  const ids: number[] = []
  if (text === '') return ids
  for (const part of text.split(',')) {
    const m = /^\d+/.exec(part.trim())
    if (m) ids.push(parseInt(m[0], 10))
  }
  return ids
}

export const LOAD_FAILED_TITLE = 'Loading Failed'
export const LOAD_FAILED_MESSAGE = 'Part of the app could not be downloaded. Check the connection and reload the page.'

export interface BusinessLoader {
  checkBusinessReady(): void
}

export function createBusinessLoader(
  registry: LoaderRegistry,
  auth: Pick<AuthSlice, 'pageLoadState' | 'loadingBusinessName'>,
  restoreCurrentRoute: () => void,
  reportLoadFailure: (title: string, message: string) => void = () => {},
): BusinessLoader {
  function next(): [number, LoadableStore] | undefined {
    let best: [number, LoadableStore] | undefined
    for (const e of registry.stores()) {
      if (e[1].dataReady || e[1].dataRequestBusy) continue
      if (!best || e[0] < best[0]) best = e
    }
    return best
  }

  /** The businesses the system business's reply lists, decoded. */
  function listedBusinesses(reply: SFSObject): BusinessDescriptor[] {
    const found: BusinessDescriptor[] = []
    const list = reply.getSFSArray('businesses')
    for (let i = 0; list && i < list.size(); i++) {
      const o = list.getSFSObject(i)
      if (o) found.push(new BusinessDescriptor().decode(o))
    }
    return found
  }

  function applySystemReply(system: LoadableStore, reply: SFSObject, listed: BusinessDescriptor[]): void {
    registry.paymentBusinessId = reply.getLong('paymentBusinessId') ?? 0
    registry.expensesBusinessId = reply.getLong('expensesBusinessId') ?? 0
    registry.payrollBusinessId = reply.getLong('payrollBusinessId') ?? 0
    for (const d of listed) {
      if (d.id === 0) {
        system.model = d
        continue
      }
      const store = registry.moduleStoreFor(d.type)
      store.model = d
      store.paybillProviders = parsePaybillProviders(d.paybillProviders)
      registry.register(d.id, store)
    }
    const users = reply.getSFSObject('users')
    registry.usersMap.clear()
    for (const key of users?.getKeysArray() ?? []) {
      const id = parseInt(key, 10)
      if (Number.isFinite(id)) registry.usersMap.set(id, users!.getUtfString(key) ?? '')
    }
    const user = reply.getSFSObject('user')
    registry.adminUser = user ? new StaffUser().decode(user) : new StaffUser()
  }

  function checkBusinessReady(): void {
    if (auth.pageLoadState !== PageLoadState.BUSINESS_INIT && auth.pageLoadState !== PageLoadState.SYNCHRONIZING) return
    const found = next()
    if (!found) {
      auth.pageLoadState = PageLoadState.COMPLETE
      restoreCurrentRoute()
      return
    }
    const [id, store] = found
    store.dataRequestBusy = true
    auth.loadingBusinessName = store.model.name
    auth.pageLoadState = PageLoadState.BUSINESS_INIT
    const loaded = () => {
      store.dataReady = true
      store.dataRequestBusy = false
      store.makeAdminRoutes()
      checkBusinessReady()
    }
    const init = () => store.GLOBAL_REQUEST(
      MessageCode.MESSAGE_INIT_ADMIN,
      new SFSObject(),
      (reply) => {
        if (id !== 0) return loaded()
        // The listed businesses' stores come with their areas' code, fetched
        // now if this page has not yet: none is made before its code is in.
        const listed = listedBusinesses(reply)
        registry.withModuleStores(
          listed.filter((d) => d.id !== 0).map((d) => d.type),
          () => {
            applySystemReply(store, reply, listed)
            loaded()
          },
          codeMissing('business stores'),
        )
      },
      // A failed initialisation leaves this business busy: nothing further
      // loads and the loader keeps its name until the page is reloaded.
      () => {},
    )
    // Business 0 gets its area's members before its pushes can come.
    if (id === 0) registry.withSystemStore(init, codeMissing('the system business'))
    else init()
  }

  /** Like a failed initialisation, nothing further loads; the user is told why the loader stays. */
  const codeMissing = (what: string) => (error: unknown) => {
    console.error(`${what} could not be loaded`, error)
    reportLoadFailure(LOAD_FAILED_TITLE, LOAD_FAILED_MESSAGE)
  }

  return { checkBusinessReady }
}
