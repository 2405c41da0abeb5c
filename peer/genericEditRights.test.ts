// Who may change which records through the generic record request: every
// collection it reaches, tried by each of the demo company's staff (add a
// record, change one, remove one), against what the client's page that
// edits those records lets them do. A refused change leaves every record
// of the business as it was.
import { describe, expect, it } from 'vitest'
import type { Peer } from './server'
import { BUSINESS_UNAVAILABLE } from './handshake'
import { NOT_PERMITTED, VIEW_MODULE } from './permissions'
import { GENERIC_EDITS } from './collectionRules'
import { peerPerTest, type Json, type PeerClient } from './testing/testPeer'
import { MessageCode } from '../web/foundation/messageCodes'
import { ModuleType, StoreOp } from '../web/foundation/business/types'
import { jsonToSfs, sfsToJsonText } from '../web/foundation/sfs/json'
import { Permission, PermissionGrants } from '../web/foundation/records/foundation'
import { DEPOSIT_NEVER_REMOVED, DEPOSIT_NOT_FOUND } from './areas/pos/index'

const stand = peerPerTest()

const CRUD = MessageCode.MESSAGE_STORE_CRUD_REQUEST
const [POS, RENTALS, WATER, WASH] = [2, 3, 4, 7]

type Role = 'super user' | 'manager' | 'cashier' | 'washer'
const UID: Record<Role, number> = { 'super user': 1, manager: 2, cashier: 3, washer: 4 }
const ROLES = Object.keys(UID) as Role[]

/** What a request answered: "done", or the refusal's text. */
type Outcome = string

interface Case {
  business: number
  name: string
  /** A new record (id 0: the service gives the next one), or a copy of record 1 as one. */
  add: Json | 'copy of 1'
  /** The key of a seeded record and the fields a change gives it. */
  change: [key: number, fields: Json]
  /** Fields the spare record (below) takes instead of the changed one's, where those must be its own. */
  spare?: Json
  /** Who of the staff the page that edits the records is open to. */
  may: readonly Role[]
  /** What the collection's own rules answer an allowed change, where that is not "done". */
  own?: Partial<Record<'add' | 'change' | 'remove', Outcome>>
}

const OWNERS: readonly Role[] = ['super user', 'manager']

// The spare record each case removes is a copy of the changed one under
// key 900, put there first: one that nothing else refers to.
const CASES: Case[] = [
  { business: RENTALS, name: 'smsTemplates', add: { id: 0, name: 'Gate notice', message: 'Dear {name}, the gate code changes on Monday.' }, change: [1, { name: 'Rent reminder (5th)' }], may: OWNERS },
  { business: RENTALS, name: 'unitTypes', add: { id: 0, name: 'Studio' }, change: [1, { name: 'Bedsitter Plus' }], may: OWNERS },
  { business: RENTALS, name: 'unitRents', add: { id: 0, hid: 11, cost: 12500, created: '', started: '2027-01-01 00:00:00', enabled: true }, change: [2, { cost: 12600 }], may: OWNERS },
  { business: RENTALS, name: 'penalties', add: { id: 0, uid: 15, status: 0, category: 2, amount: 300, created: '', remarks: 'Lost key' }, change: [1, { amount: 600 }], may: OWNERS },
  { business: WATER, name: 'smsTemplates', add: { id: 0, name: 'Meter check', message: 'Dear {name}, we read your meter on {date}.' }, change: [1, { name: 'Bill reminder (monthly)' }], may: OWNERS },
  { business: WATER, name: 'utilityCustomers', add: { id: 0, name: 'Halima Odera', account: 'MS-0999', address: 'Plot 7', phone: '+254711000999', balance: 0, debt: 0, opening: 10, rate: 125, enabled: true, created: '' }, change: [2, { phone: '+254711000998' }], may: OWNERS },
  { business: WATER, name: 'utilityReadings', add: 'copy of 1', change: [1, { notes: 'Read twice' }], may: OWNERS },
  { business: WATER, name: 'utilityCustomerPayments', add: { id: 0, cid: 1, amount: 500, method: 30, notes: 'At the office', reference: 'QX7PEERSEC', deleted: false, completed: '', created: '' }, change: [1, { notes: 'Checked' }], spare: { reference: '' }, may: OWNERS },
  { business: POS, name: 'categories', add: { id: 0, did: 0, attributes: 0, enabled: true, name: 'Household', icon: '🧽', created: '' }, change: [1, { name: 'Dairy' }], may: OWNERS },
  { business: POS, name: 'suppliers', add: { id: 0, name: 'Pwani Traders' }, change: [1, { name: 'Highland Dairy' }], may: OWNERS },
  { business: POS, name: 'supplierPayments', add: { id: 0, uid: 0, supplier: 3, method: 1, amount: 1000, deleted: false, notes: 'Advance', created: '' }, change: [10, { notes: 'Paid at the gate' }], may: OWNERS },
  {
    business: POS, name: 'customerDeposits', add: { id: 0, uid: 2, cid: 21, method: 1, amount: 100, deleted: false, notes: '', created: '' }, change: [16, { deleted: true }], may: OWNERS,
    // A deposit is only ever marked deleted or restored.
    own: { add: DEPOSIT_NOT_FOUND, remove: DEPOSIT_NEVER_REMOVED },
  },
  { business: WASH, name: 'washServices', add: { id: 0, name: 'Tyre Shine', price: 250, enabled: true }, change: [1, { price: 1 }], may: OWNERS },
  { business: WASH, name: 'washWashers', add: { id: 0, name: 'Achieng Atieno', enabled: true }, change: [2, { enabled: false }], may: OWNERS },
]

