// Small conversions between the customers page's controls and its records:
// numbers typed into number fields, the browser's date-time inputs against
// the service's date-time texts, and the page's money texts.
import { formatMoney } from '../../foundation/format/number'

/** What a number field gave, as a number: 0 when empty or not a number. */
export function numberEntered(v: unknown): number {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : Number.NaN
  return Number.isFinite(n) ? n : 0
}

/** A service date-time ("YYYY-MM-DD HH:MM:SS") as a date-time input's value ("YYYY-MM-DDTHH:MM"); empty stays empty. */
export function toInputDateTime(text: string): string {
  const m = /^(\d{4}-\d{2}-\d{2})[ T](\d{2}:\d{2})/.exec(text)
  return m ? `${m[1]}T${m[2]}` : ''
}

/** A date-time input's value as a service date-time; a cleared input gives "" (no bound). */
export function fromInputDateTime(value: unknown): string {
  const m = typeof value === 'string' ? /^(\d{4}-\d{2}-\d{2})T(\d{2}:\d{2})(?::(\d{2}))?/.exec(value) : null
  return m ? `${m[1]} ${m[2]}:${m[3] ?? '00'}` : ''
}

/** "Ksh1,234.50"; a negative amount carries its sign in front ("-Ksh891.00"). */
export const ksh = (x: number): string => (x < 0 ? `-Ksh${formatMoney(-x)}` : `Ksh${formatMoney(x)}`)
