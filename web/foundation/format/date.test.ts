// Runs under TZ=Africa/Nairobi (UTC+3, no daylight saving), so a helper that
// slipped through UTC would be three hours off and show the wrong day.
import { describe, expect, it } from 'vitest'
import { dayOfDateTime as datePrefix, formatDatePart, formatDateTime, formatLocalDate, formatTimePart, localTimeText, parseDateTime, parseLocalDateTime, todayDate } from './date'
import { dayOfDateTime, formatDateLong, formatDateShort, formatDateTimeShort, formatDateTimeWithYear, formatDayMonthYear, formatDayMonYear, formatMonthDay, formatMonthLabel, formatTimeShort, isOnDay, parseDay, toDateOnly } from './date'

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

describe('the calendar texts pages and prints show', () => {
  // local date | time | date-time | short date | long date | month and day | month label | date-time with year | receipt day | bill day
  it.each([
    [new Date(2026, 0, 5, 0, 0), '12:00 AM', 'Jan 5, 12:00 AM', 'Jan 5, 2026', 'January 5, 2026', 'Jan 5', 'Jan 26', 'Jan 5, 2026, 12:00 AM', '05/01/2026', '5 Jan 2026'],
    [new Date(2026, 0, 5, 12, 0), '12:00 PM', 'Jan 5, 12:00 PM', 'Jan 5, 2026', 'January 5, 2026', 'Jan 5', 'Jan 26', 'Jan 5, 2026, 12:00 PM', '05/01/2026', '5 Jan 2026'],
    [new Date(2026, 1, 28, 9, 7), '09:07 AM', 'Feb 28, 09:07 AM', 'Feb 28, 2026', 'February 28, 2026', 'Feb 28', 'Feb 26', 'Feb 28, 2026, 09:07 AM', '28/02/2026', '28 Feb 2026'],
    [new Date(2028, 1, 29, 23, 59, 59), '11:59 PM', 'Feb 29, 11:59 PM', 'Feb 29, 2028', 'February 29, 2028', 'Feb 29', 'Feb 28', 'Feb 29, 2028, 11:59 PM', '29/02/2028', '29 Feb 2028'],
    [new Date(2025, 11, 31, 13, 30), '01:30 PM', 'Dec 31, 01:30 PM', 'Dec 31, 2025', 'December 31, 2025', 'Dec 31', 'Dec 25', 'Dec 31, 2025, 01:30 PM', '31/12/2025', '31 Dec 2025'],
    // the en-GB short month of September is "Sept", the en-US one "Sep"
    [new Date(2026, 8, 1, 0, 1), '12:01 AM', 'Sep 1, 12:01 AM', 'Sep 1, 2026', 'September 1, 2026', 'Sep 1', 'Sep 26', 'Sep 1, 2026, 12:01 AM', '01/09/2026', '1 Sept 2026'],
  ])('%s', (d, time, dateTime, short, long, monthDay, month, withYear, receiptDay, billDay) => {
    const texts = [formatTimeShort(d), formatDateTimeShort(d), formatDateShort(d), formatDateLong(d), formatMonthDay(d), formatMonthLabel(d), formatDateTimeWithYear(d), formatDayMonthYear(d), formatDayMonYear(d)]
    expect(texts).toEqual([time, dateTime, short, long, monthDay, month, withYear, receiptDay, billDay])
  })

  it('gives nothing for an invalid date rather than "Invalid Date"', () => {
    const bad = new Date(NaN)
    const texts = [formatTimeShort(bad), formatDateTimeShort(bad), formatDateShort(bad), formatDateLong(bad), formatMonthDay(bad), formatMonthLabel(bad), formatDateTimeWithYear(bad), formatDayMonthYear(bad), formatDayMonYear(bad)]
    expect(texts).toEqual(['', '', '', '', '', '', '', '', ''])
    expect([formatTimeShort('not a time'), formatDateTimeShort('not a time')]).toEqual(['', ''])
  })
})

describe('the day of a date-time text', () => {
  // text | dayOfDateTime | formatDatePart | toDateOnly
  it.each([
    ['2026-03-01 00:00:00', '2026-03-01', '2026-03-01', '2026-03-01'],
    ['2026-03-01 12:00:00', '2026-03-01', '2026-03-01', '2026-03-01'],
    ['2026-01-31 23:59:59', '2026-01-31', '2026-01-31', '2026-01-31'],
    ['2026-03-09', '2026-03-09', '2026-03-09', '2026-03-09'],
    // the "T" form is read as local time; an instant with an offset shows its local day
    ['2026-12-31T23:59:00', '2026-12-31', '2026-12-31', '2026-12-31'],
    ['2026-12-31T21:00:00Z', '2027-01-01', '2027-01-01', '2027-01-01'],
    // an unpadded service text is read rather than cut
    ['2026-3-1 08:00', '2026-03-01', '2026-03-01', '2026-03-01'],
    ['', '', '-', ''],
    ['not a date', '', '-', 'not'],
  ])('%j', (text, day, shown, input) => {
    expect([dayOfDateTime(text), formatDatePart(text), toDateOnly(text)]).toEqual([day, shown, input])
  })

  // text | day | on it
  it.each([
    ['2026-03-01 00:00:00', '2026-03-01', true],
    ['2026-02-28 23:59:59', '2026-03-01', false],
    ['2026-02-28T21:00:00Z', '2026-03-01', true],
    ['2026-03-01', '2026-03-01', true],
    ['2026-03-01x', '2026-03-01', false],
    ['abcd-ef-gh', 'abcd-ef-gh', false],
    [null, '2026-03-01', false],
  ])('%j is on %j: %j', (text, day, on) => {
    expect(isOnDay(text, day)).toBe(on)
    // a different day first, so that no earlier answer decides this one
    expect(isOnDay(text, '1999-01-01')).toBe(false)
  })

  // text | local midnight as YYYY-MM-DD, or null
  it.each([
    ['2026-01-31', '2026-01-31'],
    ['2028-02-29', '2028-02-29'],
    ['0026-03-01', '0026-03-01'],
    // days the calendar lacks do not roll over into the next month
    ['2026-02-29', null],
    ['2026-02-30', null],
    ['2026-04-31', null],
    ['2026-13-01', null],
    ['2026-03-01 10:00:00', null],
    ['', null],
  ])('parseDay(%j) = %j', (text, day) => {
    const d = parseDay(text)
    expect(d && [formatLocalDate(d), d.getHours(), d.getMinutes()]).toEqual(day && [day, 0, 0])
  })
})
