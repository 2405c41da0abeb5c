// A payment method as the methods page edits it: the category list and what
// each category asks for, the form and its checks, the body of the save
// request, and what a method's card says. Account fields that hold a PIN are
// write-only: the service never sends them, the form starts them empty and
// an empty one on save keeps what the service holds.
import { SFSObject } from '../../foundation/sfs/index'
import { BUILT_IN_CATEGORY_NAMES, PaymentMethodCategory, type PaymentCategory, type PaymentProvider, type SmsGatewayDevice } from '../records'

export interface MethodChoice {
  value: number
  label: string
}

/** The business's categories by id; while it has none, the built-in eleven. */
export function categoryOptions(categories: ReadonlyMap<number, PaymentCategory>): MethodChoice[] {
  const list = categories.size > 0 ? [...categories.values()].map((c) => ({ value: c.id, label: c.name })) : [...BUILT_IN_CATEGORY_NAMES].map(([value, label]) => ({ value, label }))
  return list.sort((a, b) => a.value - b.value)
}

/** A category's name in the list, else "Category <value>". */
export function categoryLabel(value: number, options: readonly MethodChoice[]): string {
  return options.find((o) => o.value === value)?.label ?? `Category ${value}`
}

const WITHOUT_PHONE: ReadonlySet<number> = new Set([
  PaymentMethodCategory.METHOD_CASH,
  PaymentMethodCategory.METHOD_CREDIT,
  PaymentMethodCategory.METHOD_VISA,
  PaymentMethodCategory.METHOD_CRYPTO,
])

/** Cash, credit, card and crypto take no SMS phone, SIM or account fields. */
export const categoryHasPhone = (category: number): boolean => !WITHOUT_PHONE.has(category)

export type AccountKey = 'account1' | 'account2' | 'account3' | 'account4'
export const ACCOUNT_KEYS: readonly AccountKey[] = ['account1', 'account2', 'account3', 'account4']

/** The account fields that hold a PIN: the fourth of every category, and an agent's second PIN. */
export function isSecretAccount(category: number, key: AccountKey): boolean {
  return key === 'account4' || (key === 'account3' && category === PaymentMethodCategory.METHOD_MPESA_AGENT)
}

export const KEEP_SECRET_PLACEHOLDER = 'Leave blank to keep current'

const LABELS: Readonly<Record<number, readonly string[]>> = {
  2: ['Account name / filter', 'Bank code / paybill', 'Account number / filter', 'Extra value / PIN'],
  3: ['Bank / paybill name filter', 'Paybill number', 'Account number', 'PIN / extra value'],
  4: ['Agent name / filter', 'Till / agent code', 'Second PIN', 'M-Pesa PIN'],
  5: ['Account name / filter', 'phoneaspaybill or paybill', 'Account number / filter', 'M-Pesa PIN'],
  6: ['Paybill name / filter', 'Paybill number', 'Account number', 'M-Pesa PIN'],
  7: ['Till name / filter', 'tillaspaybill', 'Till number', 'M-Pesa PIN'],
  8: ['Pochi name / filter', 'phoneaspaybill', 'Phone number / filter', 'M-Pesa PIN'],
}
const OTHER_LABELS = ['Account 1', 'Account 2', 'Account 3', 'Account 4']

const PLACEHOLDERS: Readonly<Record<number, readonly string[]>> = {
  4: ['e.g. Baraka Agencies', 'e.g. 123456', 'Optional second PIN', 'M-Pesa PIN'],
  6: ['e.g. PAYBILL NAME', 'e.g. 400200', 'e.g. ACC-001', 'M-Pesa PIN'],
  7: ['e.g. DUKA KUU', 'tillaspaybill', 'e.g. 5123456', 'M-Pesa PIN'],
  8: ['e.g. Pochi name', 'phoneaspaybill', 'e.g. 0712345678', 'M-Pesa PIN'],
}
const OTHER_PLACEHOLDERS = ['Optional name or SMS filter', 'Paybill, till or decoder key', 'Optional account or filter', 'PIN or extra value']

export interface AccountField {
  key: AccountKey
  label: string
  placeholder: string
  /** Typed masked, never filled from the service. */
  secret: boolean
}

/**
 * The four account fields of a category. When an existing method is edited
 * its secret fields start empty and say that blank keeps the current value.
 */
export function accountFields(category: number, editing: boolean): AccountField[] {
  const labels = LABELS[category] ?? OTHER_LABELS
  const placeholders = PLACEHOLDERS[category] ?? OTHER_PLACEHOLDERS
  return ACCOUNT_KEYS.map((key, i) => {
    const secret = isSecretAccount(category, key)
    return { key, label: labels[i], placeholder: secret && editing ? KEEP_SECRET_PLACEHOLDER : placeholders[i], secret }
  })
}

export interface MethodForm {
  /** 0 for a new method. */
  id: number
  category: number
  /** SMS gateway phone; 0 none. */
  device: number
  /** SIM slot; 0 any. Kept as typed until saved. */
  sim: number | string
  /** Pays money out. */
  debit: boolean
  /** Accepts money in. */
  credit: boolean
  name: string
  description: string
  account1: string
  account2: string
  account3: string
  account4: string
}

