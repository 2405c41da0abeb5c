// What the sign-in page needs of the customer portal: the businesses whose
// portal is open, their sign-in and the temporary-password request. The
// portal slice of the client store (web/portal/) provides them.

export interface PortalBusiness {
  businessId: number
  /** "rental", "pos", "utility" or "carwash". */
  kind: string
  name: string
}

export interface PortalSignIn {
  businesses: PortalBusiness[]
  loading: boolean
  loggedIn: boolean
  loadBusinesses(): Promise<void>
  login(kind: string, businessId: number, phone: string, password: string): Promise<void>
  forgotPassword(kind: string, businessId: number, phone: string): Promise<void>
  clear(): void
}

const KIND_ORDER = ['rental', 'pos', 'utility', 'carwash'] as const
export const KIND_LABELS: Record<string, string> = { rental: 'Tenant', pos: 'Shop', utility: 'Water', carwash: 'Car Wash' }

/** The service tiles: the kinds present, in a fixed order; rental, pos and utility when none is. */
export function serviceKinds(businesses: PortalBusiness[]): string[] {
  const present = KIND_ORDER.filter((k) => businesses.some((b) => b.kind === k))
  return present.length > 0 ? present : ['rental', 'pos', 'utility']
}

/** The businesses of one kind, by name. */
export function businessesOfKind(businesses: PortalBusiness[], kind: string): PortalBusiness[] {
  return businesses.filter((b) => b.kind === kind).sort((a, b) => a.name.localeCompare(b.name))
}

export const PORTAL_NONE = 'No portal business is enabled yet. Please contact admin.'
export const PORTAL_MISSING = 'Enter your phone number and password.'
export const PORTAL_FAILED = 'Could not sign in. Please contact admin.'
export const PORTAL_PHONE_FIRST = 'Enter your phone number first, then request a temporary password.'
export const PORTAL_SENT = 'If that phone has a portal account, a temporary password has been sent by SMS.'
export const PORTAL_SEND_FAILED = 'Could not send a temporary password. Please contact admin.'
