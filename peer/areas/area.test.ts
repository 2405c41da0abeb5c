// How areas plug into the stand-in: their handlers run only for a live
// session that may open a business of their type, two areas may answer one
// code for their own types, changes reach every session of the business
// before the reply, and seeds fill only businesses that hold nothing yet.
import { describe, expect, it } from 'vitest'
import { SFSObject, objectToSfs } from '../../web/foundation/sfs/index'
import { MessageCode } from '../../web/foundation/messageCodes'
import { ModuleType } from '../../web/foundation/business/types'
import { ReplyError } from '../messageService'
import { BUSINESS_UNAVAILABLE, NOT_SIGNED_IN } from '../handshake'
import { business, DemoCompany } from '../company'
import { peerPerTest, type Json } from '../testing/testPeer'
import { installArea, NOT_FOR_THIS_BUSINESS, type AreaHandler } from './area'

const stand = peerPerTest()

// Codes the car wash's own stand-in area leaves unanswered, so the test's
// handlers are the only ones for the demo car wash.
const CODE = MessageCode.MESSAGE_ADMIN_CARWASH_MANUAL_CHANGES
const REMOVE = MessageCode.MESSAGE_ADMIN_CARWASH_STK_PUSH
const WASH = 7 // Sparkle Car Wash in the demo company
const POS = 2
const NO_SUCH_WASH = 'No such wash.'

/** A car-wash area that records washes and removes them. */
const carWash: Record<number, AreaHandler> = {
  [CODE]: (req, ctx) => {
    const plate = req.getUtfString('plate') ?? ''
    if (plate === '') throw new ReplyError(NO_SUCH_WASH)
    const wash = objectToSfs({ id: 7, plate, by: ctx.user.id, business: ctx.business.name })
    ctx.save('washes', [[7, wash]])
    return { id: 7 }
  },
  [REMOVE]: (req, ctx) => {
    if (ctx.remove('washes', [req.getLong('id') ?? 0]).length === 0) throw new ReplyError(NO_SUCH_WASH)
  },
}

const pushes = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined)

describe('areas of the stand-in', () => {
  it.each([
    ['no session', undefined, WASH, { plate: 'KDA 123A' }, NOT_SIGNED_IN],
    ['a session bound to another business', 3, WASH, { plate: 'KDA 123A' }, BUSINESS_UNAVAILABLE],
    ['a business of another type', 1, POS, { plate: 'KDA 123A' }, NOT_FOR_THIS_BUSINESS],
    ['a refusal of the handler', 4, WASH, {}, NO_SUCH_WASH],
  ])('refuses a request with %s before anything is kept', async (_name, uid, b, body, error) => {
    const peer = await stand.start()
    installArea(peer, { moduleType: ModuleType.SUITE_USER_CARWASH, requests: carWash })
    const c = uid === undefined ? await stand.connect(peer.wsUrl('4500')) : await stand.signedIn(peer, uid)
    expect(await c.request({ c: CODE, b, ...body })).toEqual([expect.objectContaining({ status: false, error })])
    expect(peer.company.collectionsOf(b).has('washes')).toBe(false)
  })

  it('saves and removes through the area, pushed to every session of the business before the reply', async () => {
    const peer = await stand.start()
    installArea(peer, { moduleType: ModuleType.SUITE_USER_CARWASH, requests: carWash })
    const washer = await stand.signedIn(peer, 4)
    const admin = await stand.signedIn(peer, 1)
    const cashier = await stand.signedIn(peer, 3) // business 2 only

    const saved = await washer.request({ c: CODE, b: WASH, plate: 'KDA 123A' })
    expect(saved.map((f) => (f.r === undefined ? 'push' : 'reply'))).toEqual(['push', 'reply'])
    expect(saved[1]).toMatchObject({ status: true, id: 7 })
    expect(pushes(saved)[0].updates).toEqual([{ b: WASH, k: 'washes', o: 2, p: { '7': { id: 7, plate: 'KDA 123A', by: 4, business: 'Sparkle Car Wash' } } }])

    const removed = await washer.request({ c: REMOVE, b: WASH, id: 7 })
    expect(pushes(removed)[0].updates).toEqual([{ b: WASH, k: 'washes', o: 4, p: { '7': {} } }])
    expect(await washer.reply({ c: REMOVE, b: WASH, id: 7 })).toMatchObject({ status: false, error: NO_SUCH_WASH })
    expect(peer.company.collectionsOf(WASH).get('washes')).toEqual({ kind: 'records', records: new Map() })

    await admin.reply({ c: MessageCode.MESSAGE_PING, t: 1 }) // everything pushed before has arrived
    expect(pushes(admin.got)).toHaveLength(2)
    expect(pushes(cashier.got)).toEqual([])
  })

  it('lets two areas answer one code, each for its own module type, and refuses a second handler for the same type', async () => {
    const peer = await stand.start()
    const answer = (who: string): AreaHandler => () => ({ who })
    installArea(peer, { moduleType: ModuleType.SUITE_USER_CARWASH, requests: { [CODE]: answer('car wash') } })
    installArea(peer, { moduleType: ModuleType.SUITE_USER_POS, requests: { [CODE]: answer('shop') } })
    const admin = await stand.signedIn(peer, 1)
    expect((await admin.reply({ c: CODE, b: WASH })).who).toBe('car wash')
    expect((await admin.reply({ c: CODE, b: POS })).who).toBe('shop')
    expect((await admin.reply({ c: CODE, b: 4 })).error).toBe(NOT_FOR_THIS_BUSINESS)
    expect(() => installArea(peer, { moduleType: ModuleType.SUITE_USER_POS, requests: { [CODE]: answer('again') } })).toThrow(/two areas/)
  })

  it('seeds only the businesses of its type that hold nothing yet, and registers its range collections', async () => {
    // A module type that no area of the stand-in seeds, so only this test's area fills it.
    const company = new DemoCompany()
    company.setBusinesses([
      business(0, ModuleType.SUITE_USER_ADMIN, 'System'),
      business(7, ModuleType.SUITE_USER_FLEET, 'Fresh wash'),
      business(8, ModuleType.SUITE_USER_FLEET, 'Wash with data'),
      business(9, ModuleType.SUITE_USER_POS, 'Shop'),
    ])
    const kept = new SFSObject()
    company.collectionsOf(8).set('washes', { kind: 'dict', record: kept })
    const peer = await stand.start({ company })
    const seeded: number[] = []
    installArea(peer, {
      moduleType: ModuleType.SUITE_USER_FLEET,
      seed: (b, c) => {
        seeded.push(b.id)
        c.collectionsOf(b.id).set('washes', { kind: 'records', records: new Map([['1', objectToSfs({ id: 1, day: '2026-01-10 09:00:00' })]]) })
      },
      collections: { washes: { dateField: 'day' } },
    })
    expect(seeded).toEqual([7])
    expect(company.collectionsOf(8).get('washes')).toEqual({ kind: 'dict', record: kept })
    expect(peer.collectionRules.get(ModuleType.SUITE_USER_FLEET, 'washes')).toEqual({ dateField: 'day' })
  })
})
