// The deliveries page's day rule, the session chosen by itself, and the
// lists it shows.
import { describe, expect, it } from 'vitest'
import { Delivery, PosSession, PosSupplier } from '../core/records/index'
import { clampedDay, createdText, deliveriesOfSession, loneSession, sessionLabel, sessionsOfDay, suppliersMatching } from './deliveryPage'

const session = (id: number, started: string, status = 1) => Object.assign(new PosSession(), { id, started, status })

describe('the day the deliveries page looks at', () => {
  it.each([
    ['', '2026-03-02 06:00:00', '2026-03-02', 'an empty day takes the active session\'s'],
    ['2026-03-05', '2026-03-02 06:00:00', '2026-03-02', 'a later day is brought back to it'],
    ['2026-02-27', '2026-03-02 06:00:00', '2026-02-27', 'an earlier day stays'],
    ['2026-03-02', '2026-03-02 23:30:00', '2026-03-02', 'the same day stays'],
    ['2026-03-05', '', '2026-03-05', 'without an active session the day stays'],
  ])('%j with the session of %j → %j (%s)', (day, created, expected) => {
    expect(clampedDay(day, created)).toBe(expected)
  })
})

describe('the day\'s sessions', () => {
  const sessions = [session(31, '2026-03-02 18:00:00'), session(30, '2026-03-02 06:00:00', 0), session(29, '2026-03-01 06:00:00')]

  it('lists the sessions that started that day by id, and chooses a lone one only when not chosen', () => {
    expect(sessionsOfDay(sessions, '2026-03-02').map((s) => s.id)).toEqual([30, 31])
    const lone = sessionsOfDay(sessions, '2026-03-01')
    expect([loneSession(lone, 0), loneSession(lone, 29), loneSession(sessionsOfDay(sessions, '2026-03-02'), 0), loneSession([], 0)]).toEqual([29, 0, 0, 0])
  })

  it('labels a session with its start and a dot when live', () => {
    expect(sessionLabel(sessions[1])).toBe('#30 - 06:00 AM 🟢')
    expect(sessionLabel(sessions[0])).toBe('#31 - 06:00 PM ')
  })
})

describe('deliveries and suppliers listed', () => {
  it('lists a session\'s deliveries newest first, with when they were made', () => {
    const d = (id: number, s: number, created = '') => Object.assign(new Delivery(), { id, session: s, created })
    expect(deliveriesOfSession([d(4, 30), d(9, 30), d(7, 31)], 30).map((x) => x.id)).toEqual([9, 4])
    expect([createdText('2026-03-02 06:30:00'), createdText(''), createdText('soon')]).toEqual(['Mar 2, 06:30 AM', '-', '-'])
  })

  it('finds suppliers by name or id, by name', () => {
    const s = (id: number, name: string) => Object.assign(new PosSupplier(), { id, name })
    const all = [s(12, 'Pwani Distributors'), s(3, 'Best Supplies & Co.'), s(21, 'Jiko Bakers')]
    expect(suppliersMatching(all, '').map((x) => x.id)).toEqual([3, 21, 12])
    expect(suppliersMatching(all, ' BEST').map((x) => x.id)).toEqual([3])
    expect(suppliersMatching(all, '2').map((x) => x.id)).toEqual([21, 12])
  })
})
