// Words the portal pages and the access page show for kinds, statuses and
// people: labels by kind, status labels with their tone, a customer's
// initials, the greeting by hour and the date texts.
import type { BadgeTone } from '../foundation/kit/toneVariants'
import { parseDateTime } from '../foundation/format/date'

/** The header's label of the account kind, followed by " portal". */
export function portalKindLabel(kind: string): string {
  const labels: Record<string, string> = { rental: 'Tenant', pos: 'Shop customer', utility: 'Water customer', carwash: 'Car wash' }
  return (Object.hasOwn(labels, kind) ? labels[kind] : 'Customer') + ' portal'
}

/** The account card's label, followed by " account". */
export function accountKindLabel(kind: string): string {
  const labels: Record<string, string> = { rental: 'Tenant', pos: 'Shop', utility: 'Water' }
  return (Object.hasOwn(labels, kind) ? labels[kind] : 'Customer') + ' account'
}

const ADMIN_KINDS: Record<string, string> = { rental: 'Tenant', pos: 'Shop', utility: 'Water' }

/** The access page's label of a kind; other kinds show as they are. */
export function adminKindLabel(kind: string): string {
  return Object.hasOwn(ADMIN_KINDS, kind) ? ADMIN_KINDS[kind] : kind
}

/** A kind without a label of its own is shown grey, in the table and the cards alike. */
export const adminKindMuted = (kind: string): boolean => !Object.hasOwn(ADMIN_KINDS, kind)

export const ACCOUNT_STATUSES = ['active', 'conflict', 'needs_phone', 'locked', 'disabled'] as const

const STATUS: Record<string, { label: string; tone: BadgeTone }> = {
  active: { label: 'Active', tone: 'success' },
  conflict: { label: 'Duplicate phone', tone: 'danger' },
  needs_phone: { label: 'Needs phone', tone: 'warning' },
  locked: { label: 'Locked', tone: 'caution' },
  disabled: { label: 'Disabled', tone: 'neutral' },
}

/** The label of an account status; other statuses show as they are. */
export function statusLabel(status: string): string {
  return Object.hasOwn(STATUS, status) ? STATUS[status].label : status
}

/** The colour of an account status; other statuses are grey. */
export function statusTone(status: string): BadgeTone {
  return Object.hasOwn(STATUS, status) ? STATUS[status].tone : 'neutral'
}

/** The choices of the status filter ("" is every status). */
export const STATUS_FILTERS: readonly { value: string; label: string }[] = [
  { value: '', label: 'All statuses' },
  ...ACCOUNT_STATUSES.map((s) => ({ value: s, label: statusLabel(s) })),
]

/** The choices of a row's status select, in the order the page offers them. */
export const STATUS_CHOICES: readonly { value: string; label: string }[] = [
  { value: 'active', label: 'Active' },
  { value: 'disabled', label: 'Disabled' },
  { value: 'conflict', label: 'Conflict' },
  { value: 'needs_phone', label: 'Needs phone' },
  { value: 'locked', label: 'Locked' },
]

/**
 * Two letters for an avatar: "?" for no name; the first letters of the first
 * two words when there are two or more and the first holds a letter;
 * otherwise the first two characters. Upper case.
 */
export function initials(name: string): string {
  const trimmed = name.trim()
  if (trimmed === '') return '?'
  const words = trimmed.split(/\s+/)
  if (words.length >= 2 && /\p{L}/u.test(words[0])) {
    return (Array.from(words[0])[0] + Array.from(words[1])[0]).toUpperCase()
  }
  return Array.from(trimmed).slice(0, 2).join('').toUpperCase()
}

/** The greeting for a local hour (0–23). */
export function greeting(hour: number): string {
  if (hour < 12) return 'Good morning'
  if (hour < 17) return 'Good afternoon'
  return 'Good evening'
}

/** A date in the en-GB long form: "1 March 2026". */
export function longDate(date: Date): string {
  return date.toLocaleDateString('en-GB', { day: 'numeric', month: 'long', year: 'numeric' })
}

/**
 * The agreement's date: the signing date once signed (the service's time
 * text, shown as it came when it cannot be read), today's date while not.
 */
export function agreementDate(signed: boolean, signedAt: string, today: Date): string {
  if (!signed || signedAt.trim() === '') return longDate(today)
  const d = parseDateTime(signedAt.trim())
  return Number.isNaN(d.getTime()) ? signedAt : longDate(d)
}

/** The locale's date and time of a service time text; "—" for none or a 1970 value (never). */
export function lastLoginText(value: string, locale?: string): string {
  const v = value.trim()
  if (v === '' || v.startsWith('1970')) return '—'
  const d = parseDateTime(v)
  return Number.isNaN(d.getTime()) ? v : d.toLocaleString(locale)
}
