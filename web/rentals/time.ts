// The rental area's times. The service writes an epoch-era time for
// something that has not happened (a tenant who has not left, a notice not
// issued, a contract not signed), so every rental page asks one question:
// is this time set?
import { toDateOnly } from '../foundation/format/date'

/** A service time ("YYYY-MM-DD HH:MM:SS", or a date alone) as a local Date; null when it does not parse. */
export function parseRecordTime(text: string): Date | null {
  if (typeof text !== 'string' || text.trim() === '') return null
  const m = /^(\d{4})-(\d{2})-(\d{2})(?:[ T](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,3}))?)?)?$/.exec(text.trim())
  if (m) {
    const [y, mo, d, h = '0', mi = '0', s = '0', ms = '0'] = m.slice(1)
    const date = new Date(Number(y), Number(mo) - 1, Number(d), Number(h), Number(mi), Number(s), Number(ms.padEnd(3, '0')))
    return date.getMonth() === Number(mo) - 1 ? date : null
  }
  const date = new Date(text)
  return Number.isNaN(date.getTime()) ? null : date
}

/** Set: readable with a year after 1980. */
export function isTimeSet(text: string): boolean {
  const d = parseRecordTime(text)
  return d !== null && d.getFullYear() > 1980
}

/** Not set: readable with a year of 1980 or earlier. An unreadable time is neither set nor "not set". */
export function isTimeNotSet(text: string): boolean {
  const d = parseRecordTime(text)
  return d !== null && d.getFullYear() <= 1980
}

/** Active: has not left (its move-out time readable and not set). */
export function isActiveTenant(tenant: { exited: string }): boolean {
  return isTimeNotSet(tenant.exited)
}

/** A notice is in force: issued, and the tenant still active. */
export function hasNoticeInForce(tenant: { exited: string; nissue: string }): boolean {
  return isActiveTenant(tenant) && isTimeSet(tenant.nissue)
}

/** "—" for an empty, unreadable or epoch-era time, else the locale date. */
export function formatRecordDate(text: string, locale?: string): string {
  if (!text || text.startsWith('1970-01-01')) return '—'
  const d = parseRecordTime(text)
  return d ? d.toLocaleDateString(locale) : '—'
}

/** The date part of a service time, for date inputs. */
export const recordDatePart = (text: string): string => (isTimeSet(text) ? toDateOnly(text) : '')
