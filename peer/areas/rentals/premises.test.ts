// The property side of the rental stand-in: buildings and units with unique
// identifiers, unit settings that never set the rent, vacating only the
// unit's current tenant, tenant SMS into the outbox, and rent history whose
// changes move the unit's rent and its tenant's balance.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StoreOp } from '../../../web/foundation/business/types'
import { seedDemoCompany } from '../../seed'
import { fixedToday, peerPerTest, type Json } from '../../testing/testPeer'
import {
  BUILDING_IDENTIFIER_TAKEN, BUILDING_NOT_FOUND, NO_TENANT_TO_VACATE, RENT_NOT_POSITIVE, RENT_START_REQUIRED, STALE_TENANT, TENANT_NOT_FOUND,
  UNIT_IDENTIFIER_TAKEN, UNIT_NOT_FOUND, UNIT_TYPE_IN_USE, UNIT_TYPE_NAME_REQUIRED, UNKNOWN_TENANT_SMS, tenantSmsOutbox,
} from './index'

const stand = peerPerTest()
const RENTALS = 3
fixedToday(new Date(2026, 2, 15, 12, 0, 0))
const start = () => stand.start({ company: seedDemoCompany(new Date()) })

const updatesOf = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC).flatMap((p) => p.updates as Json[])
const pushed = (frames: Json[], name: string) => updatesOf(frames).filter((u) => u.k === name).flatMap((u) => Object.values<Json>(u.p))
const last = (frames: Json[]) => frames.at(-1)!
const building = (over: Json = {}) => ({ c: MessageCode.MESSAGE_ADMIN_BUSINESS_UPDATE, b: RENTALS, id: 0, name: 'Block D', identifier: 'RA-D', location: 'Thika', enabled: true, ...over })
const unitForm = (over: Json = {}) => ({ c: MessageCode.MESSAGE_ADMIN_UNIT_UPDATE, b: RENTALS, id: 0, bid: 1, name: 'Penthouse', identifier: 'A9', category: 2, cost: 99_999, enabled: true, ...over })
const rent = (item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: RENTALS, command: StoreOp.STORE_UPSERT, key: 'unitRents', item: { id: 0, created: '', enabled: true, ...item } })

describe('buildings', () => {
  it('creates a building with a unique identifier and edits it by "uid"', async () => {
    const c = await stand.signedIn(await start())
    const created = await c.request(building())
    expect(last(created)).toMatchObject({ status: true, id: 4 })
    expect(pushed(created, 'buildings').at(-1)).toMatchObject({ id: 4, name: 'Block D', identifier: 'RA-D', units: 0, enabled: true })
    expect(last(await c.request(building({ identifier: 'ra-a ' })))).toMatchObject({ status: false, error: BUILDING_IDENTIFIER_TAKEN })
    const edited = await c.request(building({ uid: 4, id: 4, name: 'Block D North', enabled: false, units: 50 }))
    expect(pushed(edited, 'buildings').at(-1)).toMatchObject({ id: 4, name: 'Block D North', identifier: 'RA-D', enabled: false, units: 0 })
    expect(last(await c.request(building({ uid: 4, identifier: 'RA-B' })))).toMatchObject({ status: false, error: BUILDING_IDENTIFIER_TAKEN })
    expect(last(await c.request(building({ uid: 99 })))).toMatchObject({ status: false, error: BUILDING_NOT_FOUND })
  })
})

