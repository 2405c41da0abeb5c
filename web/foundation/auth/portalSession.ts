// The customer portal's session as web storage keeps it: seven keys of their
// own, apart from the staff session's, so a staff sign-out leaves them alone.
// The start-up handshake reads them before any of the portal's code arrives.
import type { SafeStorage } from '../boot/storage'

export interface PortalSessionInfo {
  token: string
  accountId: number
  /** "rental", "pos", "utility" or "carwash". */
  kind: string
  businessId: number
  businessName: string
  name: string
  phone: string
}

export const PORTAL_KEYS: Readonly<Record<keyof PortalSessionInfo, string>> = {
  token: 'portal_token',
  accountId: 'portal_account_id',
  kind: 'portal_kind',
  businessId: 'portal_business_id',
  businessName: 'portal_business_name',
  name: 'portal_name',
  phone: 'portal_phone',
}

const FIELDS = Object.keys(PORTAL_KEYS) as (keyof PortalSessionInfo)[]

export const emptySession = (): PortalSessionInfo => ({ token: '', accountId: 0, kind: '', businessId: 0, businessName: '', name: '', phone: '' })

function wholeNumber(text: string): number {
  const n = parseInt(text, 10)
  return Number.isSafeInteger(n) ? n : 0
}

/** The stored session; a missing or unreadable key reads as empty (0 for the numbers). */
export function readSession(storage: SafeStorage): PortalSessionInfo {
  const get = (field: keyof PortalSessionInfo) => storage.get(PORTAL_KEYS[field]) ?? ''
  return {
    token: get('token'),
    accountId: wholeNumber(get('accountId')),
    kind: get('kind'),
    businessId: wholeNumber(get('businessId')),
    businessName: get('businessName'),
    name: get('name'),
    phone: get('phone'),
  }
}

/** Writes every field; an empty value removes its key. */
export function writeSession(storage: SafeStorage, session: PortalSessionInfo): void {
  for (const field of FIELDS) {
    const value = String(session[field])
    if (value === '') storage.remove(PORTAL_KEYS[field])
    else storage.set(PORTAL_KEYS[field], value)
  }
}

export function removeSession(storage: SafeStorage): void {
  for (const field of FIELDS) storage.remove(PORTAL_KEYS[field])
}
