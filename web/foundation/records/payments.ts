// Payment records shared by every area that takes or pays out money: the
// method categories, the payments business's categories and its providers
// (one till, paybill, bank account or cash method each).
import { SFSObject } from '../sfs/index'
import { putTextField, readBool, readInt, readLong, readText, type WireRecord } from './wire'

export const PaymentMethodCategory = {
  METHOD_CASH: 1,
  METHOD_BANK: 2,
  METHOD_BANK_PAYBILL: 3,
  METHOD_MPESA_AGENT: 4,
  METHOD_MPESA_CLIENT: 5,
  METHOD_MPESA_PABYILL: 6,
  METHOD_MPESA_TILL: 7,
  METHOD_MPESA_POCHI: 8,
  METHOD_CREDIT: 9,
  METHOD_VISA: 10,
  METHOD_CRYPTO: 11,
} as const
export type PaymentMethodCategory = (typeof PaymentMethodCategory)[keyof typeof PaymentMethodCategory]

/** Names pages show when the payments business has no categories of its own. */
export const BUILT_IN_CATEGORY_NAMES: ReadonlyMap<number, string> = new Map([
  [1, 'Cash'],
  [2, 'Bank'],
  [3, 'Bank Paybill'],
  [4, 'Mpesa Agent'],
  [5, 'Mpesa Client'],
  [6, 'Mpesa Paybill'],
  [7, 'Mpesa Till'],
  [8, 'Mpesa Pochi'],
  [9, 'Credit'],
  [10, 'Visa'],
  [11, 'Crypto'],
])

export const isCashCategory = (c: number): boolean => c === PaymentMethodCategory.METHOD_CASH
export const isMpesaCategory = (c: number): boolean => c >= 4 && c <= 8
export const isBankCategory = (c: number): boolean => c === 2 || c === 3

/** A category's shown name: the business's own category when it has one, else the built-in name. */
export function paymentCategoryName(category: number, categories?: ReadonlyMap<number, PaymentCategory>): string {
  if (categories && categories.size > 0) {
    const own = categories.get(category)
    if (own) return own.name
  }
  return BUILT_IN_CATEGORY_NAMES.get(category) ?? ''
}

/** A business's cash method: its provider of category 1, else its provider with id 1. */
export function findCashProvider(providers: Iterable<PaymentProvider>): PaymentProvider | undefined {
  let byId: PaymentProvider | undefined
  for (const p of providers) {
    if (isCashCategory(p.category)) return p
    if (p.id === 1 && !byId) byId = p
  }
  return byId
}

export class PaymentCategory implements WireRecord {
  /** The `PaymentMethodCategory` value. */
  id = 0
  name = ''
  created = ''
  description = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    putTextField(o, 'name', this.name)
    o.putUtfString('created', this.created)
    putTextField(o, 'description', this.description)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.name = readText(o, 'name')
    this.created = readText(o, 'created')
    this.description = readText(o, 'description')
    return this
  }
}

/**
 * One payment method of a business. The account fields mean different things
 * by category (names that double as the service's match filters, paybill and
 * account numbers, and for some categories a PIN that the service keeps); the
 * client shows and sends them only on the payment methods page.
 */
export class PaymentProvider implements WireRecord {
  id = 0
  category = 0
  /** SMS gateway phone that receives its payment messages (0 none). */
  device = 0
  /** SIM slot of that phone (0 any). */
  sim = 0
  /** Money may be paid out through it. */
  debit = false
  /** Money may be received through it. */
  credit = false
  name = ''
  created = ''
  description = ''
  account1 = ''
  account2 = ''
  account3 = ''
  account4 = ''

  encode(): SFSObject {
    const o = new SFSObject()
    o.putLong('id', this.id)
    o.putLong('category', this.category)
    o.putLong('device', this.device)
    o.putInt('sim', this.sim)
    o.putBool('debit', this.debit)
    o.putBool('credit', this.credit)
    putTextField(o, 'name', this.name)
    o.putUtfString('created', this.created)
    putTextField(o, 'description', this.description)
    putTextField(o, 'account1', this.account1)
    putTextField(o, 'account2', this.account2)
    putTextField(o, 'account3', this.account3)
    putTextField(o, 'account4', this.account4)
    return o
  }

  decode(o: SFSObject): this {
    this.id = readLong(o, 'id')
    this.category = readLong(o, 'category')
    this.device = readLong(o, 'device')
    this.sim = readInt(o, 'sim')
    this.debit = readBool(o, 'debit')
    this.credit = readBool(o, 'credit')
    this.name = readText(o, 'name')
    this.created = readText(o, 'created')
    this.description = readText(o, 'description')
    this.account1 = readText(o, 'account1')
    this.account2 = readText(o, 'account2')
    this.account3 = readText(o, 'account3')
    this.account4 = readText(o, 'account4')
    return this
  }
}
