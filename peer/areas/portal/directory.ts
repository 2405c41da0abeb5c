// The customer portal accounts of the stand-in: who may sign in to which
// business's portal, their secrets (scrypt hashes only), contacts and the
// month of account history their pages are laid out from. Accounts are
// derived from the businesses' customers; the SMS the service would send
// goes to an outbox that tests read.
import { ModuleType } from '../../../web/foundation/business/types'
import type { DemoBusiness, DemoCompany } from '../../company'

export type PortalKind = 'rental' | 'pos' | 'utility' | 'carwash'

export const ACCOUNT_STATUSES = ['active', 'conflict', 'needs_phone', 'locked', 'disabled'] as const
export type AccountStatus = (typeof ACCOUNT_STATUSES)[number]

/** One line of an account's history; amounts in shillings. */
export interface LedgerEntry {
  date: string
  kind: 'rent' | 'deposit' | 'payment' | 'penalty' | 'repair' | 'sale' | 'reading' | 'wash'
  description: string
  amount: number
  reference?: string
  method?: string
  status?: string
  /** A shop sale: its ticket id and lines. */
  sale?: PortalSale
  /** A meter reading. */
  reading?: { prev: number; value: number; units: number; photo: string }
}

export interface PortalSale {
  ticketId: number
  reference: string
  status: string
  items: { name: string; quantity: number; unit: string; price: number }[]
  /** Below 0: what the discount takes off. */
  discount: number
  tax: number
  /** Items less the discount plus tax, as the ticket holds it. */
  total: number
  paid: number
}

export interface PortalAccount {
  id: number
  businessId: number
  kind: PortalKind
  /** The customer's id within its business. */
  localId: number
  name: string
  /** "" when the customer has no phone on record. */
  loginPhone: string
  status: AccountStatus
  /** scrypt hash of the account's own password; "" when it has none. */
  passwordHash: string
  /** A temporary password (its hash) and when it stops working (ms since the epoch). */
  temp: { hash: string; expiresAt: number } | null
  contacts: { phone: string; smsEnabled: boolean }[]
  /** "YYYY-MM-DD HH:MM:SS"; 1970 for never. */
  lastLogin: string
  reference: string
  building: string
  unit: string
  address: string
  since: string
  /** Rental accounts: the tenancy agreement. */
  contract: { signed: boolean; signedAt: string } | null
  /** Monthly rent, meter rate or the like, by kind. */
  rate: number
  meterNumber: string
  /** Car-wash accounts: the plate or tag of the customer's vehicle, which their washes name. */
  vehicle?: string
  ledger: LedgerEntry[]
  /** What the customer owes by the business's own books (below 0: in credit); absent, the ledger says. */
  owed?: number
}

export const NEVER = '1970-01-01 00:00:00'

/** The portal kind of a business, or null when its type offers no portal. */
export function portalKindOf(b: DemoBusiness): PortalKind | null {
  switch (b.type) {
    case ModuleType.SUITE_USER_TENANT:
      return 'rental'
    case ModuleType.SUITE_USER_POS:
      return 'pos'
    case ModuleType.SUITE_USER_UTILITY:
      return 'utility'
    case ModuleType.SUITE_USER_CARWASH:
      return 'carwash'
    default:
      return null
  }
}

/** A phone number in one form for comparing: digits only, +254… and 254… as 0…. */
export function phoneKey(phone: string): string {
  const digits = phone.replace(/\D/g, '')
  return digits.startsWith('254') && digits.length === 12 ? `0${digits.slice(3)}` : digits
}

/** A phone number an account may use: 9 to 12 digits once written out. */
export const validPhone = (phone: string): boolean => /^\d{9,12}$/.test(phoneKey(phone))

export interface SmsMessage {
  to: string
  text: string
  at: number
}

export class PortalDirectory {
  readonly accounts = new Map<number, PortalAccount>()
  /** What the service would have sent by SMS, oldest first. */
  readonly outbox: SmsMessage[] = []
  private nextId = 1

  constructor(readonly company: DemoCompany) {}

  add(account: Omit<PortalAccount, 'id'> & { id?: number }): PortalAccount {
    const id = account.id ?? this.nextId
    this.nextId = Math.max(this.nextId, id + 1)
    const full = { ...account, id } as PortalAccount
    this.accounts.set(id, full)
    return full
  }

  businessName(account: PortalAccount): string {
    return this.company.businesses.get(account.businessId)?.name ?? ''
  }

  /** The accounts of one business's portal whose login phone is this one. */
  byLogin(kind: string, businessId: number, phone: string): PortalAccount[] {
    const key = phoneKey(phone)
    if (key === '') return []
    return [...this.accounts.values()].filter((a) => a.kind === kind && a.businessId === businessId && a.loginPhone !== '' && phoneKey(a.loginPhone) === key)
  }

  /**
   * Marks the accounts of a business that share a login phone as in
   * conflict, and gives those no longer sharing one back their access.
   * Locked and disabled accounts keep their status.
   */
  reconcile(businessId: number): void {
    const mine = [...this.accounts.values()].filter((a) => a.businessId === businessId)
    const counts = new Map<string, number>()
    for (const a of mine) if (a.loginPhone !== '') counts.set(phoneKey(a.loginPhone), (counts.get(phoneKey(a.loginPhone)) ?? 0) + 1)
    for (const a of mine) {
      if (a.status === 'locked' || a.status === 'disabled') continue
      if (a.loginPhone === '') a.status = 'needs_phone'
      else if ((counts.get(phoneKey(a.loginPhone)) ?? 0) > 1) a.status = 'conflict'
      else if (a.status === 'conflict' || a.status === 'needs_phone') a.status = 'active'
    }
  }

  sms(to: string, text: string, at: number): void {
    this.outbox.push({ to, text, at })
  }
}