describe('units', () => {
  it('creates a vacant unit in a held building without taking a rent from the form, and counts it in the building', async () => {
    const c = await stand.signedIn(await start())
    const frames = await c.request(unitForm())
    expect(last(frames)).toMatchObject({ status: true })
    const [u] = pushed(frames, 'units')
    expect(u).toMatchObject({ bid: 1, name: 'Penthouse', identifier: 'A9', category: 2, type: 'One Bedroom', tenant: 0, cost: 0, status: 'vacant' })
    expect(pushed(frames, 'buildings')).toEqual([expect.objectContaining({ id: 1, units: 9 })])
    expect(last(await c.request(unitForm({ identifier: 'a9' })))).toMatchObject({ status: false, error: UNIT_IDENTIFIER_TAKEN })
    // The same number in another building is another unit.
    expect(last(await c.request(unitForm({ bid: 2 })))).toMatchObject({ status: true })
    expect(last(await c.request(unitForm({ bid: 77, identifier: 'Z1' })))).toMatchObject({ status: false, error: BUILDING_NOT_FOUND })
  })

  it('edits a unit by "uid", keeping its tenant and rent', async () => {
    const c = await stand.signedIn(await start())
    const frames = await c.request(unitForm({ uid: 14, id: 14, identifier: 'A4', name: 'Corner', category: 1, tenant: 0, cost: 1, enabled: false }))
    expect(pushed(frames, 'units')[0]).toMatchObject({ id: 14, name: 'Corner', type: 'Bedsitter', tenant: 4, cost: 18_000, enabled: false })
    expect(last(await c.request(unitForm({ uid: 14, identifier: 'A1' })))).toMatchObject({ status: false, error: UNIT_IDENTIFIER_TAKEN })
  })

  it('saves settings by id: name and type only, the rent staying what the rent history says', async () => {
    const c = await stand.signedIn(await start())
    const frames = await c.request({ c: MessageCode.MESSAGE_ADMIN_UNIT_UPDATE, b: RENTALS, id: 14, bid: 1, cost: 1, category: 3, name: 'Garden A4' })
    expect(last(frames)).toMatchObject({ status: true })
    expect(pushed(frames, 'units')[0]).toMatchObject({ id: 14, name: 'Garden A4', category: 3, type: 'Two Bedroom', identifier: 'A4', tenant: 4, cost: 18_000 })
    expect(last(await c.request({ c: MessageCode.MESSAGE_ADMIN_UNIT_UPDATE, b: RENTALS, id: 999, name: 'x', category: 0 }))).toMatchObject({ status: false, error: UNIT_NOT_FOUND })
  })
})

describe('vacating', () => {
  it('vacates the unit\'s current tenant: the tenant leaves, the unit is vacant, the building counts it', async () => {
    const c = await stand.signedIn(await start())
    const frames = await c.request({ c: MessageCode.MESSAGE_ADMIN_TENANT_VACATE, b: RENTALS, bid: 1, hid: 14, uid: 4 })
    expect(last(frames)).toMatchObject({ status: true })
    const [t] = pushed(frames, 'tenants')
    expect(t).toMatchObject({ id: 4, status: 'vacated' })
    expect(t.exited > '2000').toBe(true)
    expect(pushed(frames, 'units')[0]).toMatchObject({ id: 14, tenant: 0, status: 'vacant' })
    expect(pushed(frames, 'buildings')[0]).toMatchObject({ id: 1, occupied: 4 })
  })

  it.each([
    ['a tenant who is no longer the unit\'s (a stale page)', { bid: 1, hid: 13, uid: 15 }, NO_TENANT_TO_VACATE],
    ['another unit\'s tenant', { bid: 1, hid: 14, uid: 17 }, STALE_TENANT],
    ['a unit of another building', { bid: 2, hid: 14, uid: 4 }, UNIT_NOT_FOUND],
  ])('refuses %s and changes nothing', async (_name, ref, error) => {
    const c = await stand.signedIn(await start())
    const frames = await c.request({ c: MessageCode.MESSAGE_ADMIN_TENANT_VACATE, b: RENTALS, ...ref })
    expect(last(frames)).toMatchObject({ status: false, error })
    expect(updatesOf(frames)).toEqual([])
  })

  it('refuses a second vacate naming the tenant who has just left', async () => {
    const c = await stand.signedIn(await start())
    const vacate = { c: MessageCode.MESSAGE_ADMIN_TENANT_VACATE, b: RENTALS, bid: 1, hid: 14, uid: 4 }
    await c.request(vacate)
    await c.request({ c: MessageCode.MESSAGE_ADMIN_TENANT_CREATE, b: RENTALS, bid: 1, hid: 14, kid: 34567890, rdeposit: 1, rdate: 5, entered: '2026-03-15', rstart: '2026-03-15', username: '0722333444', password: 'karibu-2026', firstname: 'New', lastname: 'Tenant', occupation: 'Chef', nok: 'Paul', noc: '0711999888' })
    expect(last(await c.request(vacate))).toMatchObject({ status: false, error: STALE_TENANT })
  })
})

