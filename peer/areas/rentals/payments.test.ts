// Rent payments, repairs and penalties in the stand-in: codes unique and
// upper-case, payments only for a unit's current tenant, a repair's status
// change and its form, penalties through the generic request, and the
// tenant's balance pushed with each change before the reply.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StoreOp } from '../../../web/foundation/business/types'
import { seedDemoCompany } from '../../seed'
import { fixedToday, peerPerTest, type Json, type PeerClient } from '../../testing/testPeer'
import { MONEY_OUT_OF_RANGE } from '../../limits'
import { AMOUNT_TOO_SMALL, BAD_CODE, BAD_PENALTY, BAD_REPAIR_CODES, CODE_TAKEN, FORMER_TENANT, NOT_CURRENT_TENANT, REPAIR_NOT_FOUND, REPAIR_TITLE_REQUIRED, TENANT_NOT_FOUND, UNIT_NOT_FOUND } from './index'
import { NOT_SET } from './seed'

const stand = peerPerTest()
const RENTALS = 3
fixedToday(new Date(2026, 2, 15, 12, 0, 0))
const start = () => stand.start({ company: seedDemoCompany(new Date()) })

const updatesOf = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC).flatMap((p) => p.updates as Json[])
const pushed = (frames: Json[], name: string) => updatesOf(frames).filter((u) => u.k === name).flatMap((u) => Object.values<Json>(u.p))
async function held(c: PeerClient) {
  const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: RENTALS })
  const byId = (name: string) => Object.fromEntries(pushed(frames, name).map((r) => [r.id, r])) as Record<number, Json>
  return { tenants: byId('tenants'), units: byId('units'), buildings: byId('buildings'), payments: byId('payments'), repairs: byId('repairs') }
}
const last = (frames: Json[]) => frames.at(-1) as Json
/** The id after the highest held. */
const nextId = (held: Record<number, Json>) => Math.max(...Object.keys(held).map(Number)) + 1
/** The fixed clock's time, as records hold it. */
const NOW_TEXT = '2026-03-15 12:00:00'

describe('rent payments', () => {
  it('creates a payment for the unit’s current tenant, pushing the payment and the lower balance first; refuses bad ones', async () => {
    const c = await stand.signedIn(await start())
    const { tenants, units, payments } = await held(c)
    const unit = Object.values(units).find((u) => u.tenant > 0 && tenants[u.tenant]?.status === 'active')!
    const vacant = Object.values(units).find((u) => u.tenant === 0)!
    const taken = Object.values(payments)[0].code
    const pay = (over: Json = {}) => ({ c: MessageCode.MESSAGE_ADMIN_PAYMENT_CREATE, b: RENTALS, id: 0, pid: 0, bid: unit.bid, hid: unit.id, uid: unit.tenant, amount: 19.99, created: '', received: '2026-03-14 10:00:00', name: 'PAYER', code: 'QWE123ABC', ...over })
    const cases: [Json, string][] = [
      [{ code: taken }, CODE_TAKEN],
      [{ code: 'abc123' }, BAD_CODE],
      [{ code: 'ABC12' }, BAD_CODE],
      [{ amount: 0.004 }, AMOUNT_TOO_SMALL],
      [{ amount: 2.675 }, MONEY_OUT_OF_RANGE],
      [{ amount: 1.005 }, MONEY_OUT_OF_RANGE],
      [{ uid: FORMER_TENANT.id }, NOT_CURRENT_TENANT],
      [{ uid: 0 }, NOT_CURRENT_TENANT],
      [{ bid: vacant.bid, hid: vacant.id, uid: 0 }, NOT_CURRENT_TENANT],
      [{ bid: unit.bid + 100 }, UNIT_NOT_FOUND],
      [{ hid: 99_999 }, UNIT_NOT_FOUND],
    ]
    for (const [over, error] of cases) expect(last(await c.request(pay(over))), JSON.stringify(over)).toMatchObject({ status: false, error })
    // The code is kept without the spaces around it; the payment takes the id after the highest.
    const frames = await c.request(pay({ code: ' QWE123ABC ' }))
    expect(last(frames)).toMatchObject({ status: true, id: nextId(payments) })
    expect(pushed(frames, 'payments')[0]).toMatchObject({ id: nextId(payments), code: 'QWE123ABC', uid: unit.tenant, amount: 19.99, created: NOW_TEXT })
    const balanceIn = (f: Json[]) => pushed(f, 'tenants').find((x) => x.id === unit.tenant)!.balance as number
    // A held payment may be corrected (its tenant recomputed); one not held may not.
    const saved = pushed(frames, 'payments')[0]
    const corrected = await c.request({ ...pay({ amount: 520.28 }), ...{ c: MessageCode.MESSAGE_ADMIN_PAYMENT_UPDATE, id: saved.id } })
    expect(last(corrected)).toMatchObject({ status: true, id: saved.id })
    // A correction keeps when the payment was first recorded.
    expect(pushed(corrected, 'payments')[0]).toMatchObject({ id: saved.id, amount: 520.28, created: NOW_TEXT })
    // 19.99 corrected to 520.28 lowers the balance by 500.29
    expect(Math.round((balanceIn(frames) - balanceIn(corrected)) * 100)).toBe(50_029)
    expect(last(await c.request({ ...pay({ code: 'NEWCODE9' }), ...{ c: MessageCode.MESSAGE_ADMIN_PAYMENT_UPDATE, id: 99_999 } }))).toMatchObject({ status: false })
    // A cent is the least a payment may be.
    expect(last(await c.request(pay({ code: 'ONECENT1', amount: 0.01 })))).toMatchObject({ status: true })
  })
})