export function newMethodForm(): MethodForm {
  return { id: 0, category: PaymentMethodCategory.METHOD_CASH, device: 0, sim: 0, debit: true, credit: true, name: '', description: '', account1: '', account2: '', account3: '', account4: '' }
}

const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0)
const str = (v: unknown): string => (typeof v === 'string' ? v : '')

/** The form of an existing method; its secret fields start empty whatever it carries. */
export function formFromMethod(p: Partial<PaymentProvider>): MethodForm {
  const category = num(p.category)
  const form: MethodForm = {
    id: num(p.id), category, device: num(p.device), sim: num(p.sim), debit: p.debit === true, credit: p.credit === true,
    name: str(p.name), description: str(p.description), account1: str(p.account1), account2: str(p.account2), account3: str(p.account3), account4: str(p.account4),
  }
  for (const key of ACCOUNT_KEYS) if (isSecretAccount(category, key)) form[key] = ''
  return form
}

/**
 * Moves the form to another category. An account field that becomes a PIN
 * starts empty, so that a till number typed before never goes as an agent's
 * second PIN; the other fields keep what was typed.
 */
export function changeCategory(form: MethodForm, category: number): void {
  for (const key of ACCOUNT_KEYS) if (isSecretAccount(category, key) && !isSecretAccount(form.category, key)) form[key] = ''
  form.category = category
}

export const NAME_NEEDED = 'Enter a payment method name.'
export const DIRECTION_NEEDED = 'Choose at least one of money in or money out.'
export const SAVE_FAILED = 'Could not save the payment method.'

/** Why the form cannot be sent, or null. */
export function checkMethodForm(form: Pick<MethodForm, 'name' | 'credit' | 'debit'>): string | null {
  if (form.name.trim().length < 2) return NAME_NEEDED
  if (!form.credit && !form.debit) return DIRECTION_NEEDED
  return null
}

/** A SIM slot as a whole number; anything else is 0 (any SIM). The service holds it within 0 to 4. */
export function simSlot(sim: number | string): number {
  const n = typeof sim === 'number' ? sim : sim.trim() === '' ? 0 : Number(sim)
  return Number.isSafeInteger(n) ? n : 0
}

/**
 * The save request's body. A category without a phone sends device 0, SIM 0
 * and four empty accounts, whatever was typed before the category changed.
 */
export function methodSaveBody(form: MethodForm): SFSObject {
  const withPhone = categoryHasPhone(form.category)
  const o = new SFSObject()
  o.putLong('id', form.id)
  o.putLong('category', form.category)
  o.putLong('device', withPhone ? form.device : 0)
  o.putInt('sim', withPhone ? simSlot(form.sim) : 0)
  o.putBool('debit', form.debit)
  o.putBool('credit', form.credit)
  o.putUtfString('name', form.name.trim())
  o.putUtfString('description', form.description.trim())
  for (const key of ACCOUNT_KEYS) o.putUtfString(key, withPhone ? form[key].trim() : '')
  return o
}

/** Methods by name in locale order; a missing name counts as empty. */
export function sortedMethods(methods: Iterable<PaymentProvider>): PaymentProvider[] {
  return [...methods].sort((a, b) => (a.name ?? '').localeCompare(b.name ?? '') || a.id - b.id)
}

/** Choices of the phone select: none first, then every phone by name. */
export function phoneOptions(devices: ReadonlyMap<number, SmsGatewayDevice>): MethodChoice[] {
  const phones = [...devices.values()].sort((a, b) => a.name.localeCompare(b.name) || a.id - b.id)
  return [{ value: 0, label: 'No phone / manual entry' }, ...phones.map((d) => ({ value: d.id, label: `${d.name} (ID ${d.id})` }))]
}

export interface MethodCard {
  id: number
  name: string
  category: string
  /** The note the editor promises to show on the card. */
  description: string
  tags: string[]
  phone: string
  sim: string
  /** "Account 1" to "Account 3" with their values, only those set; never a secret field. */
  accounts: { label: string; value: string }[]
}

export function methodCard(p: PaymentProvider, devices: ReadonlyMap<number, SmsGatewayDevice>, categories: readonly MethodChoice[]): MethodCard {
  const tags = [...(p.credit ? ['Money in'] : []), ...(p.debit ? ['Money out'] : [])]
  const phone = p.device === 0 ? 'Manual / no SMS phone' : (devices.get(p.device)?.name ?? `Phone ${p.device}`)
  const accounts = (['account1', 'account2', 'account3'] as const)
    .filter((key) => p[key] !== '' && !isSecretAccount(p.category, key))
    .map((key) => ({ label: `Account ${key.slice(-1)}`, value: p[key] }))
  return { id: p.id, name: p.name, category: categoryLabel(p.category, categories), description: p.description, tags, phone, sim: p.sim === 0 ? 'Any SIM' : `SIM ${p.sim}`, accounts }
}
