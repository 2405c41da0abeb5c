// Generic record changes and range requests of the stand-in: session and
// business checks, the push before the reply, and what a range selects.
import { describe, expect, it } from 'vitest'
import type { Peer } from './server'
import { BUSINESS_UNAVAILABLE, NOT_SIGNED_IN } from './handshake'
import { BAD_RANGE, MISSING_ID, NOT_EDITABLE, NOT_FOUND, NOTHING_TO_SAVE, UNSUPPORTED } from './storeRequests'
import { peerPerTest, until, type Json } from './testing/testPeer'
import { UNREADABLE_REQUEST } from './messageService'
import { UNKEEPABLE_RECORD } from './businessSync'
import { MessageCode } from '../web/foundation/messageCodes'
import { MAX_NESTING_DEPTH, objectToSfs } from '../web/foundation/sfs/index'
import { ModuleType } from '../web/foundation/business/types'

const stand = peerPerTest()

const CRUD = MessageCode.MESSAGE_STORE_CRUD_REQUEST
const RANGE = MessageCode.MESSAGE_STORE_DATA_REQUEST
const POS = 2 // Duka Kuu Supermarket in the demo company

/** A socket of the demo company, signed in as `uid` when given. */
const connect = (p: Peer, uid?: number) => (uid === undefined ? stand.connect(p.wsUrl('4500')) : stand.signedIn(p, uid))

const reply = (frames: Json[]) => frames[frames.length - 1]
const pushes = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined)

describe('generic record requests', () => {
  it('creates with the next id, updates, removes, each pushed to every session of the business before the reply', async () => {
    const peer = await stand.start()
    // The demo shop's own records are set aside: this test starts from an empty business.
    peer.company.collections.delete(POS)
    const admin = await connect(peer, 1)
    const other = await connect(peer, 2)
    const cashier = await connect(peer, 3) // bound to business 2
    const outsider = await connect(peer) // never signed in

    const create = await admin.request({ c: CRUD, b: POS, command: 2, key: 'categories', item: { id: 0, name: 'Vinywaji', created: '' } })
    expect(create.map((f) => (f.r === undefined ? 'push' : 'reply'))).toEqual(['push', 'reply'])
    expect(reply(create)).toMatchObject({ status: true, id: 1, b: POS })
    const [created] = pushes(create)
    expect(created).toMatchObject({ c: 16, b: POS, updates: [{ b: POS, k: 'categories', o: 2, p: { '1': { id: 1, name: 'Vinywaji' } } }] })
    expect(created.updates[0].p['1'].created).toMatch(/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/)

    const update = await admin.request({ c: CRUD, b: POS, command: 2, key: 'categories', item: { id: 1, name: 'Vinywaji baridi', created: 'kept' } })
    expect(pushes(update)[0].updates[0].p).toEqual({ '1': { id: 1, name: 'Vinywaji baridi', created: 'kept' } })
    const second = await admin.request({ c: CRUD, b: POS, command: 2, key: 'categories', item: { id: 0, name: 'Mikate' } })
    expect(reply(second).id).toBe(2)

    const remove = await admin.request({ c: CRUD, b: POS, command: 4, key: 'categories', idLong: 1 })
    expect(reply(remove).status).toBe(true)
    expect(pushes(remove)[0].updates).toEqual([{ b: POS, k: 'categories', o: 4, p: { '1': {} } }])
    expect([...(peer.company.collectionsOf(POS).get('categories') as { records: Map<string, unknown> }).records.keys()]).toEqual(['2'])

    // Every live session that may open the business saw the four changes; the
    // socket without a session saw none.
    for (const c of [other, cashier]) expect(pushes(c.got)).toHaveLength(4)
    expect(outsider.got).toEqual([])
  })

  it.each([
    ['no session', undefined, { b: POS, command: 2, key: 'categories', item: { id: 0 } }, NOT_SIGNED_IN],
    ['a business the user may not open', 3, { b: 3, command: 2, key: 'smsTemplates', item: { id: 0 } }, BUSINESS_UNAVAILABLE],
    ['a business that does not exist', 1, { b: 77, command: 2, key: 'categories', item: { id: 0 } }, BUSINESS_UNAVAILABLE],
    ['staff users, which have their own request', 1, { b: 0, command: 2, key: 'allUsers', item: { id: 9, level: 1 } }, NOT_EDITABLE],
    ['payment providers', 1, { b: 1, command: 2, key: 'providerModels', item: { id: 1 } }, NOT_EDITABLE],
    ['a collection of another module type', 1, { b: POS, command: 2, key: 'unitTypes', item: { id: 0 } }, NOT_EDITABLE],
    ['an upsert without an item', 1, { b: POS, command: 2, key: 'categories' }, NOTHING_TO_SAVE],
    ['a negative id', 1, { b: POS, command: 2, key: 'categories', item: { id: -4 } }, MISSING_ID],
    ['a remove without idLong', 1, { b: POS, command: 4, key: 'categories', idString: '1' }, MISSING_ID],
    ['a remove of a record not held', 1, { b: POS, command: 4, key: 'categories', idLong: 40 }, NOT_FOUND],
    ['a clear', 1, { b: POS, command: 8, key: 'categories' }, UNSUPPORTED],
  ])('refuses %s', async (_name, uid, body, error) => {
    const peer = await stand.start()
    const c = await connect(peer, uid)
    const frames = await c.request({ c: CRUD, ...body })
    expect(frames).toEqual([expect.objectContaining({ status: false, error })])
    expect(peer.company.collectionsOf(0).get('allUsers')).toMatchObject({ kind: 'records' })
    expect((peer.company.collectionsOf(0).get('allUsers') as { records: Map<string, unknown> }).records.has('9')).toBe(false)
  })
})

