// Date-times as the pages show them: the platform's local form.
import { parseDateTime } from '../../foundation/format/date'

const FORMAT: Intl.DateTimeFormatOptions = { dateStyle: 'medium', timeStyle: 'short' }

/** A service date-time text in the platform's form; "—" when empty or unreadable. */
export function shownDateTime(text: string): string {
  if (!text) return '—'
  const d = parseDateTime(text)
  return Number.isNaN(d.getTime()) ? '—' : d.toLocaleString(undefined, FORMAT)
}

/** Epoch milliseconds in the platform's form; "" for 0. */
export function shownMillis(ms: number): string {
  return ms ? new Date(ms).toLocaleString(undefined, FORMAT) : ''
}
