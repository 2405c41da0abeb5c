// The PIN field and keypad of staff sign-in: what typing, pasting and the
// keys do to the entered PIN, and what may be sent.

export const PIN_MAX_DIGITS = 6
export const PIN_ERROR = 'Enter a 4 to 6 digit PIN (no leading zero).'

const VALID_PIN = /^[1-9]\d{3,5}$/

/** Typed or pasted text as the field keeps it: digits only, at most six. */
export function sanitizePinInput(text: string): string {
  return text.replace(/\D+/g, '').slice(0, PIN_MAX_DIGITS)
}

/** A digit key is inert while signing in, at six digits, and for a leading zero. */
export function digitKeyInert(pin: string, digit: string, working: boolean): boolean {
  return working || pin.length >= PIN_MAX_DIGITS || (pin === '' && digit === '0')
}

/** Whether a digit key shows as disabled (a leading 0 stays enabled but does nothing). */
export function digitKeyDisabled(pin: string, working: boolean): boolean {
  return working || pin.length >= PIN_MAX_DIGITS
}

export function deleteKeyDisabled(pin: string, working: boolean): boolean {
  return working || pin === ''
}

/** The PIN after a digit key, or null when the key does nothing. */
export function pressDigit(pin: string, digit: string, working: boolean): string | null {
  return digitKeyInert(pin, digit, working) ? null : pin + digit
}

/** The PIN after "Delete", or null when the key does nothing. */
export function pressDelete(pin: string, working: boolean): string | null {
  return deleteKeyDisabled(pin, working) ? null : pin.slice(0, -1)
}

/** The error text for a PIN that may not be sent, or null when it may. */
export function pinError(pin: string): string | null {
  return VALID_PIN.test(pin.trim()) ? null : PIN_ERROR
}
