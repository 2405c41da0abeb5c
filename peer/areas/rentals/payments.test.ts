// Rent payments, repairs and penalties in the stand-in: codes unique and
// upper-case, payments only for a unit's current tenant, a repair's status
// change and its form, penalties through the generic request, and the
// tenant's balance pushed with each change before the reply.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StoreOp } from '../../../web/foundation/business/types'
import { seedDemoCompany } from '../../seed'
import { fixedToday, peerPerTest, type Json, type PeerClient } from '../../testing/testPeer'
import { AMOUNT_TOO_SMALL, BAD_CODE, BAD_PENALTY, CODE_TAKEN, FORMER_TENANT, NOT_CURRENT_TENANT, REPAIR_NOT_FOUND, TENANT_NOT_FOUND } from './index'

const stand = peerPerTest()
const RENTALS = 3
fixedToday(new Date(2026, 2, 15, 12, 0, 0))
const start = () => stand.start({ company: seedDemoCompany(new Date()) })

const updatesOf = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC).flatMap((p) => p.updates as Json[])
const pushed = (frames: Json[], name: string) => updatesOf(frames).filter((u) => u.k === name).flatMap((u) => Object.values<Json>(u.p))
async function held(c: PeerClient) {
  const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: RENTALS })
  const byId = (name: string) => Object.fromEntries(pushed(frames, name).map((r) => [r.id, r])) as Record<number, Json>
  return { tenants: byId('tenants'), units: byId('units'), payments: byId('payments'), repairs: byId('repairs') }
}
const last = (frames: Json[]) => frames.at(-1) as Json

describe('rent payments', () => {
  it('creates a payment for the unit’s current tenant, pushing the payment and the lower balance first; refuses bad ones', async () => {
    const c = await stand.signedIn(await start())
    const { tenants, units, payments } = await held(c)
    const unit = Object.values(units).find((u) => u.tenant > 0 && tenants[u.tenant]?.status === 'active')!
    const taken = Object.values(payments)[0].code
    const pay = (over: Json = {}) => ({ c: MessageCode.MESSAGE_ADMIN_PAYMENT_CREATE, b: RENTALS, id: 0, pid: 0, bid: unit.bid, hid: unit.id, uid: unit.tenant, amount: 19.99, created: '', received: '2026-03-14 10:00:00', name: 'PAYER', code: 'QWE123ABC', ...over })
    const cases: [Json, string][] = [
      [{ code: taken }, CODE_TAKEN],
      [{ code: 'abc123' }, BAD_CODE],
      [{ code: 'ABC12' }, BAD_CODE],
      [{ amount: 0.004 }, AMOUNT_TOO_SMALL],
      [{ uid: FORMER_TENANT.id }, NOT_CURRENT_TENANT],
      [{ uid: 0 }, NOT_CURRENT_TENANT],
    ]
    for (const [over, error] of cases) expect(last(await c.request(pay(over))), JSON.stringify(over)).toMatchObject({ status: false, error })
    const frames = await c.request(pay())
    expect(last(frames)).toMatchObject({ status: true })
    expect(pushed(frames, 'payments')[0]).toMatchObject({ code: 'QWE123ABC', uid: unit.tenant, amount: 19.99 })
    const balanceIn = (f: Json[]) => pushed(f, 'tenants').find((x) => x.id === unit.tenant)!.balance as number
    // A held payment may be corrected (its tenant recomputed); one not held may not.
    const saved = pushed(frames, 'payments')[0]
    const corrected = await c.request({ ...pay({ amount: 520.28 }), ...{ c: MessageCode.MESSAGE_ADMIN_PAYMENT_UPDATE, id: saved.id } })
    expect(last(corrected)).toMatchObject({ status: true })
    // 19.99 corrected to 520.28 lowers the balance by 500.29
    expect(Math.round((balanceIn(frames) - balanceIn(corrected)) * 100)).toBe(50_029)
    expect(last(await c.request({ ...pay({ code: 'NEWCODE9' }), ...{ c: MessageCode.MESSAGE_ADMIN_PAYMENT_UPDATE, id: 99_999 } }))).toMatchObject({ status: false })
  })
})

describe('repairs and penalties', () => {
  it('changes a repair’s status, creates one for a tenant and edits it keeping its tenant', async () => {
    const c = await stand.signedIn(await start())
    const { repairs } = await held(c)
    const r = repairs[1]
    let frames = await c.request({ c: MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, b: RENTALS, rid: r.id, uid: r.uid, repairStatus: 2 })
    expect(pushed(frames, 'repairs')[0]).toMatchObject({ id: r.id, status: 2 })
    expect(last(await c.request({ c: MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, b: RENTALS, rid: 999, uid: r.uid, repairStatus: 1 }))).toMatchObject({ status: false, error: REPAIR_NOT_FOUND })
    const form = { c: MessageCode.MESSAGE_ADMIN_REPAIR_UPDATE, b: RENTALS, id: 0, status: 0, priority: 3, category: 1, cost: 0, created: '', resolved: '', title: 'No water', description: 'Tap dry', remarks: '' }
    expect(last(await c.request({ ...form, uid: 9999 }))).toMatchObject({ status: false, error: TENANT_NOT_FOUND })
    frames = await c.request({ ...form, uid: 10 })
    const made = pushed(frames, 'repairs')[0]
    expect(made).toMatchObject({ uid: 10, title: 'No water', priority: 3 })
    frames = await c.request({ ...form, id: made.id, uid: made.id, title: 'No water at all' })
    expect(pushed(frames, 'repairs')[0]).toMatchObject({ id: made.id, uid: 10, title: 'No water at all' })
  })

  it('fines a tenant through the generic request; deleting the fine gives the balance back; bad fines are refused', async () => {
    const c = await stand.signedIn(await start())
    const upsert = (item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: RENTALS, command: StoreOp.STORE_UPSERT, key: 'penalties', item: { id: 0, uid: 10, status: 0, category: 1, amount: 0.29, created: '', remarks: 'Noise', ...item } })
    for (const [over, error] of [[{ uid: 9999 }, TENANT_NOT_FOUND], [{ amount: 0 }, AMOUNT_TOO_SMALL], [{ category: 4 }, BAD_PENALTY], [{ status: 2 }, BAD_PENALTY]] as [Json, string][]) {
      expect(last(await c.request(upsert(over))), JSON.stringify(over)).toMatchObject({ status: false, error })
    }
    let frames = await c.request(upsert({}))
    const fine = pushed(frames, 'penalties')[0]
    expect(fine.created > '2000').toBe(true)
    const fined = pushed(frames, 'tenants')[0]
    expect(fined.id).toBe(10)
    frames = await c.request(upsert({ ...fine, status: 1 }))
    expect(Math.round((fined.balance - pushed(frames, 'tenants')[0].balance) * 100)).toBe(29)
    frames = await c.request(upsert({ ...fine, status: 0 }))
    expect(pushed(frames, 'tenants')[0].balance).toBe(fined.balance)
  })
})
