// The cash drawer page's own reckoning: amounts typed as text, the sessions
// a day offers, the session kept chosen as that list changes, and the
// audit tab's rows.
import { describe, expect, it } from 'vitest'
import { DrawerAudit, DrawerEntry, PosSession } from '../core/records/index'
import { auditRows, chooseSession, clampDay, clockTime, countText, parseCents, recordBlockedText, sessionFetchRange, sessionOption, sessionsOfDay, shiftDay, showDateTime } from './drawerModel'

describe('amounts typed as text', () => {
  it.each([
    ['12.5', 1250],
    ['12,50', 1250],
    ['7', 700],
    ['0.05', 5],
    ['', 0],
    ['  3.1 ', 310],
    ['12,3', 1230],
    ['999999999999.99', 99_999_999_999_999],
  ])('%j is %d cents', (text, cents) => expect(parseCents(text)).toBe(cents))

  it.each(['12.', '.5', '-3', '1.234', '12.345', '1,000.00', 'abc', '1e3', '1234567890123', '1234567890123.00'])('%j is refused', (text) => {
    expect(parseCents(text)).toBeNull()
  })
})

const session = (id: number, started: string, stopped = '', status = stopped === '' ? 0 : 1) => Object.assign(new PosSession(), { id, started, stopped, status })

describe('sessions offered on a day', () => {
  // Monday 2026-01-12 … Wednesday 2026-01-14
  const live = session(40, '2026-01-12 06:00:00')
  const stoppedTuesday = session(41, '2026-01-12 18:00:00', '2026-01-13 00:30:00')
  const sameDay = session(39, '2026-01-12 06:00:00', '2026-01-12 22:00:00')
  const noStopText = session(38, '2026-01-11 06:00:00', '', 1)
  const unstarted = session(37, '')
  // Stopped on Sunday and resumed: live again, its old stop text kept.
  const resumed = session(36, '2026-01-11 07:00:00', '2026-01-11 20:00:00', 0)
  const all = [sameDay, live, stoppedTuesday, noStopText, unstarted, resumed]

  it.each([
    ['2026-01-11', [38, 36]],
    ['2026-01-12', [41, 40, 39, 38, 36]],
    ['2026-01-13', [41, 40, 38, 36]],
    ['2026-01-14', [40, 38, 36]],
  ])('on %s: %j', (day, ids) => {
    expect(sessionsOfDay(all, day).map((s) => s.id)).toEqual(ids)
  })
})

describe('the session chosen when the day\'s list changes', () => {
  const list = (...ids: number[]) => ids.map((id) => ({ id }))
  it.each([
    { name: 'no session that day', offered: [], current: 30, active: 31, loading: false, chosen: 0 },
    { name: 'no session yet while loading keeps the choice', offered: [], current: 30, active: 31, loading: true, chosen: 30 },
    { name: 'the chosen one listed stays', offered: list(32, 30), current: 30, active: 32, loading: false, chosen: 30 },
    { name: 'the active one when the chosen one is not listed', offered: list(33, 32, 31), current: 30, active: 32, loading: false, chosen: 32 },
    { name: 'the newest when neither is listed', offered: list(29, 28), current: 30, active: 32, loading: false, chosen: 29 },
    { name: 'the newest with no active session', offered: list(29, 28), current: 0, active: 0, loading: false, chosen: 29 },
  ])('$name', ({ offered, current, active, loading, chosen }) => {
    expect(chooseSession(offered, current, active, loading)).toBe(chosen)
  })
})

describe('days of the page', () => {
  it('steps across month ends and keeps the day at today at most', () => {
    expect([shiftDay('2026-03-01', -1), shiftDay('2025-12-31', 1)]).toEqual(['2026-02-28', '2026-01-01'])
    expect([clampDay('2026-01-20', '2026-01-15'), clampDay('2026-01-10', '2026-01-15'), clampDay('', '2026-01-15')]).toEqual(['2026-01-15', '2026-01-10', '2026-01-15'])
    // Text that only contains a date is not a day: kept as it is when stepping, today when clamped.
    expect([shiftDay('12026-03-01', -1), shiftDay('2026-03-011', -1)]).toEqual(['12026-03-01', '2026-03-011'])
    expect([clampDay('02026-01-10', '2026-01-15'), clampDay('2026-01-100', '2026-01-15')]).toEqual(['2026-01-15', '2026-01-15'])
    expect(sessionFetchRange('2026-03-05')).toEqual({ start: '2026-02-03 00:00:00', end: '2026-03-05 23:59:59' })
  })

  it('says why cash cannot be recorded in a session other than the active one', () => {
    expect(recordBlockedText(30, 30)).toBe('')
    expect(recordBlockedText(29, 30)).toBe('Cash movements can only be recorded in the active session #30.')
    expect(recordBlockedText(29, 0)).toBe('Start or resume a session before recording cash.')
    expect(recordBlockedText(0, 0)).toBe('Start or resume a session before recording cash.')
  })
})

describe('audit rows', () => {
  it('merges entries and audit records newest first, with labels, changes and kick failures', () => {
    const entry = Object.assign(new DrawerEntry(), { id: 1, created: '2026-01-15 09:00:00', credit: 1250, debit: 0, note: 'M-Pesa deposit', username: 'Otieno' })
    const kicked = Object.assign(new DrawerEntry(), { id: 2, created: '2026-01-15 11:00:00', credit: 0, debit: 500, kickError: 'paper jam' })
    const set = Object.assign(new DrawerAudit(), { id: 1, created: '2026-01-15 10:00:00', action: 'opening.set', old: '', new: '50.00', detail: 'manual' })
    const other = Object.assign(new DrawerAudit(), { id: 2, created: 'garbled', action: 'drawer.recount' })
    const deleted = Object.assign(new DrawerAudit(), { id: 3, created: '2026-01-15 08:00:00', action: 'entry.delete', old: '12.50', new: '', detail: '' })
    const rows = auditRows({ entries: [entry, kicked], audit: [set, other, deleted] })
    expect(rows.map((r) => [r.key, r.label, r.change, r.detail])).toEqual([
      ['entry-2', 'Drawer open', '+0.00 / −5.00', 'Kick failed: paper jam'],
      ['audit-1', 'Opening set', '— → 50.00', 'manual'],
      ['entry-1', 'Drawer open', '+12.50 / −0.00', 'M-Pesa deposit'],
      ['audit-3', 'Entry deleted', '12.50 → —', ''],
      ['audit-2', 'drawer.recount', '', ''],
    ])
  })
})

describe('labels of the page', () => {
  it('names a session by its number and start time, marking a live one', () => {
    expect(sessionOption({ id: 40, started: '2026-01-12 06:05:09', status: 0 })).toBe('#40 · 06:05:09 · live')
    expect(sessionOption({ id: 41, started: '2026-01-12 18:00:00', status: 1 })).toBe('#41 · 18:00:00')
    expect([countText(3, 'entries'), countText(0, 'events')]).toEqual(['3 entries', '0 events'])
  })

  it.each([
    ['2026-01-15 09:05:07', '09:05:07'],
    ['2026-01-15T09:05:07', '09:05:07'],
    ['2026-01-15', ''],
    ['2026-01-15_09:05:07', ''],
    ['x2026-01-15 09:05:07', ''],
    ['', ''],
  ])('the clock time of %j is %j', (text, time) => expect(clockTime(text)).toBe(time))

  it('shows a dash for no time and an unreadable time as it came', () => {
    expect([showDateTime(''), showDateTime('garbled')]).toEqual(['—', 'garbled'])
  })
})
