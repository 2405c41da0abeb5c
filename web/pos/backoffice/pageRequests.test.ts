// The sessions page's range requests: the window's sessions without those
// held (the current one is asked for again), the deposits of every customer
// with those held inside the window left out, and the end of each request
// reported once whatever its outcome.
import { describe, expect, it } from 'vitest'
import { posFixture } from '../../testing/pos/posFixture'
import { requestWindowDeposits, requestWindowSessions } from './pageRequests'

function shop() {
  const f = posFixture({ now: new Date(2026, 0, 15, 0, 30) })
  f.push(
    { k: 'activeSession', p: { session: 31 } },
    { k: 'sessions', p: { '30': { id: 30, started: '2026-01-14 06:00:00' }, '31': { id: 31, started: '2026-01-15 00:10:00' } } },
    {
      k: 'customerDeposits',
      p: { '5': { id: 5, amount: 100, created: '2026-01-05 23:59:59' }, '6': { id: 6, amount: 100, created: '2026-01-06 00:00:00' }, '7': { id: 7, amount: 100, created: '2026-01-15 00:20:00' } },
    },
  )
  return f
}

describe('sessions page range requests', () => {
  it('asks for the window from local midnight N − 1 days ago to the end of today, the current session again', () => {
    const f = shop()
    const done: boolean[] = []
    requestWindowSessions(f.store, new Date(2026, 0, 15, 0, 30), 10, (ok) => done.push(ok))
    expect(f.sent[0].json.request).toMatchObject({ keys: ['sessions'], existingKeys: [30], startDate: '2026-01-06 00:00:00', endDate: '2026-01-15 23:59:59.999' })
    f.fail('busy')
    expect(done).toEqual([false])
    requestWindowSessions(f.store, new Date(2026, 0, 15, 0, 30), 7, (ok) => done.push(ok))
    f.reply({})
    expect(done).toEqual([false, true])
  })

  it('asks for every customer\'s deposits, leaving out those held inside the window', () => {
    const f = shop()
    requestWindowDeposits(f.store, new Date(2026, 0, 15, 0, 30), 10)
    expect(f.sent[0].json.request).toMatchObject({ keys: ['customerDeposits'], filters: [0], existingKeys: [6, 7], startDate: '2026-01-06 00:00:00' })
  })

  it('reports a request that could not leave as over', () => {
    const f = posFixture({ connected: false })
    const done: boolean[] = []
    expect(requestWindowSessions(f.store, new Date(2026, 0, 15), 10, (ok) => done.push(ok))).toBe(0)
    expect(done).toEqual([false])
  })
})