describe('tenant SMS', () => {
  it('queues one SMS of a kind from 1 to 6 to a held tenant', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    expect(last(await c.request({ c: MessageCode.MESSAGE_ADMIN_TENANT_SMS, b: RENTALS, action: 1, uid: 4 }))).toMatchObject({ status: true })
    expect(last(await c.request({ c: MessageCode.MESSAGE_ADMIN_TENANT_SMS, b: RENTALS, action: 7, uid: 4 }))).toMatchObject({ status: false, error: UNKNOWN_TENANT_SMS })
    expect(last(await c.request({ c: MessageCode.MESSAGE_ADMIN_TENANT_SMS, b: RENTALS, action: 2, uid: 404 }))).toMatchObject({ status: false, error: TENANT_NOT_FOUND })
    expect(tenantSmsOutbox(peer.company)).toEqual([expect.objectContaining({ businessId: RENTALS, tenantId: 4, phone: '0711222333', kind: 1, text: expect.stringContaining('Karibu Peter') })])
  })
})

describe('rent history and unit types through generic edits', () => {
  it('a rent in force sets the unit\'s rent and its tenant\'s balance; switching it off puts the earlier rent back', async () => {
    const c = await stand.signedIn(await start())
    const added = await c.request(rent({ hid: 14, cost: 20_000, started: '2026-01-01 00:00:00' }))
    expect(last(added)).toMatchObject({ status: true })
    expect(pushed(added, 'units')[0]).toMatchObject({ id: 14, cost: 20_000 })
    const charged = pushed(added, 'tenants')[0].balance
    expect(pushed(added, 'buildings')[0]).toMatchObject({ id: 1 })
    const id = last(added).id
    const off = await c.request(rent({ id, hid: 14, cost: 20_000, started: '2026-01-01 00:00:00', enabled: false }))
    expect(pushed(off, 'units')[0]).toMatchObject({ id: 14, cost: 18_000 })
    // Peter's rent runs from February to the stand-in's today, 15 March: two months charged 2,000 less.
    expect(pushed(off, 'tenants')[0].balance).toBe(charged - 2 * 2000)
  })

  it.each([
    ['a unit not held', { hid: 999, cost: 1000, started: '2026-01-01 00:00:00' }, UNIT_NOT_FOUND],
    ['no amount', { hid: 14, cost: 0, started: '2026-01-01 00:00:00' }, RENT_NOT_POSITIVE],
    ['no start', { hid: 14, cost: 1000, started: '' }, RENT_START_REQUIRED],
  ])('refuses a rent entry for %s', async (_name, item, error) => {
    const c = await stand.signedIn(await start())
    const frames = await c.request(rent(item))
    expect(last(frames)).toMatchObject({ status: false, error })
    expect(updatesOf(frames)).toEqual([])
  })

  it('keeps unit types with a name, and removes only those no unit has', async () => {
    const c = await stand.signedIn(await start())
    const type = (name: string) => c.request({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: RENTALS, command: StoreOp.STORE_UPSERT, key: 'unitTypes', item: { id: 0, name } })
    const remove = (id: number) => c.request({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: RENTALS, command: StoreOp.STORE_REMOVE, key: 'unitTypes', idLong: id })
    expect(pushed(await type('Studio'), 'unitTypes')).toEqual([{ id: 4, name: 'Studio' }])
    expect(last(await type('  '))).toMatchObject({ status: false, error: UNIT_TYPE_NAME_REQUIRED })
    expect(last(await remove(1))).toMatchObject({ status: false, error: UNIT_TYPE_IN_USE })
    expect(last(await remove(4))).toMatchObject({ status: true })
  })
})

describe('dashboard ranges', () => {
  it('selects payments by when they were received and repairs by when they were made', async () => {
    const c = await stand.signedIn(await start())
    const range = (key: string, startDate: string, endDate: string) =>
      c.request({ c: MessageCode.MESSAGE_STORE_DATA_REQUEST, b: RENTALS, request: { keys: [key], searchFields: [], filters: [], existingKeys: [], lastId: 0, pageSize: 0, startDate, endDate, dataReady: false, dataError: '' } })
    const payments = pushed(await range('payments', '2024-01-01 00:00:00', '2024-01-31 23:59:59'), 'payments')
    expect(payments.map((p) => p.id)).toEqual([1])
    const repairs = pushed(await range('repairs', '2026-03-09 00:00:00', '2026-03-15 23:59:59'), 'repairs')
    expect(repairs.map((r) => r.id)).toEqual([1, 3])
  })
})
