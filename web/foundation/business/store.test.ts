// Requests of the business store (envelope "b", the generic record request,
// range requests) and the store each module type gets.
import { describe, expect, it } from 'vitest'
import { SFSObject } from '../sfs/index'
import { MessageCode } from '../messageCodes'
import { SmsTemplate } from '../records/index'
import { DataRequest, sendStoreDataRequest } from './dataRequest'
import { moduleStoreFor, createSystemBusiness } from './moduleStores'
import { defineBusinessStore, dictCollection, recordCollection, recordCollectionByText } from './store'
import { ModuleType, StoreOp, type OnFailed, type OnSuccess } from './types'
import { recordRequests } from '../../testing/recordRequests'

function fakeConnection() {
  const sent: { code: number; json: unknown; onSuccess?: OnSuccess; onFailed?: OnFailed }[] = []
  const ctx = {
    now: () => 0,
    sendMessageRequest: recordRequests(sent),
  }
  return { ctx, sent }
}

function storeWithCollections(ctx: ReturnType<typeof fakeConnection>['ctx'], id = 7) {
  const store = defineBusinessStore(ctx, {
    collections: {
      smsTemplates: recordCollection(() => new SmsTemplate()),
      codes: recordCollectionByText(() => new SmsTemplate()),
      settings: dictCollection(() => new SmsTemplate()),
    },
  })
  store.model.id = id
  return store
}

describe('business store requests', () => {
  it('stamps every request with the store\'s business id, replacing any "b" already set', () => {
    const { ctx, sent } = fakeConnection()
    const store = storeWithCollections(ctx, 7)
    const msg = new SFSObject()
    msg.putInt('b', 99)
    msg.putUtfString('x', 'y')
    expect(store.GLOBAL_REQUEST(MessageCode.MESSAGE_INIT_ADMIN, msg)).toBe(1)
    // Taken off the store, the operation still knows its store.
    const { GLOBAL_REQUEST } = store
    GLOBAL_REQUEST(MessageCode.MESSAGE_INIT_ADMIN, new SFSObject())
    expect(sent.map((s) => [s.code, s.json])).toEqual([
      [12, { b: 7, x: 'y' }],
      [12, { b: 7 }],
    ])
  })

  it.each([
    { name: 'upsert carries the encoded item', args: [StoreOp.STORE_UPSERT, 'smsTemplates', true, 5, 'x'], fields: { item: { id: 3, name: 'Rent', message: 'Lipa' } } },
    { name: 'upsert without an item carries none', args: [StoreOp.STORE_UPSERT, 'smsTemplates', false], fields: {} },
    { name: 'remove from a numeric collection carries idLong', args: [StoreOp.STORE_REMOVE, 'smsTemplates', true, 17, 'x'], fields: { idLong: 17 } },
    { name: 'remove from a numeric collection with only a text id carries neither id', args: [StoreOp.STORE_REMOVE, 'smsTemplates', false, null, '17'], fields: {} },
    { name: 'remove from a text collection carries idString', args: [StoreOp.STORE_REMOVE, 'codes', false, 4, 'KES'], fields: { idString: 'KES' } },
    { name: 'remove from a text collection with only a numeric id carries neither id', args: [StoreOp.STORE_REMOVE, 'codes', false, 4], fields: {} },
    { name: 'remove with id 0 still sends it', args: [StoreOp.STORE_REMOVE, 'smsTemplates', false, 0], fields: { idLong: 0 } },
    { name: 'remove from an undeclared collection carries neither id', args: [StoreOp.STORE_REMOVE, 'nosuch', false, 3, '3'], fields: {} },
  ] as const)('CRUD_REQUEST: $name', ({ args, fields }) => {
    const { ctx, sent } = fakeConnection()
    const store = storeWithCollections(ctx)
    const [command, key, withItem, idLong, idString] = args as readonly [number, string, boolean, number?, string?]
    const item = Object.assign(new SmsTemplate(), { id: 3, name: 'Rent', message: 'Lipa' })
    store.CRUD_REQUEST(command, key, undefined, undefined, withItem ? item : null, idLong, idString)
    expect(sent).toHaveLength(1)
    expect(sent[0].code).toBe(MessageCode.MESSAGE_STORE_CRUD_REQUEST)
    expect(sent[0].json).toEqual({ command, key, ...fields, b: 7 })
  })

  it('CRUD_REQUEST hands the error text to the failure continuation and leaves the mirror alone', () => {
    const { ctx, sent } = fakeConnection()
    const store = storeWithCollections(ctx)
    const errors: (string | null)[] = []
    store.CRUD_REQUEST(StoreOp.STORE_UPSERT, 'smsTemplates', undefined, (e) => errors.push(e), new SmsTemplate())
    sent[0].onFailed!('Name is required')
    expect(errors).toEqual(['Name is required'])
    expect(store.smsTemplates.size).toBe(0)
  })

  it('sends a range request with the DataRequest fields in order', () => {
    const { ctx, sent } = fakeConnection()
    const store = storeWithCollections(ctx, 3)
    const req = Object.assign(new DataRequest(), {
      keys: ['transactions'],
      filters: [12],
      existingKeys: [4, 5],
      startDate: '2026-01-01 00:00:00',
      endDate: '2026-01-31 23:59:59',
    })
    sendStoreDataRequest(store, req)
    expect(sent[0].code).toBe(MessageCode.MESSAGE_STORE_DATA_REQUEST)
    expect(JSON.stringify(sent[0].json)).toBe(
      '{"request":{"dataReady":false,"dataError":"","keys":["transactions"],"searchFields":[],"filters":[12],"existingKeys":[4,5],' +
        '"lastId":0,"pageSize":0,"startDate":"2026-01-01 00:00:00","endDate":"2026-01-31 23:59:59"},"b":3}',
    )
    // The record reads back what it wrote.
    const back = new DataRequest().decode(req.encode())
    expect(back).toEqual(req)
  })

  it.each([
    { outcome: 'success', calls: ['complete'] },
    { outcome: 'failure', calls: ['failed:Out of range', 'complete'] },
  ])('range request $outcome calls $calls', ({ outcome, calls }) => {
    const { ctx, sent } = fakeConnection()
    const store = storeWithCollections(ctx)
    const got: string[] = []
    sendStoreDataRequest(store, new DataRequest(), () => got.push('complete'), (e) => got.push(`failed:${e}`))
    if (outcome === 'success') sent[0].onSuccess!(new SFSObject())
    else sent[0].onFailed!('Out of range')
    expect(got).toEqual(calls)
    // Both continuations are optional.
    sendStoreDataRequest(store, new DataRequest())
    expect(() => sent[1].onFailed!('x')).not.toThrow()
  })
})

