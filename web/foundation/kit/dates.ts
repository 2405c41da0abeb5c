// Date-time texts of the service are local times, "YYYY-MM-DD HH:MM:SS".
// These helpers read and show them without ever going through UTC: a
// date-only text is local midnight, never the UTC midnight that the
// platform's own parser would make of it.

const pad2 = (n: number): string => String(n).padStart(2, '0')

const DATE_ONLY = /^(\d{1,6})-(\d{1,2})-(\d{1,2})$/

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
  const dateOnly = DATE_ONLY.exec(text)
  if (dateOnly) return localDate(Number(dateOnly[1]), Number(dateOnly[2]), Number(dateOnly[3]), 0, 0, 0)
  return new Date(text)
}

/** Local "YYYY-MM-DD" of a date. */
export function localDateText(d: Date): string {
  return `${String(d.getFullYear()).padStart(4, '0')}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`
}

/** Local "HH:MM" of a date. */
export function localTimeText(d: Date): string {
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`
}

const isValid = (d: Date): boolean => !Number.isNaN(d.getTime())

/** The date of a service date-time text as YYYY-MM-DD; "-" when empty or unreadable. */
export function formatDatePart(text: string | null | undefined): string {
  if (!text) return '-'
  const d = parseDateTime(text)
  return isValid(d) ? localDateText(d) : '-'
}

/** The time of a service date-time text as HH:MM; "-" when empty or unreadable. */
export function formatTimePart(text: string | null | undefined): string {
  if (!text) return '-'
  const d = parseDateTime(text)
  return isValid(d) ? localTimeText(d) : '-'
}
