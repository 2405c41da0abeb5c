// Runs under TZ=Africa/Nairobi (UTC+3, no daylight saving), so a helper that
// slipped through UTC would be three hours off and show the wrong day.
import { describe, expect, it } from 'vitest'
import { dayOfDateTime as datePrefix, formatDatePart, formatDateTime, formatLocalDate, formatTimePart, localTimeText, parseDateTime, parseLocalDateTime, todayDate } from './date'

const local = (d: Date) => [d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()]

describe('parseDateTime', () => {
  it.each([
    ['2026-03-01 14:30:05', [2026, 3, 1, 14, 30, 5]],
    ['2026-03-01 07:05', [2026, 3, 1, 7, 5, 0]],
    ['2026-03-01 9', [2026, 3, 1, 9, 0, 0]],
    // a date-only text is local midnight, not UTC midnight (03:00 here)
    ['2026-03-01', [2026, 3, 1, 0, 0, 0]],
    ['2026-12-31 23:59:59', [2026, 12, 31, 23, 59, 59]],
    // the second part empty (two spaces): its default, midnight
    ['2026-03-01  ', [2026, 3, 1, 0, 0, 0]],
    // a text with "T" and no offset: the platform reads it as local time
    ['2026-03-01T14:30:00', [2026, 3, 1, 14, 30, 0]],
    // years below 100 stay as written
    ['0026-03-01 00:00:00', [26, 3, 1, 0, 0, 0]],
  ])('%j is read as local time', (text, parts) => {
    expect(local(parseDateTime(text))).toEqual(parts)
  })

  it('reads an offset the platform way', () => {
    expect(parseDateTime('2026-03-01T00:00:00Z').getTime()).toBe(Date.UTC(2026, 2, 1))
  })

  it('gives the current time for an empty text', () => {
    const now = new Date(2026, 4, 6, 7, 8, 9)
    expect(parseDateTime('', () => now)).toBe(now)
    expect(parseDateTime(null, () => now)).toBe(now)
  })

  it('gives an invalid date for text that is no date', () => {
    expect(Number.isNaN(parseDateTime('not a date').getTime())).toBe(true)
    expect(Number.isNaN(parseDateTime('2026-03-01 aa:bb').getTime())).toBe(true)
  })
})

describe('formatDatePart and formatTimePart', () => {
  it.each([
    ['2026-03-01 07:05:59', '2026-03-01', '07:05'],
    ['2026-03-01 00:00:00', '2026-03-01', '00:00'],
    ['2026-03-01', '2026-03-01', '00:00'],
    ['2025-12-31 23:59:59', '2025-12-31', '23:59'],
    ['', '-', '-'],
    ['garbage', '-', '-'],
  ])('%j gives %j and %j', (text, datePart, timePart) => {
    expect(formatDatePart(text)).toBe(datePart)
    expect(formatTimePart(text)).toBe(timePart)
  })
})

describe('local day texts at the edges of days, months and years', () => {
  // instant | formatLocalDate | todayDate | localTimeText
  it.each([
    // 23:59 in UTC on 31 December is already 02:59 on 1 January in Nairobi
    [new Date(Date.UTC(2025, 11, 31, 23, 59)), '2026-01-01', '2026-01-01', '02:59'],
    // 20:59 UTC is the last minute of the Nairobi day
    [new Date(Date.UTC(2026, 0, 31, 20, 59, 59)), '2026-01-31', '2026-01-31', '23:59'],
    [new Date(Date.UTC(2026, 0, 31, 21, 0, 0)), '2026-02-01', '2026-02-01', '00:00'],
    [new Date(2024, 1, 29, 12, 0), '2024-02-29', '2024-02-29', '12:00'],
    [new Date(2026, 11, 31, 23, 59, 59, 999), '2026-12-31', '2026-12-31', '23:59'],
    [new Date(2026, 0, 1), '2026-01-01', '2026-01-01', '00:00'],
  ])('%s → %j, today %j, %j', (d, date, today, time) => {
    expect([formatLocalDate(d), todayDate(d), localTimeText(d)]).toEqual([date, today, time])
  })

  it('gives today as "" for an invalid clock', () => {
    expect(todayDate(new Date(NaN))).toBe('')
  })

  // text | datePrefix | parseLocalDateTime as a local date-time ('' for NaN)
  it.each([
    ['2026-03-01 00:00:00', '2026-03-01', '2026-03-01 00:00:00'],
    ['2025-12-31 23:59:59', '2025-12-31', '2025-12-31 23:59:59'],
    ['2026-01-31T23:59', '2026-01-31', '2026-01-31 23:59:00'],
    // a date alone has a day but no time of day
    ['2026-03-01', '2026-03-01', ''],
    ['', '', ''],
    ['1/3/2026 10:00', '', ''],
  ])('%j: day %j, instant %j', (text, day, instant) => {
    const ms = parseLocalDateTime(text)
    expect([datePrefix(text), Number.isNaN(ms) ? '' : formatDateTime(new Date(ms))]).toEqual([day, instant])
  })

  it('reads a service date-time as the same instant as parseDateTime does', () => {
    for (const text of ['2026-03-01 00:00:00', '2025-12-31 23:59:59', '2026-02-28 21:30:15']) expect(parseLocalDateTime(text)).toBe(parseDateTime(text).getTime())
  })
})