function recordsOf(peer: Peer, business: number, name: string): Map<string, unknown> {
  const col = peer.company.collectionsOf(business).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}

/** Every record of the business as text, to tell that nothing changed. */
function snapshot(peer: Peer, business: number): string {
  const out: string[] = []
  for (const [name, col] of peer.company.collectionsOf(business)) {
    if (col.kind === 'dict') out.push(`${name}=${sfsToJsonText(col.record)}`)
    else for (const [key, r] of col.records) out.push(`${name}/${key}=${sfsToJsonText(r)}`)
  }
  return out.sort().join('\n')
}

const recordJson = (peer: Peer, business: number, name: string, key: number): Json => {
  const r = peer.company.collectionsOf(business).get(name)
  if (r?.kind !== 'records' || !r.records.has(String(key))) throw new Error(`no ${name} ${key} in business ${business}`)
  return JSON.parse(sfsToJsonText(r.records.get(String(key))))
}

const outcome = (r: Json): Outcome => (r.status === true ? 'done' : r.error)

/** Adds, changes and removes a record of the case as `client`, and what each answered. */
async function tryCase(peer: Peer, client: PeerClient, c: Case): Promise<Record<'add' | 'change' | 'remove', Outcome>> {
  const [key, fields] = c.change
  const spare = { ...recordJson(peer, c.business, c.name, key), ...c.spare, id: 900 }
  recordsOf(peer, c.business, c.name).set('900', jsonToSfs(spare))
  const before = snapshot(peer, c.business)
  const add = c.add === 'copy of 1' ? { ...recordJson(peer, c.business, c.name, 1), id: 0 } : c.add
  const results = {
    add: outcome(await client.reply({ c: CRUD, b: c.business, command: StoreOp.STORE_UPSERT, key: c.name, item: add })),
    change: outcome(await client.reply({ c: CRUD, b: c.business, command: StoreOp.STORE_UPSERT, key: c.name, item: { ...recordJson(peer, c.business, c.name, key), ...fields } })),
    remove: outcome(await client.reply({ c: CRUD, b: c.business, command: StoreOp.STORE_REMOVE, key: c.name, idLong: 900 })),
  }
  const refused = Object.values(results).every((r) => r === NOT_PERMITTED || r === BUSINESS_UNAVAILABLE)
  if (refused) expect(snapshot(peer, c.business), `${c.name} of business ${c.business} after refusals`).toBe(before)
  else {
    if (results.change === 'done') expect(recordJson(peer, c.business, c.name, key)).toMatchObject(fields)
    if (results.remove === 'done') expect(recordsOf(peer, c.business, c.name).has('900')).toBe(false)
  }
  return results
}