describe('stores by module type', () => {
  const sidebar = (type: number) => {
    const { ctx } = fakeConnection()
    const s = moduleStoreFor(type, ctx)
    s.makeAdminRoutes()
    return { store: s, ids: s.adminRoutes.map((r) => `${r.id}:${r.label}:${r.active}`) }
  }

  it.each(Object.entries(ModuleType).filter(([name]) => name !== 'SUITE_USER_MPESA'))('%s gets a plain store until its area registers one', (_name, type) => {
    const { store, ids } = sidebar(type)
    expect(Object.keys(store.storeMap)).toEqual([])
    expect(ids).toEqual([])
    expect([store.dataReady, store.dataRequestBusy, store.lastUpdateTimestamp, store.clientLandingRoute]).toEqual([false, false, 0, ''])
  })

  it('a module type this client does not know still gets a store; every call builds an independent one', () => {
    const { ctx } = fakeConnection()
    const a = moduleStoreFor(99, ctx)
    const b = moduleStoreFor(99, ctx)
    expect(a).not.toBe(b)
    a.model.id = 5
    a.adminRoutes.push({ id: 'x', icon: '', label: 'X', active: true })
    expect([b.model.id, b.adminRoutes.length]).toEqual([0, 0])
  })

  it('the system business mirrors users and permissions', () => {
    const { ctx } = fakeConnection()
    const s = createSystemBusiness(ctx)
    expect(Object.keys(s.storeMap)).toEqual(['adminUser', 'allUsers', 'allPermissions', 'adminPermissions', 'allUsersPermissions'])
    expect(s.adminPermissions.permissions.size).toBe(0)
  })
})
