// The rental area of the stand-in: the demo business's standings and the
// statement example, tenants created only in vacant units with the form's
// rules, profile edits that keep the password and never move the tenant,
// notices, reminders, recomputed balances pushed before the reply, and no
// password in anything sent.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { seedDemoCompany } from '../../seed'
import { verifySecret } from '../../secrets'
import { fixedToday, peerPerTest, type Json, type PeerClient } from '../../testing/testPeer'
import { BAD_PHONE, FORMER_TENANT, NOTICE_IN_FORCE, NOT_ACTIVE, NO_NOTICE, SHORT_PASSWORD, TENANT_NOT_FOUND, UNIT_NOT_VACANT, tenantPasswordHashes } from './index'

const stand = peerPerTest()
const RENTALS = 3
fixedToday(new Date(2026, 2, 15, 12, 0, 0))
const start = () => stand.start({ company: seedDemoCompany(new Date()) })

const updatesOf = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC).flatMap((p) => p.updates as Json[])
const pushed = (frames: Json[], name: string) => updatesOf(frames).filter((u) => u.k === name).flatMap((u) => Object.values<Json>(u.p))
const tenantsOf = async (c: PeerClient) => {
  const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: RENTALS })
  return Object.fromEntries(pushed(frames, 'tenants').map((t) => [t.id, t])) as Record<number, Json>
}

// The stand-in charges rent up to its own clock: a tenant moving in today owes the deposit and this month.
const TODAY = '2026-03-15 00:00:00'
const form = (over: Json = {}) => ({
  c: MessageCode.MESSAGE_ADMIN_TENANT_CREATE, b: RENTALS, bid: 1, hid: 11, kid: 34567890, rdeposit: 0, rdate: 5, opening: 0, relief: 0, registration: 1000, cost: 12_000,
  entered: TODAY, rstart: TODAY, username: '0722333444', password: 'karibu-2026', firstname: 'Anne-Marie', lastname: "O'Neil",
  phone: '', occupation: 'Chef', nok: 'Paul', noc: '0711999888', ...over,
})

describe('the demo rental business', () => {
  it('holds tenants in every standing, and the statement example owing 22,500', async () => {
    const peer = await start()
    const tenants = await tenantsOf(await stand.signedIn(peer))
    const all = Object.values(tenants)
    expect(new Set(all.map((t) => t.status))).toEqual(new Set(['active', 'vacated']))
    expect(all.some((t) => t.status === 'active' && t.balance > 0.1)).toBe(true)
    expect(all.some((t) => t.status === 'active' && t.balance <= 0.1)).toBe(true)
    expect(all.some((t) => t.nissue > '1981')).toBe(true)
    expect(tenants[FORMER_TENANT.id]).toMatchObject({ name: 'Grace Atieno', status: 'vacated', balance: 22_500, exited: '2024-03-20 00:00:00' })
    // The portal's demo tenants keep their names and login phones.
    expect([4, 7, 9, 10].map((id) => [tenants[id].name, tenants[id].username])).toEqual([
      ['Peter Kamau', '0711222333'], ['Mary Achieng', '0711444555'], ['James Mwangi', '0722555666'], ['Lucy Wanjiru', '0722555666'],
    ])
  })
})