describe('range requests', () => {
  async function seeded() {
    const peer = await stand.start()
    // Only these tickets: the demo shop's older months are set aside.
    peer.company.history.delete(POS)
    peer.collectionRules.set(ModuleType.SUITE_USER_POS, 'tickets', { filterField: 'customerId' })
    const tickets = new Map(
      [
        [1, 1, '2026-01-01 00:00:00'],
        [2, 1, '2026-01-15 10:00:00'],
        [3, 2, '2026-01-31 23:59:59'],
        [4, 2, '2026-02-01 00:00:00'],
        [5, 3, '2025-12-31T23:59:59'],
      ].map(([id, customerId, created]) => [String(id), objectToSfs({ id, customerId, created })]),
    )
    peer.company.collectionsOf(POS).set('tickets', { kind: 'records', records: tickets })
    return connect(peer, 1)
  }
  const ask = (fields: Json) => ({
    c: RANGE,
    b: POS,
    request: { dataReady: false, dataError: '', keys: ['tickets'], searchFields: [], filters: [], existingKeys: [], lastId: 0, pageSize: 0, startDate: '', endDate: '', ...fields },
  })

  it.each([
    ['a month', { startDate: '2026-01-01 00:00:00', endDate: '2026-01-31 23:59:59' }, [1, 2, 3]],
    ['a month by day alone', { startDate: '2026-01-01', endDate: '2026-01-31' }, [1, 2, 3]],
    ['without the records held', { startDate: '2026-01-01 00:00:00', endDate: '2026-01-31 23:59:59', existingKeys: [2] }, [1, 3]],
    ['narrowed to a customer', { filters: [2] }, [3, 4]],
    ['with the filter 0 for everyone', { filters: [0] }, [1, 2, 3, 4, 5]],
    ['a page after a cursor', { lastId: 1, pageSize: 2 }, [2, 3]],
    ['an open start', { endDate: '2025-12-31 23:59:59' }, [5]],
    ['nothing in range', { startDate: '2030-01-01 00:00:00' }, []],
    ['a collection not held at all', { keys: ['nosuch'] }, []],
  ])('selects %s', async (_name, fields, ids) => {
    const c = await seeded()
    const frames = await c.request(ask(fields))
    expect(reply(frames).status).toBe(true)
    const p = pushes(frames)
    if (ids.length === 0) return expect(p).toEqual([])
    expect(p).toHaveLength(1)
    expect(p[0].updates.map((u: Json) => [u.b, u.k, u.o])).toEqual([[POS, 'tickets', 2]])
    expect(Object.keys(p[0].updates[0].p).map(Number)).toEqual(ids)
  })

  it.each([
    ['a start that is not a date-time', { startDate: '01/01/2026' }, BAD_RANGE],
    ['an end with text after it', { endDate: '2026-01-31 23:59:59; drop' }, BAD_RANGE],
  ])('refuses %s', async (_name, fields, error) => {
    const c = await seeded()
    expect(await c.request(ask(fields))).toEqual([expect.objectContaining({ status: false, error })])
  })

  it('finds older records that initialisation leaves out, the held copy winning over the older one', async () => {
    const c = await seeded()
    const older = stand.peer.company.historyOf(POS, 'tickets')
    older.set('0', objectToSfs({ id: 0, customerId: 1, created: '2025-11-30 10:00:00' }))
    older.set('2', objectToSfs({ id: 2, customerId: 9, created: '2025-11-30 11:00:00' }))
    const init = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: POS })
    expect(Object.keys(pushes(init)[0].updates.find((u: Json) => u.k === 'tickets').p)).toEqual(['1', '2', '3', '4', '5'])
    const frames = await c.request(ask({ endDate: '2025-12-31 23:59:59' }))
    expect(Object.keys(pushes(frames)[0].updates[0].p).map(Number)).toEqual([0, 5])
    expect(pushes(await c.request(ask({ filters: [9] })))).toEqual([])
  })

  it('refuses a request without a session or for a business the user may not open', async () => {
    const c = await seeded()
    expect(reply(await c.request({ ...ask({}), b: 99 })).error).toBe(BUSINESS_UNAVAILABLE)
    const anonymous = await connect(stand.peer)
    expect(reply(await anonymous.request(ask({}))).error).toBe(NOT_SIGNED_IN)
  })
})