describe('the generic record request checks the rights of the page that edits each collection', () => {
  it('covers every collection the request may change', async () => {
    const peer = await stand.start()
    const editable = GENERIC_EDITS.map(([type, name]) => `${type}:${name}`)
    // No area makes another collection editable without a permission of its own in the table.
    expect(peer.collectionRules.editable().sort()).toEqual([...editable].sort())
    const typeOf = (business: number) => peer.company.businesses.get(business)!.type
    expect(CASES.map((c) => `${typeOf(c.business)}:${c.name}`).sort()).toEqual([...editable].sort())
  })

  it.each(ROLES)('lets the %s add, change and remove exactly what their pages allow', async (role) => {
    const peer = await stand.start()
    const client = await stand.signedIn(peer, UID[role])
    const got: string[] = []
    const expected: string[] = []
    for (const c of CASES) {
      const results = await tryCase(peer, client, c)
      const allowed = c.may.includes(role)
      // A worker bound to one business cannot open the others at all.
      const refusal = peer.company.mayOpen(peer.company.users.get(UID[role])!, c.business) ? NOT_PERMITTED : BUSINESS_UNAVAILABLE
      for (const op of ['add', 'change', 'remove'] as const) {
        got.push(`${c.name}@${c.business} ${op}: ${results[op]}`)
        expected.push(`${c.name}@${c.business} ${op}: ${allowed ? (c.own?.[op] ?? 'done') : refusal}`)
      }
    }
    expect(got).toEqual(expected)
  })

  it("refuses a user of every business who may not open the page's business, or lacks the page's own permission", async () => {
    const peer = await stand.start()
    // The manager loses the right to open the water business and the shop's inventory.
    const system = peer.company.collectionsOf(0)
    const all = system.get('allPermissions')
    const grants = system.get('allUsersPermissions')
    if (all?.kind !== 'records' || grants?.kind !== 'records') throw new Error('no permissions seeded')
    const idOf = (business: number, name: string) => [...all.records.values()].map((r) => new Permission().decode(r)).find((p) => p.business === business && p.name === name)!.id
    const held = new PermissionGrants().decode(grants.records.get('2')!)
    for (const pid of [idOf(WATER, VIEW_MODULE), idOf(POS, 'sidebar.inventory')]) held.permissions.delete(pid)
    grants.records.set('2', held.encode())

    const manager = await stand.signedIn(peer, 2)
    for (const c of CASES.filter((c) => c.business === WATER || c.name === 'categories')) {
      expect(await tryCase(peer, manager, c), c.name).toEqual({ add: NOT_PERMITTED, change: NOT_PERMITTED, remove: NOT_PERMITTED })
    }
    // The rest of the manager's pages are still theirs.
    const suppliers = CASES.find((c) => c.name === 'suppliers')!
    expect(await tryCase(peer, manager, suppliers)).toEqual({ add: 'done', change: 'done', remove: 'done' })
  })
})

describe('the demo staff of the car wash', () => {
  it('gives its settings to the super user and the manager, not to the washer', async () => {
    const peer = await stand.start()
    const all = peer.company.collectionsOf(0).get('allPermissions')
    const grants = peer.company.collectionsOf(0).get('allUsersPermissions')
    if (all?.kind !== 'records' || grants?.kind !== 'records') throw new Error('no permissions seeded')
    const settings = [...all.records.values()].map((r) => new Permission().decode(r)).filter((p) => p.business === WASH && p.name === 'sidebar.settings')
    expect(settings).toHaveLength(1)
    const holders = [...grants.records].filter(([, r]) => new PermissionGrants().decode(r).permissions.has(settings[0].id)).map(([uid]) => Number(uid))
    expect(holders.sort()).toEqual([1, 2])
    expect(peer.company.businesses.get(WASH)!.type).toBe(ModuleType.SUITE_USER_CARWASH)
  })
})
