// The shifted calendar a file's fixtures, stand-in and pages share: "now"
// moves by the offset, every other date is Node's own, and the real calendar
// comes back.
import { afterEach, describe, expect, it } from 'vitest'
import { FIXED_NOW, shiftCalendar } from './fixed-clock'

const RealDate = Date
let restore: (() => void) | undefined
afterEach(() => restore?.())

describe('shiftCalendar', () => {
  it('moves now by the offset and leaves every other date as it is', () => {
    const offset = FIXED_NOW.getTime() - RealDate.now()
    const before = RealDate.now()
    restore = shiftCalendar(offset)
    const now = new Date()
    const after = RealDate.now()
    for (const t of [now.getTime(), Date.now(), Date.parse(Date())]) {
      // Date() has whole seconds.
      expect(t).toBeGreaterThanOrEqual(before + offset - 1000)
      expect(t).toBeLessThanOrEqual(after + offset)
    }
    expect(now.getFullYear()).toBe(2026)
    expect(now.getMonth()).toBe(2)
    expect(now.getDate()).toBe(18)
    expect(now).toBeInstanceOf(Date)
    expect(now).toBeInstanceOf(RealDate)
    expect(new Date(2026, 11, 31, 23, 59, 50).getTime()).toBe(new RealDate(2026, 11, 31, 23, 59, 50).getTime())
    expect(new Date('2026-01-05T00:00:00Z').toISOString()).toBe('2026-01-05T00:00:00.000Z')
    expect(Date.UTC(2026, 0, 1)).toBe(RealDate.UTC(2026, 0, 1))
  })

  it('puts the real calendar back', () => {
    shiftCalendar(-1e12)()
    expect(Date).toBe(RealDate)
    expect(Math.abs(new Date().getTime() - RealDate.now())).toBeLessThan(1000)
  })
})