describe('records nested too deeply', () => {
  /** An object nested `levels` deep as JSON text, built as text (no recursion). */
  const nested = (levels: number) => '{"a":'.repeat(levels - 1) + '{}' + '}'.repeat(levels - 1)
  // In a request the item is at depth 1, so its `x` nests from depth 2; in
  // the push that carries a kept record, the record is at depth 4.
  const item = (x: string) => `{"id":0,"name":"Deep","created":"","x":${x}}`
  const pushable = MAX_NESTING_DEPTH - 4

  it.each([
    ['in JSON text', false, item(nested(5000)), UNREADABLE_REQUEST],
    ['in a binary frame', true, item(nested(5000)), UNREADABLE_REQUEST],
    ['one level past what a request may carry', false, item(nested(MAX_NESTING_DEPTH - 1 + 1)), UNREADABLE_REQUEST],
    ['in the JSON text of its details', false, `{"id":0,"name":"Deep","details":${JSON.stringify(nested(5000))}}`, UNREADABLE_REQUEST],
    ['one level past what its push may carry', false, item(nested(pushable + 1)), UNKEEPABLE_RECORD],
  ])('refuses one %s before keeping it, and the business still initialises for everyone', async (_name, binary, itemText, error) => {
    const peer = await stand.start()
    const admin = await connect(peer, 1)
    const ws = await stand.socket(peer.wsUrl('4500'))
    const got: Json[] = []
    ws.on('message', (d) => got.push(JSON.parse(d.toString())))
    const tk = peer.sessions.issue(1, '4500')
    ws.send(JSON.stringify({ c: MessageCode.MESSAGE_AUTH, r: 1, b: 0, uid: 1, tk }))
    const text = `{"c":${CRUD},"r":2,"b":${POS},"command":2,"key":"categories","item":${itemText}}`
    ws.send(binary ? Buffer.from(text) : text, { binary })
    await until(() => got.some((m) => m.r === 2), 10_000)
    expect(got.filter((m) => m.r === 2)).toEqual([{ c: CRUD, r: 2, b: POS, status: false, error }])
    const categories = peer.company.collectionsOf(POS).get('categories')
    const names = categories?.kind === 'records' ? [...categories.records.values()].map((r) => r.getUtfString('name')) : []
    expect(names).not.toContain('Deep')
    expect(pushes(admin.got)).toEqual([])
    expect(reply(await admin.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: POS })).status).toBe(true)
    const fresh = await connect(peer, 2)
    expect(reply(await fresh.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: POS })).status).toBe(true)
  })

  it('keeps a record nested as deeply as its push may carry', async () => {
    const peer = await stand.start()
    const admin = await connect(peer, 1)
    const frames = await admin.request({ c: CRUD, b: POS, command: 2, key: 'categories', item: JSON.parse(item(nested(pushable))) })
    expect(reply(frames)).toMatchObject({ status: true, id: expect.any(Number) })
    expect(reply(await admin.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: POS })).status).toBe(true)
  })
})
