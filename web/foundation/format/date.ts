// Local date-time texts and the named date ranges of list filters. Every
// date here is local time: a UTC date would be yesterday's between midnight
// and 03:00 in Nairobi. The service's date-time texts are local times,
// "YYYY-MM-DD HH:MM:SS", read here without ever going through UTC: a
// date-only text is local midnight, never the UTC midnight that the
// platform's own parser would make of it.

const pad2 = (n: number) => String(n).padStart(2, '0')

/** Local "YYYY-MM-DD HH:MM:SS"; "" for an invalid date. */
export function formatDateTime(d: Date): string {
  if (!(d instanceof Date) || Number.isNaN(d.getTime())) return ''
  return `${formatLocalDate(d)} ${pad2(d.getHours())}:${pad2(d.getMinutes())}:${pad2(d.getSeconds())}`
}

/** Local "YYYY-MM-DD". */
export function formatLocalDate(d: Date): string {
  return `${String(d.getFullYear()).padStart(4, '0')}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`
}

/**
 * The day of a date-time text for a date input: its local day (see
 * dayOfDateTime); when it cannot be read, the part before the first space
 * or "T", so that what was typed is not lost.
 */
export function toDateOnly(text: string): string {
  return dayOfDateTime(text) || text.split(/[ T]/)[0]
}

/** A "YYYY-MM-DD" text as local midnight; null for any other text or a day the calendar lacks. */
export function parseDay(text: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(text)
  if (!m) return null
  const [year, month, day] = [Number(m[1]), Number(m[2]) - 1, Number(m[3])]
  // setFullYear keeps a year below 100 as written, where the constructor would make it 19xx.
  const d = new Date(2000, 0, 1)
  d.setFullYear(year, month, day)
  // Rejects 2026-02-30 and the like rather than rolling over into March.
  return d.getFullYear() === year && d.getMonth() === month && d.getDate() === day ? d : null
}

/** The start of a YYYY-MM-DD text (the first ten characters) as a local date, or null. */
const localDay = (text: string): Date | null => parseDay(text.slice(0, 10))

export const TIME_FILTERS = [
  { value: 'today', label: 'Today' },
  { value: 'yesterday', label: 'Yesterday' },
  { value: 'week', label: 'Last Week' },
  { value: 'month', label: 'Last Month' },
  { value: '6months', label: 'Last 6 Months' },
  { value: 'alltime', label: 'All Time' },
  { value: 'custom', label: 'Custom Range' },
] as const

export type TimeFilter = (typeof TIME_FILTERS)[number]['value']

export interface DateRangeFilter {
  timeFilter: string
  /** For "custom": a text beginning with YYYY-MM-DD, or "". */
  startDate: string
  endDate: string
}

export interface DateRange {
  start: Date
  end: Date
}

const DAY_MS = 86_400_000

function endOfDay(d: Date): Date {
  return new Date(d.getFullYear(), d.getMonth(), d.getDate(), 23, 59, 59, 999)
}

/** The start and end of a named range, in local time, as of `now`. */
export function resolveDateRange(filter: DateRangeFilter, now: Date = new Date()): DateRange {
  const t0 = new Date(now.getFullYear(), now.getMonth(), now.getDate())
  const e = endOfDay(now)
  switch (filter.timeFilter) {
    case 'yesterday': {
      const start = new Date(t0.getTime() - DAY_MS)
      return { start, end: endOfDay(start) }
    }
    case 'week':
      return { start: new Date(t0.getTime() - 7 * DAY_MS), end: e }
    case 'month':
      return { start: new Date(t0.getTime() - 30 * DAY_MS), end: e }
    case '6months':
      return { start: new Date(t0.getTime() - 180 * DAY_MS), end: e }
    case 'alltime':
      return { start: new Date(2000, 0, 1), end: e }
    case 'custom': {
      // A bound that is empty or not a date falls back to today's.
      const s = filter.startDate ? localDay(filter.startDate) : null
      const f = filter.endDate ? localDay(filter.endDate) : null
      return { start: s ?? t0, end: f ? endOfDay(f) : e }
    }
    default:
      return { start: t0, end: e }
  }
}