describe('tenant requests', () => {
  it('creates a tenant in a vacant unit, pushing the tenant, unit and building before the reply, the password hashed', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    const frames = await c.request(form({ opening: 19.99, relief: 0.29 }))
    expect(frames.at(-1)).toMatchObject({ status: true })
    const [t] = pushed(frames, 'tenants')
    expect(t).toMatchObject({ name: "Anne-Marie O'Neil", hid: 11, bid: 1, building: 'Block A', address: 'A1', status: 'active', password: '' })
    // the opening, the deposit and registration, March's rent, less the relief
    expect(t.balance).toBe(25_019.7)
    expect(pushed(frames, 'units')[0]).toMatchObject({ id: 11, tenant: t.id })
    expect(pushed(frames, 'buildings')[0]).toMatchObject({ id: 1 })
    const held = peer.company.collectionsOf(RENTALS).get('tenants')
    const hash = tenantPasswordHashes(held!.kind === 'records' ? held!.records : new Map()).get(t.id)!
    expect(await verifySecret('karibu-2026', hash)).toBe(true)
  })

  it.each([
    ['an occupied unit', { hid: 14 }, UNIT_NOT_VACANT],
    ['a phone not starting 07 or 01', { username: '0822333444' }, BAD_PHONE],
    ['a five-character password', { password: 'abcde' }, SHORT_PASSWORD],
  ])('refuses a tenant in %s and changes nothing', async (_name, over, error) => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    const before = Object.keys(await tenantsOf(c)).length
    const frames = await c.request(form(over))
    expect(frames.at(-1)).toMatchObject({ status: false, error })
    expect(pushed(frames, 'tenants')).toEqual([])
    expect(Object.keys(await tenantsOf(c)).length).toBe(before)
  })

  it('an edit keeps the password when empty, and its bid, hid and cost 0 never move the tenant', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    const created = pushed(await c.request(form()), 'tenants')[0]
    const records = peer.company.collectionsOf(RENTALS).get('tenants')
    const hashes = tenantPasswordHashes(records!.kind === 'records' ? records!.records : new Map())
    const hash = hashes.get(created.id)
    const edit = { ...form({ c: MessageCode.MESSAGE_ADMIN_PROFILE_UPDATE, uid: created.id, bid: 0, hid: 0, cost: 0, password: '', firstname: 'Anne' }) }
    const frames = await c.request(edit)
    expect(frames.at(-1)).toMatchObject({ status: true })
    expect(pushed(frames, 'tenants')[0]).toMatchObject({ id: created.id, name: "Anne O'Neil", hid: 11, bid: 1, password: '' })
    expect(hashes.get(created.id)).toBe(hash)
    expect((await c.request({ ...edit, uid: 999 })).at(-1)).toMatchObject({ status: false, error: TENANT_NOT_FOUND })
  })

  it('issues a notice to an active tenant without one, and cancels it', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    const issue = (uid: number) => c.request({ c: MessageCode.MESSAGE_ADMIN_NOTICE_ISSUE, b: RENTALS, uid, expiry: '2026-04-30', reason: 'Moving to Nakuru' })
    const cancel = (uid: number) => c.request({ c: MessageCode.MESSAGE_ADMIN_NOTICE_CANCEL, b: RENTALS, uid })
    const issued = await issue(7)
    expect(pushed(issued, 'tenants')[0]).toMatchObject({ id: 7, nexpiry: '2026-04-30 00:00:00', nreason: 'Moving to Nakuru' })
    expect(pushed(issued, 'buildings')[0]).toMatchObject({ id: 2, vacationsDue: 1 })
    expect((await issue(7)).at(-1)).toMatchObject({ status: false, error: NOTICE_IN_FORCE })
    expect((await issue(FORMER_TENANT.id)).at(-1)).toMatchObject({ status: false, error: NOT_ACTIVE })
    expect(pushed(await cancel(7), 'tenants')[0]).toMatchObject({ id: 7, nissue: '1970-01-01 03:00:00', ncancel: true })
    expect((await cancel(7)).at(-1)).toMatchObject({ status: false, error: NO_NOTICE })
  })

  it('answers the reminders with how many tenants they reach', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    const all = await c.reply({ c: MessageCode.MESSAGE_ADMIN_TENANT_RENT_REMINDER, b: RENTALS })
    const overdue = await c.reply({ c: MessageCode.MESSAGE_ADMIN_TENANT_LATE_REMINDER, b: RENTALS })
    // Nine tenants live in the demo; Hassan Ali has no login phone, and Grace
    // Atieno, who left owing 22,500, is no longer reminded. Peter, Brian,
    // Lucy and Daniel have not paid both months.
    expect(all).toMatchObject({ status: true, sent: 8 })
    expect(overdue).toMatchObject({ status: true, sent: 4 })
  })

  it('sends no password in anything', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: RENTALS })
    await c.request(form())
    await c.request(form({ c: MessageCode.MESSAGE_ADMIN_PROFILE_UPDATE, uid: 4, bid: 0, hid: 0, cost: 0, password: 'another-one', username: '0711222333', firstname: 'Peter', lastname: 'Kamau' }))
    const texts = c.texts.join('\n')
    expect(texts).not.toContain('karibu-2026')
    expect(texts).not.toContain('another-one')
    expect(texts).not.toContain('scrypt$')
    const passwords = c.got.flatMap((f) => (f.updates ?? []).flatMap((u: Json) => Object.values<Json>(u.p ?? {}))).filter((r) => 'password' in r).map((r) => r.password)
    expect(passwords.length).toBeGreaterThan(0)
    expect(new Set(passwords)).toEqual(new Set(['']))
  })
})
