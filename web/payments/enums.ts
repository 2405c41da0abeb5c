// Payment enums and the lookup tables pages show them with. Values are the
// service's; a value outside an enum never throws, it reads as the fallback
// each lookup names.

import { badgeHueClass, type BadgeHue } from '../foundation/kit/hueVariants'

export const PaymentStatus = {
  PAYMENT_PENDING: 0,
  PAYMENT_PROCESSING: 2,
  PAYMENT_CONFIRMING: 3,
  PAYMENT_CONFIRMED: 4,
  PAYMENT_FAILED: 98,
  PAYMENT_CANCELLED: 99,
  PAYMENT_COMPLETED: 100,
} as const
export type PaymentStatus = (typeof PaymentStatus)[keyof typeof PaymentStatus]

/** Direction of money. `PAYMENT_MODE_ALL` is a value of the enum only; the all-modes view is tab 3. */
export const PaymentMode = {
  PAYMENT_MODE_CREDIT: 0,
  PAYMENT_MODE_DEBIT: 1,
  PAYMENT_MODE_ALL: 2,
} as const
export type PaymentMode = (typeof PaymentMode)[keyof typeof PaymentMode]

export const MpesaSubtype = {
  MPESA_SEND_MONEY: 0,
  MPESA_PAYBILL: 1,
  MPESA_TILL: 2,
  MPESA_POCHI: 3,
} as const
export type MpesaSubtype = (typeof MpesaSubtype)[keyof typeof MpesaSubtype]

export const BankSubtype = {
  BANK_TRANSFER: 0,
  BANK_CHEQUE: 1,
} as const
export type BankSubtype = (typeof BankSubtype)[keyof typeof BankSubtype]

/** Banks by the service's value; there is no 6. */
export const Bank = {
  BANK_COOP: 1,
  BANK_EQUITY: 2,
  BANK_BARODA: 3,
  BANK_NCBA: 4,
  BANK_KCB: 5,
  BANK_FAMILY: 7,
} as const
export type Bank = (typeof Bank)[keyof typeof Bank]

export const PAYMENT_STATUS_NAMES: ReadonlyMap<number, string> = new Map([
  [PaymentStatus.PAYMENT_PENDING, 'pending'],
  [PaymentStatus.PAYMENT_PROCESSING, 'processing'],
  [PaymentStatus.PAYMENT_CONFIRMING, 'confirming'],
  [PaymentStatus.PAYMENT_CONFIRMED, 'confirmed'],
  [PaymentStatus.PAYMENT_FAILED, 'failed'],
  [PaymentStatus.PAYMENT_CANCELLED, 'cancelled'],
  [PaymentStatus.PAYMENT_COMPLETED, 'completed'],
])

/** The name of a status; a value the client does not know reads as "pending". */
export function paymentStatusName(status: number): string {
  return PAYMENT_STATUS_NAMES.get(status) ?? 'pending'
}

/** Choices of a status filter: every status, then each status by name. */
export const PAYMENT_STATUS_OPTIONS: readonly { value: string; label: string }[] = [
  { value: 'all', label: 'All Status' },
  ...[...PAYMENT_STATUS_NAMES.values()].map((name) => ({ value: name, label: name[0].toUpperCase() + name.slice(1) })),
]

const STATUS_HUES: Readonly<Record<string, BadgeHue>> = {
  pending: 'yellow',
  confirming: 'pink',
  confirmed: 'blue',
  failed: 'red',
  cancelled: 'purple',
  completed: 'green',
}

/** Badge colours of a status name; any other name (processing too) is grey. */
export function paymentStatusClass(name: string): string {
  return badgeHueClass(Object.hasOwn(STATUS_HUES, name) ? STATUS_HUES[name] : 'grey')
}

/** A transaction field that names where money goes. */
export type TargetField = 'phone' | 'paybill' | 'account' | 'till' | 'bank'

export interface PaymentTarget {
  value: number
  name: string
  /** The transaction fields a user fills for this kind of payment. */
  fields: readonly TargetField[]
}

/** In value order: a subtype's value is also its position. */
export const MPESA_SUBTYPES: readonly PaymentTarget[] = [
  { value: MpesaSubtype.MPESA_SEND_MONEY, name: 'Send Money', fields: ['phone'] },
  { value: MpesaSubtype.MPESA_PAYBILL, name: 'Paybill', fields: ['paybill', 'account'] },
  { value: MpesaSubtype.MPESA_TILL, name: 'Till Number', fields: ['till'] },
  { value: MpesaSubtype.MPESA_POCHI, name: 'Pochi La Biashara', fields: ['phone'] },
]

export const BANK_SUBTYPES: readonly PaymentTarget[] = [
  { value: BankSubtype.BANK_TRANSFER, name: 'Account Transfer', fields: ['phone'] },
  { value: BankSubtype.BANK_CHEQUE, name: 'Cheque', fields: ['account'] },
]

const BANK_FIELDS: readonly TargetField[] = ['bank', 'account']

/** Look a bank up by its value (`bankByValue`), never by its position: the values skip 6. */
export const BANKS: readonly PaymentTarget[] = [
  { value: Bank.BANK_COOP, name: 'Co-operative', fields: BANK_FIELDS },
  { value: Bank.BANK_EQUITY, name: 'Equity', fields: BANK_FIELDS },
  { value: Bank.BANK_BARODA, name: 'Baroda', fields: BANK_FIELDS },
  { value: Bank.BANK_NCBA, name: 'NCBA', fields: BANK_FIELDS },
  { value: Bank.BANK_KCB, name: 'KCB', fields: BANK_FIELDS },
  { value: Bank.BANK_FAMILY, name: 'Family', fields: BANK_FIELDS },
]

export function bankByValue(value: number): PaymentTarget | undefined {
  return BANKS.find((b) => b.value === value)
}

/** The label of an M-Pesa subtype's target field; "" for a subtype without one. */
export function subtypeTargetLabel(subtype: number): string {
  switch (subtype) {
    case MpesaSubtype.MPESA_SEND_MONEY:
    case MpesaSubtype.MPESA_POCHI:
      return 'Phone'
    case MpesaSubtype.MPESA_PAYBILL:
      return 'Paybill'
    case MpesaSubtype.MPESA_TILL:
      return 'Till'
    default:
      return ''
  }
}