/** Today's local date, YYYY-MM-DD; "" for an invalid date. */
export function todayDate(now: Date = new Date()): string {
  return formatDateTime(now).slice(0, 10)
}

/** The en-US time with two-digit hour and minute ("02:07 PM"). */
export function formatTimeShort(time: Date | string | number): string {
  const d = time instanceof Date ? time : new Date(time)
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleTimeString('en-US', { hour: '2-digit', minute: '2-digit' })
}

/** The en-US date and time with short month, numeric day, two-digit hour and minute ("Jan 15, 02:07 PM"). */
export function formatDateTimeShort(time: Date | string | number): string {
  const d = time instanceof Date ? time : new Date(time)
  return Number.isNaN(d.getTime())
    ? ''
    : d.toLocaleString('en-US', { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' })
}

// The en-US calendar texts the pages and prints show. Each takes a local
// date and gives "" for an invalid one, so that no page shows "Invalid Date".
const SHORT_DATE = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric' })
const LONG_DATE = new Intl.DateTimeFormat('en-US', { month: 'long', day: 'numeric', year: 'numeric' })
const MONTH_DAY = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric' })
const MONTH_YEAR_SHORT = new Intl.DateTimeFormat('en-US', { month: 'short', year: '2-digit' })
const DATE_TIME_WITH_YEAR = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric', year: 'numeric', hour: '2-digit', minute: '2-digit' })
const DAY_MONTH_YEAR = new Intl.DateTimeFormat('en-GB')
const DAY_MON_YEAR = new Intl.DateTimeFormat('en-GB', { day: 'numeric', month: 'short', year: 'numeric' })

const formatWith = (f: Intl.DateTimeFormat, d: Date): string => (Number.isNaN(d.getTime()) ? '' : f.format(d))

/** "Jan 5, 2026": short month, day, year. */
export const formatDateShort = (d: Date): string => formatWith(SHORT_DATE, d)

/** "January 5, 2026": long month, day, year. */
export const formatDateLong = (d: Date): string => formatWith(LONG_DATE, d)

/** "Jan 5": short month and day. */
export const formatMonthDay = (d: Date): string => formatWith(MONTH_DAY, d)

/** "Jan 26": short month and two-digit year, as chart axes label a month. */
export const formatMonthLabel = (d: Date): string => formatWith(MONTH_YEAR_SHORT, d)

/** "Jan 5, 2026, 08:30 AM": short month, day, year, two-digit hour and minute. */
export const formatDateTimeWithYear = (d: Date): string => formatWith(DATE_TIME_WITH_YEAR, d)

/** "05/01/2026": two-digit day and month, then the year, as receipts print the day. */
export const formatDayMonthYear = (d: Date): string => formatWith(DAY_MONTH_YEAR, d)

/** "5 Jan 2026": day, short month, year, as bills and the portal write a day. */
export const formatDayMonYear = (d: Date): string => formatWith(DAY_MON_YEAR, d)

/** The local start and end of a YYYY-MM-DD day, as service date-times. */
export function dayBounds(day: string): { start: string; end: string } | null {
  const start = parseDay(day)
  if (!start) return null
  const end = new Date(start.getFullYear(), start.getMonth(), start.getDate(), 23, 59, 59, 999)
  return { start: formatDateTime(start), end: formatDateTime(end) }
}

// ------------------------------------------------ service date-time texts ---

const SERVICE_DATE_ONLY = /^(\d{1,6})-(\d{1,2})-(\d{1,2})$/

/** A local date from its parts; years below 100 stay as written (no 19xx mapping). */
function localDate(year: number, month: number, day: number, hours: number, minutes: number, seconds: number): Date {
  // setFullYear would revive an invalid date, so unreadable parts stop here.
  if (![year, month, day, hours, minutes, seconds].every(Number.isFinite)) return new Date(NaN)
  const d = new Date(2000, 0, 1, hours, minutes, seconds)
  d.setFullYear(year, month - 1, day)
  return d
}

const numberOr = (text: string | undefined, fallback: number): number =>
  text === undefined || text === '' ? fallback : Number(text)

/**
 * Reads a service date-time text as local time. Empty gives the current
 * time. "YYYY-MM-DD HH:MM:SS" (missing parts default to 0 or 1) and a bare
 * "YYYY-MM-DD" are read as local times; anything else goes to the
 * platform's parser. An unreadable text gives an invalid date.
 */
export function parseDateTime(text: string | null | undefined, now: () => Date = () => new Date()): Date {
  if (text === null || text === undefined || text === '') return now()
  const parts = text.split(' ')
  const datePart = parts[0]
  const timePart = parts[1] || '00:00:00'
  if (parts.length >= 2 && datePart !== '' && timePart !== '') {
    const [y, mo, d] = datePart.split('-')
    const [h, mi, s] = timePart.split(':')
    return localDate(numberOr(y, 0), numberOr(mo, 1), numberOr(d, 1), numberOr(h, 0), numberOr(mi, 0), numberOr(s, 0))
  }
  const dateOnly = SERVICE_DATE_ONLY.exec(text)
  if (dateOnly) return localDate(Number(dateOnly[1]), Number(dateOnly[2]), Number(dateOnly[3]), 0, 0, 0)
  return new Date(text)
}

/** Local "HH:MM" of a date. */
export function localTimeText(d: Date): string {
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`
}

const isValid = (d: Date): boolean => !Number.isNaN(d.getTime())

// -------------------------------------------------- the day of a date-time ---

const DIGITS_DAY = /^\d{4}-\d{2}-\d{2}/

/** Shaped as the service writes a local time, "YYYY-MM-DD" or "YYYY-MM-DD HH:MM:SS", whose first ten characters are its day. */
function shapedAsLocal(text: string): boolean {
  const n = text.length
  return n >= 10 && text.charCodeAt(4) === 45 && text.charCodeAt(7) === 45 && (n === 10 || text.charCodeAt(10) === 32)
}

/**
 * The local day (YYYY-MM-DD) of a date or date-time text; "" when empty or
 * unreadable. A text the service wrote is cut to its first ten characters;
 * any other (a "T" form, an instant with an offset) is read as
 * parseDateTime reads it.
 */
export function dayOfDateTime(text: string | null | undefined): string {
  if (!text) return ''
  if (shapedAsLocal(text) && DIGITS_DAY.test(text)) return text.slice(0, 10)
  const d = parseDateTime(text)
  return isValid(d) ? formatLocalDate(d) : ''
}

/** Whether a date-time text falls on `day` (YYYY-MM-DD), as dayOfDateTime reads it; asked thousands of times per render. */
export function isOnDay(text: string | null | undefined, day: string): boolean {
  if (!text) return false
  // Texts read from the service are built a character at a time, and
  // reading such a text character by character costs more than cutting its
  // day once.
  const n = text.length
  if (n >= 10 && (n === 10 || text.charCodeAt(10) === 32)) {
    const head = n === 10 ? text : text.slice(0, 10)
    if (head === day && DIGITS_DAY.test(day)) return true
    if (head.charCodeAt(4) === 45 && head.charCodeAt(7) === 45) return false
  }
  return dayOfDateTime(text) === day
}

/** The date of a service date-time text as YYYY-MM-DD; "-" when empty or unreadable. */
export const formatDatePart = (text: string | null | undefined): string => dayOfDateTime(text) || '-'

/** The time of a service date-time text as HH:MM; "-" when empty or unreadable. */
export function formatTimePart(text: string | null | undefined): string {
  if (!text) return '-'
  const d = parseDateTime(text)
  return isValid(d) ? localTimeText(d) : '-'
}

const DATE_TIME = /^(\d{4})-(\d{2})-(\d{2})[ T](\d{2}):(\d{2})(?::(\d{2}))?/

/**
 * A service date-time text ("YYYY-MM-DD HH:MM[:SS]", local; a "T" may stand
 * for the space) as epoch ms; NaN when it has no time of day or cannot be read.
 */
export function parseLocalDateTime(text: string): number {
  const m = DATE_TIME.exec(text)
  if (!m) return NaN
  return new Date(+m[1], +m[2] - 1, +m[3], +m[4], +m[5], m[6] ? +m[6] : 0).getTime()
}
