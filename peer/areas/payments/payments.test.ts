// The demo payments business: what its initialisation pushes (and that no
// PIN of a payment method goes out), and its transactions by range.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { PAYBILL, TILL } from './seed'

const stand = peerPerTest()
const PAYMENTS = 1

async function admin() {
  // Made at a fixed local time, so that the seeded month of payments has known dates.
  const peer = await stand.start({ company: seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0)) })
  const c = await stand.connect(peer.wsUrl('4500'))
  await c.reply({ c: MessageCode.MESSAGE_AUTH, uid: 1, tk: peer.sessions.issue(1, '4500') })
  return c
}

const range = (fields: Json) => ({
  c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
  b: PAYMENTS,
  request: { dataReady: false, dataError: '', keys: ['transactions'], searchFields: [], filters: [], existingKeys: [], lastId: 0, pageSize: 0, startDate: '', endDate: '', ...fields },
})

describe('the payments area of the stand-in', () => {
  it('initialises the payments business with its methods, their configuration and transactions, without any PIN', async () => {
    const c = await admin()
    const [sync, reply] = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: PAYMENTS })
    expect(reply.status).toBe(true)
    const collections = Object.fromEntries(sync.updates.map((u: Json) => [u.k, u.p]))
    expect(Object.keys(collections)).toEqual(['categories', 'providerModels', 'providerConfigs', 'transactions'])
    expect(Object.keys(collections.categories)).toHaveLength(11)
    expect(Object.values<Json>(collections.providerModels).map((p) => [p.id, p.category, p.name, p.account4])).toEqual([
      [1, 1, 'Cash', ''],
      [TILL, 7, 'Duka Kuu Till', ''],
      [PAYBILL, 6, 'Riverside Paybill', ''],
    ])
    expect(Object.values<Json>(collections.providerConfigs).map((p) => [p.id, p.pin, p.pin2])).toEqual([
      [TILL, '', ''],
      [PAYBILL, '', ''],
    ])
    const transactions = Object.values<Json>(collections.transactions)
    expect(transactions.length).toBeGreaterThan(3)
    expect(Object.keys(transactions[0])).toEqual([
      'id', 'status', 'mode', 'subtype', 'bank', 'flags', 'provider', 'uid', 'bid', 'aid', 'amount', 'created', 'processed', 'completed',
      'cancelled', 'name', 'reference', 'phone', 'kid', 'paybill', 'till', 'account', 'remarks', 'details', 'cumulativeBalance',
    ])
  })

  it.each([
    ['the till’s payments of the month', { filters: [TILL], startDate: '2026-02-15 00:00:00', endDate: '2026-03-15 23:59:59' }, [1, 3, 5, 6]],
    ['without those already held', { filters: [TILL], startDate: '2026-02-15', endDate: '2026-03-15', existingKeys: [1, 6] }, [3, 5]],
    ['the paybill’s payments of the last week', { filters: [PAYBILL], startDate: '2026-03-08 00:00:00', endDate: '2026-03-15 23:59:59' }, [4]],
    ['a payment completed in the range though made the day before', { filters: [PAYBILL], startDate: '2026-02-19', endDate: '2026-02-19' }, [2]],
    ['nothing on a day when it was only made', { filters: [PAYBILL], startDate: '2026-02-18', endDate: '2026-02-18' }, []],
    ['every method’s payments of the last fortnight', { startDate: '2026-03-01 00:00:00', endDate: '2026-03-15 23:59:59' }, [3, 4, 5, 6]],
  ])('selects %s', async (_name, fields, ids) => {
    const c = await admin()
    const frames = await c.request(range(fields))
    expect(frames[frames.length - 1].status).toBe(true)
    const selected = frames.length === 2 ? Object.keys(frames[0].updates[0].p).map(Number) : []
    expect(selected).toEqual(ids)
  })
})
