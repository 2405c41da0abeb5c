// How the stand-in reads the rental's record times. A time the service
// writes for something that has not happened (a tenant who has not left, a
// notice not issued) is an epoch-era one, so "is it set?" asks for a year
// after 1980.
const RECORD_TIME = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$/

/**
 * A record time as a local Date: "YYYY-MM-DD", with " HH:MM", ":SS" and
 * ".mmm" optional (a "T" may stand for the space), or any other form the
 * platform's date parser reads; null for a blank or unreadable one, or a day
 * past the end of its month (the 31st of a 30-day month).
 */
export function readRecordTime(text: string): Date | null {
  const t = typeof text === 'string' ? text.trim() : ''
  if (t === '') return null
  const m = RECORD_TIME.exec(t)
  if (!m) {
    const other = new Date(t)
    return Number.isNaN(other.getTime()) ? null : other
  }
  const [year, month, day, hour = '0', minute = '0', second = '0', milli = '0'] = m.slice(1)
  const at = new Date(Number(year), Number(month) - 1, Number(day), Number(hour), Number(minute), Number(second), Number(milli.padEnd(3, '0')))
  return at.getMonth() === Number(month) - 1 ? at : null
}

/** Set: readable, with a year after 1980. */
export function timeIsSet(text: string): boolean {
  const at = readRecordTime(text)
  return at !== null && at.getFullYear() > 1980
}

/** Still a tenant: the move-out time readable and not set. An unreadable one counts as neither. */
export function stillTenant(tenant: { exited: string }): boolean {
  const at = readRecordTime(tenant.exited)
  return at !== null && at.getFullYear() <= 1980
}

/** A notice in force: issued to a tenant who has not left. */
export function noticeInForce(tenant: { exited: string; nissue: string }): boolean {
  return stillTenant(tenant) && timeIsSet(tenant.nissue)
}
