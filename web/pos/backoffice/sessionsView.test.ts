// The sessions page's current session, its cashiers, the list of the others
// and the hand-over of a session to the sales page.
import { describe, expect, it } from 'vitest'
import { parseJsonToSfs } from '../../foundation/sfs/index'
import { PosSession } from '../core/records/index'
import { currentSession, handOverSession, listedSessions, methodName, sessionCashiers, userName } from './sessionsView'

const session = (id: number, details: Uint8Array = new Uint8Array(0)) => Object.assign(new PosSession(), { id, started: `2026-01-1${id % 10} 06:00:00`, details })

describe('sessions page view', () => {
  it('lists every held session but the current one, newest first; with no current session, all of them', () => {
    const held = new Map([30, 32, 31].map((id) => [id, session(id)]))
    expect(currentSession(held, 31)?.id).toBe(31)
    expect(listedSessions(held.values(), 31).map((s) => s.id)).toEqual([32, 30])
    expect(currentSession(held, 0)).toBeNull()
    expect(currentSession(held, 99)).toBeNull()
    expect(listedSessions(held.values(), 0).map((s) => s.id)).toEqual([32, 31, 30])
  })

  it('reads the cashiers of a session and none from details it cannot read', () => {
    const details = parseJsonToSfs('{"cashiers":{"3":{"id":3},"2":{"id":2}}}').toBinary()
    expect(sessionCashiers(session(30, details)).sort()).toEqual([2, 3])
    expect(sessionCashiers(session(30, new Uint8Array([0x12, 0xff, 0x01])))).toEqual([])
    expect(sessionCashiers(null)).toEqual([])
    const users = new Map([[3, 'Akinyi Cashier']])
    expect([userName(users, 3), userName(users, 9), methodName(new Map(), 4)]).toEqual(['Akinyi Cashier', 'User 9', 'Method 4'])
  })

  it('hands a session over to the sales page with its start day, leaving the cashier filter as it is', () => {
    const nav = { selectedDate: '', selectedSessionId: 0, selectedUserId: -1 }
    expect(handOverSession(nav, '2', Object.assign(new PosSession(), { id: 31, started: '2026-01-14 22:10:00' }))).toBe('/pos/2/sales')
    expect(nav).toEqual({ selectedDate: '2026-01-14', selectedSessionId: 31, selectedUserId: -1 })
  })
})
