// The profile page's rules: the contact chips and the checks of a new
// password, in the order the page makes them.
import { textOf, type Plain } from './portalRows'
import type { BadgeTone } from '../foundation/kit/toneVariants'

export const PASSWORD_MIN = 6
export const PASSWORDS_DIFFER = 'The new passwords do not match.'
export const PASSWORD_SHORT = 'New password must be at least 6 characters.'
export const PASSWORD_CHANGED = 'Password changed successfully.'
export const PASSWORD_FAILED = 'Could not change password.'

/** What stops a new password, or null: the two entries must match first, then be long enough. */
export function newPasswordError(next: string, confirm: string): string | null {
  if (next !== confirm) return PASSWORDS_DIFFER
  if (next.length < PASSWORD_MIN) return PASSWORD_SHORT
  return null
}

export interface ContactLine {
  phone: string
  chip: string
  tone: BadgeTone
}

/** A notification contact with its chip: the login number, an SMS number, or a disabled one. */
export function contactLine(c: Plain): ContactLine {
  const phone = textOf(c.phone)
  if (c.isLogin === true) return { phone, chip: 'Login number', tone: 'primary' }
  if (c.smsEnabled === true) return { phone, chip: 'SMS', tone: 'success' }
  return { phone, chip: 'Disabled', tone: 'neutral' }
}
