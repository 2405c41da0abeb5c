// The sessions pages' texts and figures, as tables of cases.
import { describe, expect, it } from 'vitest'
import type { LiveSession } from './records'
import {
  clientLabel,
  displayName,
  identityLine,
  initials,
  listedSessions,
  othersOf,
  portalBusinessLabel,
  relativeSeconds,
  relativeTime,
  roleLabel,
  sessionFigures,
  disconnectQuestion,
} from './sessionsView'

const base: LiveSession = {
  id: 1, uid: 0, username: '', level: 2, kind: 'staff', ip: '', remote: '', userAgent: '', os: '', device: 0, version: '',
  connected: '', lastSeen: '', portalAccountId: 0, portalKind: '', portalBusiness: 0, portalLocalId: 0, portalBusinessName: '',
  portalPhone: '', isSelf: false,
}
const s = (extra: Partial<LiveSession>): LiveSession => ({ ...base, ...extra })

describe('relative times', () => {
  it.each([
    [0, 'just now'],
    [9, 'just now'],
    [45, '45s ago'],
    [600, '10m ago'],
    [3725, '1h 2m ago'],
    [7200, '2h 0m ago'],
    [90000, '1d 1h ago'],
  ])('%i s reads %s', (seconds, text) => expect(relativeSeconds(seconds)).toBe(text))

  it('reads service local times against the clock, and shows a dash for times it cannot read', () => {
    const now = new Date(2026, 11, 17, 10, 0, 0).getTime()
    expect(relativeTime('2026-12-17 09:59:15', now)).toBe('45s ago')
    expect(relativeTime('', now)).toBe('—')
    expect(relativeTime('garbage', now)).toBe('—')
    expect(relativeTime('1970-01-01 00:00:00', now)).toBe('—')
  })
})

describe('initials', () => {
  it.each([
    ['', '?'],
    ['   ', '?'],
    ['Akinyi', 'AK'],
    ['wanjiku admin', 'WA'],
    ['a', 'A'],
  ])('%j → %s', (name, text) => expect(initials(name)).toBe(text))
})

describe('names, roles and labels', () => {
  it.each([
    [s({ username: 'mary' }), 'mary', 'Admin user', 'UID - · Session #1'],
    [s({ uid: 12, level: 1 }), 'User #12', 'Administrator', 'UID 12 · Session #1'],
    [s({ id: 9 }), 'Session #9', 'Admin user', 'UID - · Session #9'],
    [s({ kind: 'portal', portalKind: 'water', portalAccountId: 5 }), 'Portal water #5', 'Portal · water', 'Account 5 · Session #1'],
    [s({ kind: 'portal', id: 4 }), 'Portal customer #4', 'Portal · customer', 'Account - · Session #4'],
  ])('%#: %s', (session, name, role, identity) => {
    expect([displayName(session), roleLabel(session), identityLine(session)]).toEqual([name, role, identity])
  })

  it.each([
    [s({ device: 0, version: '1.0.4' }), 'Web browser · 1.0.4'],
    [s({ device: 1 }), 'Android'],
    [s({ device: 2 }), 'iOS'],
    [s({ device: 3, version: '2.1' }), 'Desktop · 2.1'],
    [s({ device: 9 }), 'Unknown device'],
    [s({ device: -1, kind: 'portal' }), 'Customer portal'],
  ])('client label %#: %s', (session, text) => expect(clientLabel(session)).toBe(text))

  it('names the portal business by its own name, the registry, or its id, and asks before disconnecting', () => {
    const names = (id: number) => (id === 3 ? 'Maji Safi' : undefined)
    expect(portalBusinessLabel(s({ portalBusinessName: 'Own', portalBusiness: 3 }), names)).toBe('Own')
    expect(portalBusinessLabel(s({ portalBusiness: 3 }), names)).toBe('Maji Safi')
    expect(portalBusinessLabel(s({ portalBusiness: 8 }), names)).toBe('Business 8')
    expect(portalBusinessLabel(s({}), names)).toBe('Portal business')
    expect(disconnectQuestion(s({ username: 'mary', ip: '10.0.0.2' }))).toBe('Disconnect mary from 10.0.0.2?')
    expect(disconnectQuestion(s({ username: 'mary' }))).toBe('Disconnect mary from this device?')
  })
})

describe('listing and figures', () => {
  const mixed = [
    s({ id: 1, uid: 10, level: 1, connected: '2026-12-17 08:00:00', isSelf: true }),
    s({ id: 2, uid: 10, level: 1, connected: '2026-12-17 09:00:00' }),
    s({ id: 3, uid: 20, level: 3, connected: 'not a time' }),
    s({ id: 4, uid: 0, level: 2, connected: '2026-12-17 07:00:00' }),
    s({ id: 5, kind: 'portal', portalAccountId: 7, portalBusiness: 4, portalKind: 'water', connected: '2026-12-17 08:30:00' }),
    s({ id: 6, kind: 'portal', portalAccountId: 7, portalBusiness: 4, portalKind: 'water' }),
    s({ id: 7, kind: 'portal', portalAccountId: 8, portalBusiness: 5, portalKind: 'tenant' }),
  ]

  it('lists each mode newest first, unreadable times last', () => {
    expect(listedSessions(mixed, false).map((x) => x.id)).toEqual([2, 1, 4, 3])
    expect(listedSessions(mixed, true).map((x) => x.id)).toEqual([5, 6, 7])
  })

  it('counts the four figures of each mode and the others that disconnect-all signs out', () => {
    const staff = listedSessions(mixed, false)
    expect(sessionFigures(staff, false).map((f) => [f.label, f.value])).toEqual([
      ['Staff connections', 4],
      ['Staff', 2],
      ['Administrators', 2],
      ['Other staff', 2],
    ])
    const portal = listedSessions(mixed, true)
    expect(sessionFigures(portal, true).map((f) => [f.label, f.value])).toEqual([
      ['Portal connections', 3],
      ['Customers', 2],
      ['Businesses', 2],
      ['Services', 2],
    ])
    expect([othersOf(staff), othersOf(portal)]).toEqual([3, 3])
  })
})
