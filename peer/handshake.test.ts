// The stand-in's handshake: version reply, token check, and each business's
// initialisation with its collections pushed before the reply.
import { describe, expect, it } from 'vitest'
import { AUTH_REFUSED, BUSINESS_UNAVAILABLE, NOT_SIGNED_IN } from './handshake'
import { peerPerTest, type Json } from './testing/testPeer'
import { MessageCode } from '../web/foundation/messageCodes'
import { WEB_VERSION } from '../web/build-plugins'

const stand = peerPerTest()

describe('stand-in handshake', () => {
  it('reports the web version it serves and initialises anyone', async () => {
    const peer = await stand.start()
    const c = await stand.connect(peer.wsUrl('4500'))
    const v = await c.reply({ c: MessageCode.MESSAGE_VERSION, b: 0, prod: false, deviceType: 0, web: { version: WEB_VERSION } })
    expect(v.status).toBe(true)
    expect(v.web.version).toBe(WEB_VERSION)
    expect(v).not.toHaveProperty('android')
    expect((await c.reply({ c: MessageCode.MESSAGE_INIT, b: 0 })).status).toBe(true)
  })

  it('accepts only a token issued for that user and company', async () => {
    const peer = await stand.start()
    const token = peer.sessions.issue(1, '4500')
    const cases: [string, string | undefined, number, string, boolean][] = [
      ['issued token', '4500', 1, token, true],
      ['another user id', '4500', 2, token, false],
      ['another company socket', '4501', 1, token, false],
      ['socket without a code', undefined, 1, token, false],
      ['unknown token', '4500', 1, 'x'.repeat(43), false],
      ['empty token', '4500', 1, '', false],
    ]
    for (const [name, code, uid, tk, ok] of cases) {
      const c = await stand.connect(peer.wsUrl(code))
      const a = await c.reply({ c: MessageCode.MESSAGE_AUTH, b: 0, uid, tk })
      expect(a.status, name).toBe(ok)
      if (!ok) expect(a.error, name).toBe(AUTH_REFUSED)
      const init = await c.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
      expect(init.status, name).toBe(ok)
      if (!ok) expect(init.error, name).toBe(NOT_SIGNED_IN)
    }
  })

  it('pushes the system collections before the system reply and never sends secrets', async () => {
    const peer = await stand.start()
    const c = await stand.signedIn(peer)
    const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
    expect(frames.map((f) => f.c)).toEqual([MessageCode.MESSAGE_STORE_SYNC, MessageCode.MESSAGE_INIT_ADMIN])
    const [sync, reply] = frames
    expect(sync.b).toBe(0)
    expect(sync.updates.map((u: Json) => [u.b, u.k, u.o])).toEqual([
      [0, 'allUsers', 2],
      [0, 'allPermissions', 2],
      [0, 'allUsersPermissions', 2],
      [0, 'adminUser', 2],
      [0, 'adminPermissions', 2],
    ])
    expect(reply).toMatchObject({ status: true, paymentBusinessId: 1, expensesBusinessId: 5, payrollBusinessId: 6 })
    expect(reply.businesses.map((b: Json) => [b.id, b.type])).toEqual([
      [0, 0], [1, 2], [2, 6], [3, 1], [4, 5], [5, 3], [6, 4], [7, 8], [8, 10], [9, 11],
    ])
    expect(reply.users['3']).toBe('Akinyi Cashier')
    expect(reply.user).toMatchObject({ id: 1, level: 1, isLogin: true, pin: 0, password: '' })

    const everyUser = [reply.user, sync.updates[3].p, ...Object.values<Json>(sync.updates[0].p)]
    for (const u of everyUser) expect([u.pin, u.password]).toEqual([0, ''])

    const pay = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 1 })
    expect(pay.map((f) => f.c)).toEqual([MessageCode.MESSAGE_STORE_SYNC, MessageCode.MESSAGE_INIT_ADMIN])
    const providers = pay[0].updates.find((u: Json) => u.k === 'providerModels').p
    for (const p of Object.values<Json>(providers)) expect(p.account4).toBe('')
  })

  it('shows a user bound to one business only that business, the system business and the payments made to it', async () => {
    const peer = await stand.start()
    const c = await stand.signedIn(peer, 3)
    const sys = await c.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
    expect(sys.businesses.map((b: Json) => b.id)).toEqual([0, 1, 2])
    expect((await c.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 2 })).status).toBe(true)
    expect(await c.reply({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 3 })).toMatchObject({ status: false, error: BUSINESS_UNAVAILABLE })
  })

  it.each([
    ['the super user', 1, ['+254700000001', '+254700000002', '+254700000003', '+254700000004']],
    ['a manager', 2, ['+254700000001', '+254700000002', '+254700000003', '+254700000004']],
    ['a cashier', 3, ['', '', '+254700000003', '']],
    ['a car washer', 4, ['', '', '', '+254700000004']],
  ])('sends other staff members’ phone numbers to administrators only: %s', async (_name, uid, phones) => {
    const peer = await stand.start()
    const c = await stand.signedIn(peer, uid)
    const [sync, reply] = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
    const staff = (updates: Json[]) => Object.values<Json>(updates.find((u: Json) => u.k === 'allUsers')!.p).map((u) => u.phone)
    expect(staff(sync.updates)).toEqual(phones)
    expect(sync.updates.filter((u: Json) => u.k === 'allUsers')).toHaveLength(1)
    expect(reply.user.phone).toBe(`+25470000000${uid}`)
    // nor by asking for the staff list by range
    const range = await c.request({
      c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
      b: 0,
      request: { dataReady: false, dataError: '', keys: ['allUsers'], searchFields: [], filters: [], existingKeys: [], lastId: 0, pageSize: 0, startDate: '', endDate: '' },
    })
    expect(staff(range[0].updates)).toEqual(phones)
  })
})