describe('repairs and penalties', () => {
  it('changes a repair’s status, creates one for a tenant and edits it keeping its tenant', async () => {
    const c = await stand.signedIn(await start())
    const { repairs, tenants, buildings } = await held(c)
    const r = repairs[1]
    const change = (repairStatus: number, over: Json = {}) => ({ c: MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, b: RENTALS, rid: r.id, uid: r.uid, repairStatus, ...over })
    const issues = (frames: Json[]) => pushed(frames, 'buildings').map((b) => [b.id, b.pendingIssues, b.receivedIssues])
    const building = buildings[tenants[r.uid].bid]
    // Completed, the repair is resolved now and no longer pending in its building; reopened, it is unresolved again.
    let frames = await c.request(change(2))
    expect(pushed(frames, 'repairs')[0]).toMatchObject({ id: r.id, status: 2, resolved: NOW_TEXT })
    expect(issues(frames)).toEqual([[building.id, building.pendingIssues - 1, building.receivedIssues]])
    frames = await c.request(change(1))
    expect(pushed(frames, 'repairs')[0]).toMatchObject({ id: r.id, status: 1, resolved: NOT_SET })
    expect(issues(frames)).toEqual([[building.id, building.pendingIssues, building.receivedIssues]])
    const otherTenant = Number(Object.keys(tenants).find((id) => Number(id) !== r.uid))
    for (const [sent, error] of [
      [change(1, { rid: 999 }), REPAIR_NOT_FOUND],
      [change(1, { uid: otherTenant }), TENANT_NOT_FOUND],
      [change(3), BAD_REPAIR_CODES],
      [change(-1), BAD_REPAIR_CODES],
    ] as [Json, string][]) {
      expect(last(await c.request(sent)), JSON.stringify(sent)).toMatchObject({ status: false, error })
    }

    const form = { c: MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, b: RENTALS, id: 0, status: 0, priority: 3, category: 1, cost: 19.99, created: '', resolved: '', title: ' No water ', description: 'Tap dry', remarks: '' }
    for (const [over, error] of [
      [{ uid: 9999 }, TENANT_NOT_FOUND],
      [{ title: '   ' }, REPAIR_TITLE_REQUIRED],
      [{ status: 3 }, BAD_REPAIR_CODES],
      [{ status: -1 }, BAD_REPAIR_CODES],
      [{ priority: 4 }, BAD_REPAIR_CODES],
      [{ category: 5 }, BAD_REPAIR_CODES],
      [{ cost: 2.675 }, MONEY_OUT_OF_RANGE],
    ] as [Json, string][]) {
      expect(last(await c.request({ ...form, uid: 10, ...over })), JSON.stringify(over)).toMatchObject({ status: false, error })
    }
    // The highest of each list is taken; the title is kept without the spaces around it.
    frames = await c.request({ ...form, uid: 10, status: 2, priority: 3, category: 4 })
    const made = pushed(frames, 'repairs')[0]
    expect(made).toMatchObject({ id: nextId(repairs), uid: 10, title: 'No water', status: 2, priority: 3, category: 4, cost: 19.99, created: NOW_TEXT, resolved: NOW_TEXT })
    const home = buildings[tenants[10].bid]
    expect(issues(frames)).toEqual([[home.id, home.pendingIssues, home.receivedIssues + 1]])
    frames = await c.request({ ...form, id: made.id, uid: made.id, title: 'No water at all' })
    expect(pushed(frames, 'repairs')[0]).toMatchObject({ id: made.id, uid: 10, title: 'No water at all', status: 0, resolved: NOT_SET })
    expect(issues(frames)).toEqual([[home.id, home.pendingIssues + 1, home.receivedIssues + 1]])
    // A repair completed before keeps its resolved time when its form is saved again.
    const done = Object.values(repairs).find((x) => x.status === 2)!
    frames = await c.request({ ...form, ...done, c: MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, b: RENTALS, uid: done.id, title: 'Socket replaced' })
    expect(pushed(frames, 'repairs')[0]).toMatchObject({ id: done.id, title: 'Socket replaced', resolved: done.resolved })
    expect(done.resolved).not.toBe(NOW_TEXT)
  })

  it('fines a tenant through the generic request; deleting the fine gives the balance back; bad fines are refused', async () => {
    const c = await stand.signedIn(await start())
    const { tenants, buildings, payments } = await held(c)
    // A tenant who has paid, so that the payments count in the balance.
    const payer = Object.values(payments).map((p) => p.uid as number).find((uid) => tenants[uid]?.status === 'active')!
    const upsert = (item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: RENTALS, command: StoreOp.STORE_UPSERT, key: 'penalties', item: { id: 0, uid: payer, status: 0, category: 1, amount: 0.29, created: '', remarks: 'Noise', ...item } })
    for (const [over, error] of [
      [{ uid: 9999 }, TENANT_NOT_FOUND],
      [{ amount: 0 }, AMOUNT_TOO_SMALL],
      [{ amount: 0.004 }, MONEY_OUT_OF_RANGE],
      [{ amount: 2.675 }, MONEY_OUT_OF_RANGE],
      [{ category: 4 }, BAD_PENALTY],
      [{ status: 2 }, BAD_PENALTY],
    ] as [Json, string][]) {
      expect(last(await c.request(upsert(over))), JSON.stringify(over)).toMatchObject({ status: false, error })
    }
    let frames = await c.request(upsert({}))
    const fine = pushed(frames, 'penalties')[0]
    expect(fine.created).toBe(NOW_TEXT)
    const fined = pushed(frames, 'tenants')[0]
    expect(fined.id).toBe(payer)
    // The whole ledger is reckoned: the held balance plus the fine, and the tenant's building alone, its counters as held.
    expect(Math.round((fined.balance - tenants[payer].balance) * 100)).toBe(29)
    expect(pushed(frames, 'buildings')).toEqual([buildings[tenants[payer].bid]])
    frames = await c.request(upsert({ ...fine, status: 1 }))
    expect(Math.round((fined.balance - pushed(frames, 'tenants')[0].balance) * 100)).toBe(29)
    frames = await c.request(upsert({ ...fine, status: 0 }))
    expect(pushed(frames, 'tenants')[0].balance).toBe(fined.balance)

    // A fine's own time is kept, and kept again when it is saved with none; a cent is the least it may be.
    frames = await c.request(upsert({ amount: 0.01, created: '2026-03-01 08:00:00' }))
    const dated = pushed(frames, 'penalties')[0]
    expect(dated).toMatchObject({ amount: 0.01, created: '2026-03-01 08:00:00' })
    frames = await c.request(upsert({ ...dated, created: '', remarks: 'Noise after ten' }))
    expect(pushed(frames, 'penalties')[0]).toMatchObject({ id: dated.id, created: '2026-03-01 08:00:00', remarks: 'Noise after ten' })
  })
})
