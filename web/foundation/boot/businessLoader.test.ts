// Loading the businesses when their areas' stores come as separate code:
// no listed business gets a store before its area's code has arrived, the
// pushes that come meanwhile reach the new stores, and code that cannot be
// fetched leaves the loader with a visible error instead of a plain store.
import { describe, expect, it, vi } from 'vitest'
import { reactive } from 'vue'
import { SFSArray, SFSObject, parseJsonToSfs } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { BusinessDescriptor, StaffUser } from '../records/foundation'
import { createBusinessRegistry } from '../business/registry'
import { defineBusinessStore, recordCollection, type BusinessStore } from '../business/store'
import { moduleStoreFor, registerModuleStore, loadModuleStores } from '../business/moduleStores'
import { StoreOp, type BusinessStoreContext } from '../business/types'
import { lazy } from '../lazy'
import { recordRequests, type RecordedRequest } from '../../testing/recordRequests'
import { until } from '../../testing/until'
import { createBusinessLoader, LOAD_FAILED_MESSAGE, LOAD_FAILED_TITLE } from './businessLoader'
import { PageLoadState } from './pageLoadState'

// Module types of this file's own areas, so that nothing else registers them.
const SHOP = 901
const FLATS = 902
const UNKNOWN = 977
const PUSH = 9001

function deferred<T>() {
  let resolve!: (v: T) => void
  let reject!: (e: unknown) => void
  const promise = new Promise<T>((res, rej) => ((resolve = res), (reject = rej)))
  return { promise, resolve, reject }
}

/** An area's store: one collection of users, and every other push it is handed. */
function areaFactory(area: string, made: string[]) {
  return (ctx: BusinessStoreContext) => {
    made.push(area)
    return defineBusinessStore(ctx, {
      collections: { people: recordCollection(() => new StaffUser()) },
      extend: () => ({ area, pushes: [] as number[], processMessage(code: number) { (this as { pushes: number[] }).pushes.push(code) } }),
    })
  }
}

/** An area registered as code still to fetch; the test settles each fetch. */
function lazyArea(type: number, area: string, made: string[]) {
  const fetches: ReturnType<typeof deferred<(ctx: BusinessStoreContext) => BusinessStore>>[] = []
  registerModuleStore(
    type,
    lazy(() => {
      const d = deferred<(ctx: BusinessStoreContext) => BusinessStore>()
      fetches.push(d)
      return d.promise
    }),
  )
  return { fetches, arrive: () => fetches.at(-1)!.resolve(areaFactory(area, made)), fail: () => fetches.at(-1)!.reject(new TypeError('Failed to fetch dynamically imported module')) }
}

function systemReply(...businesses: [id: number, type: number, name: string][]): SFSObject {
  const reply = new SFSObject()
  const list = new SFSArray()
  for (const [id, type, name] of businesses) list.addSFSObject(Object.assign(new BusinessDescriptor(), { id, type, name }).encode())
  reply.putSFSArray('businesses', list)
  return reply
}

const syncPush = (business: number, id: number, name: string) =>
  parseJsonToSfs(JSON.stringify({ b: business, updates: [{ b: business, k: 'people', o: StoreOp.STORE_UPSERT, p: { [id]: { id, username: name } } }] }))

function client() {
  const sent: RecordedRequest<{ b?: number }>[] = []
  const registry = createBusinessRegistry({ sendMessageRequest: recordRequests(sent), now: () => 0 })
  const auth = reactive({ pageLoadState: PageLoadState.SYNCHRONIZING as number, loadingBusinessName: '' })
  const reported: string[][] = []
  const loader = createBusinessLoader(registry, auth, () => {}, (title, message) => void reported.push([title, message]))
  const initAdmins = () => sent.filter((r) => r.code === MessageCode.MESSAGE_INIT_ADMIN).map((r) => r.json.b)
  return { sent, registry, auth, reported, loader, initAdmins }
}

const settle = async () => {
  for (let i = 0; i < 10; i++) await Promise.resolve()
}

