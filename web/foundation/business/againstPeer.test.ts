// The business stores over a real connection to the stand-in: a change asked
// for with CRUD_REQUEST, and records asked for with a range request, are in
// the store by the time the reply's continuation runs.
import { afterEach, describe, expect, it } from 'vitest'
import { SFSObject, objectToSfs } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { PaymentCategory } from '../records/index'
import { startPeer, type Peer } from '../../../peer/server'
import { closeStandInClients, standInClient } from '../../testing/standInClient'
import { defineBusinessStore, recordCollection } from './store'
import { DataRequest, sendStoreDataRequest } from './dataRequest'
import { StoreOp } from './types'
import { until } from '../../testing/until'

let peer: Peer | null = null

afterEach(async () => {
  closeStandInClients()
  await peer?.close()
  peer = null
})


/** A client with the registry wired to its connection, signed in as a staff user, holding the point-of-sale business 2. */
async function client(p: Peer, uid: number) {
  const { clock, ctx, registry, signIn } = standInClient(p)
  const pos = defineBusinessStore(ctx, {
    collections: { categories: recordCollection(() => new PaymentCategory()), tickets: recordCollection(() => new PaymentCategory()) },
  })
  pos.model.id = 2
  registry.register(2, pos)
  await signIn(uid)
  return { store: registry.getBusiness(2) as typeof pos, clock }
}

describe('business stores against the stand-in', () => {
  it('sees a saved record in its collection when the save succeeds, and on every other session', async () => {
    peer = await startPeer()
    // The demo shop's own records are set aside: the first category saved is number 1.
    peer.company.collections.delete(2)
    const a = await client(peer, 1)
    const b = await client(peer, 2)
    const item = Object.assign(new PaymentCategory(), { name: 'Vinywaji' })
    const seenOnSuccess: (string | undefined)[] = []
    // An upsert without an item is refused, and the mirror stays as it was.
    const errors: (string | null)[] = []
    a.store.CRUD_REQUEST(StoreOp.STORE_UPSERT, 'categories', undefined, (e) => errors.push(e))
    a.store.CRUD_REQUEST(StoreOp.STORE_UPSERT, 'categories', () => seenOnSuccess.push(a.store.categories.get(1)?.name), undefined, item)
    await until(() => seenOnSuccess.length === 1, 'saved')
    expect(seenOnSuccess).toEqual(['Vinywaji'])
    expect(errors).toEqual(['Nothing to save.'])
    expect(a.store.lastUpdateTimestamp).toBe(a.clock.time)
    await until(() => b.store.categories.get(1)?.name === 'Vinywaji', 'the other session')

    let removed = false
    a.store.CRUD_REQUEST(StoreOp.STORE_REMOVE, 'categories', () => (removed = !a.store.categories.has(1)), undefined, null, 1)
    await until(() => removed, 'removed')
    await until(() => !b.store.categories.has(1), 'removed on the other session')
  })

  it('has the requested range in its collection when the range request completes', async () => {
    peer = await startPeer()
    peer.company.collectionsOf(2).set('tickets', {
      kind: 'records',
      records: new Map(
        [
          [7, '2026-02-28 23:30:00'],
          [8, '2026-03-01 01:30:00'],
          [9, '2026-03-02 00:00:00'],
        ].map(([id, created]) => [String(id), objectToSfs({ id, name: `T${id}`, created })]),
      ),
    })
    const { store } = await client(peer, 1)
    const req = Object.assign(new DataRequest(), { keys: ['tickets'], startDate: '2026-03-01 00:00:00', endDate: '2026-03-01 23:59:59' })
    let held: number[] | null = null
    sendStoreDataRequest(store, req, () => (held = [...store.tickets.keys()]))
    await until(() => held, 'range')
    expect(held).toEqual([8])
  })
})