describe('business stores fetched with their areas', () => {
  it('are made only once every listed area has arrived; pushes meanwhile wait and then reach the new stores in order', async () => {
    const made: string[] = []
    const shop = lazyArea(SHOP, 'shop', made)
    const flats = lazyArea(FLATS, 'flats', made)
    const c = client()
    c.loader.checkBusinessReady()
    c.sent[0].onSuccess!(systemReply([0, 0, 'System'], [2, SHOP, 'Duka'], [3, FLATS, 'Flats'], [5, SHOP, 'Duka Mbili'], [4, UNKNOWN, 'Other']))

    // One fetch per area, however many businesses it has; nothing made yet.
    expect([shop.fetches.length, flats.fetches.length]).toEqual([1, 1])
    expect(c.registry.stores().map(([id]) => id)).toEqual([0])
    expect(c.auth.pageLoadState).toBe(PageLoadState.BUSINESS_INIT)

    // Pushes meanwhile, and a request of the system business that goes out and is answered.
    c.registry.processMessage(MessageCode.MESSAGE_STORE_SYNC, 2, syncPush(2, 7, 'first'))
    c.registry.processMessage(PUSH, 3, new SFSObject())
    c.registry.processMessage(MessageCode.MESSAGE_STORE_SYNC, 2, syncPush(2, 7, 'second'))
    const answered: number[] = []
    c.registry.getBusiness(0)!.GLOBAL_REQUEST(MessageCode.MESSAGE_PING, new SFSObject(), () => void answered.push(1))
    c.sent.at(-1)!.onSuccess!(new SFSObject())
    expect(answered).toEqual([1])

    shop.arrive()
    await settle()
    expect(c.registry.stores().map(([id]) => id)).toEqual([0])
    expect(made).toEqual([])

    flats.arrive()
    await until(() => c.initAdmins().length === 2, 'the first listed business initialised')
    expect(made).toEqual(['shop', 'flats', 'shop'])
    const store = (id: number) => c.registry.getBusiness(id) as BusinessStore & { area?: string; pushes?: number[]; people?: Map<number, StaffUser> }
    expect([2, 3, 4, 5].map((id) => [store(id).model.name, store(id).area])).toEqual([
      ['Duka', 'shop'],
      ['Flats', 'flats'],
      ['Other', undefined],
      ['Duka Mbili', 'shop'],
    ])
    expect(store(2).people!.get(7)?.username).toBe('second')
    expect(store(3).pushes).toEqual([PUSH])
    expect(c.initAdmins()).toEqual([0, 2])

    // Afterwards pushes go straight through again.
    c.registry.processMessage(PUSH, 3, new SFSObject())
    expect(store(3).pushes).toEqual([PUSH, PUSH])
  })

  it('are made at once, as before, when their areas are already here', async () => {
    const made: string[] = []
    const shop = lazyArea(SHOP, 'shop', made)
    const fetching = loadModuleStores([SHOP])
    shop.arrive()
    await fetching
    const c = client()
    c.loader.checkBusinessReady()
    c.sent[0].onSuccess!(systemReply([2, SHOP, 'Duka']))
    expect(c.initAdmins()).toEqual([0, 2])
    expect(made).toEqual(['shop'])
    expect(shop.fetches).toHaveLength(1)
  })

  it('that cannot be fetched leave the loader on the system business with the error shown, and no plain store in their place', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {})
    const made: string[] = []
    const shop = lazyArea(SHOP, 'shop', made)
    const flats = lazyArea(FLATS, 'flats', made)
    const fetchingFlats = loadModuleStores([FLATS])
    flats.arrive()
    await fetchingFlats
    const c = client()
    c.loader.checkBusinessReady()
    c.sent[0].onSuccess!(systemReply([0, 0, 'System'], [2, SHOP, 'Duka'], [3, FLATS, 'Flats']))
    const versions: SFSObject[] = []
    c.registry.onVersionPush = (m) => void versions.push(m)
    c.registry.processMessage(MessageCode.MESSAGE_VERSION, 0, new SFSObject())
    expect(versions).toEqual([])

    shop.fail()
    await until(() => c.reported.length > 0, 'the failure reported')
    expect(c.reported).toEqual([[LOAD_FAILED_TITLE, LOAD_FAILED_MESSAGE]])
    expect(errors).toHaveBeenCalled()
    expect(c.registry.stores().map(([id]) => id)).toEqual([0])
    expect(made).toEqual([])
    expect(c.initAdmins()).toEqual([0])
    const system = c.registry.getBusiness(0)!
    expect([system.dataReady, system.dataRequestBusy, c.auth.pageLoadState]).toEqual([false, true, PageLoadState.BUSINESS_INIT])
    // The held push still reached the system business.
    expect(versions).toHaveLength(1)
    // Asked again (a later sign-in), the code is fetched again.
    const again = loadModuleStores([SHOP])
    expect(shop.fetches).toHaveLength(2)
    shop.arrive()
    await again
    expect((moduleStoreFor(SHOP, { now: () => 0, sendMessageRequest: () => 0 }) as unknown as { area: string }).area).toBe('shop')
    errors.mockRestore()
  })

  it('are never handed out as a plain store before their code arrived', () => {
    lazyArea(SHOP, 'shop', [])
    expect(() => moduleStoreFor(SHOP, { now: () => 0, sendMessageRequest: () => 0 })).toThrow(`The store of module type ${SHOP} has not been loaded`)
    expect(Object.keys(moduleStoreFor(UNKNOWN, { now: () => 0, sendMessageRequest: () => 0 }).storeMap)).toEqual([])
  })
})
