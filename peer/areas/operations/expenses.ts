// The expenses business on the stand-in: the ten badge categories, a month
// of expenses paid through the payments business's methods, favourite
// payees (one archived), and the requests that record an expense and add or
// change a favourite.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { MpesaSubtype } from '../../../web/payments/enums'
import { PaymentMethodCategory } from '../../../web/payments/records'
import { Expense, ExpenseCategory, FavoriteExpense, type PayeeFields } from '../../../web/operations/expenses/records'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'
import { ReplyError } from '../../messageService'
import { randomSequence } from '../../randomSequence'
import type { AreaRequest } from '../area'
import { idOf } from '../../requestFields'
import { AGENT, CLIENT, dayAt, withoutPin } from '../payments/index'
import { expenseCategoryExists, isAgent, nextId, paysOut } from './payments'
import { checkMoneyFields } from '../../limits'

export const NO_MODEL = 'Nothing to save.'
export const BAD_AMOUNT = 'Amount must be more than 0'
export const NOT_A_PAYING_METHOD = 'This payment method does not pay out.'
export const UNKNOWN_CATEGORY = 'Choose an expense category.'
export const PHONE_NEEDED = 'Enter the phone number.'
export const ID_NEEDED = 'Enter the ID number.'
export const PAYBILL_NEEDED = 'Enter the paybill and account numbers.'
export const TILL_NEEDED = 'Enter the till number.'
export const ACCOUNT_NEEDED = 'Enter the account number.'
export const BAD_SOURCE = 'The source must be an M-Pesa agent account.'
export const NAMES_NEEDED = 'Enter the display name and the recipient name.'
export const NO_SUCH_FAVORITE = 'No such favorite expense.'

export const EXPENSE_CATEGORIES = ['Food & Drinks', 'Transport', 'Office Supplies', 'Staff Payments', 'Utilities', 'Emergency', 'Personal', 'Business', 'General', 'Other']

const PAYEES: Partial<Expense>[] = [
  { name: 'KPLC Prepaid', payment: CLIENT, subtype: MpesaSubtype.MPESA_PAYBILL, paybill: '888880', account: '37184402211', category: 5, description: 'Power tokens' },
  { name: 'Total Energies Ngong Rd', payment: CLIENT, subtype: MpesaSubtype.MPESA_TILL, till: '5544332', category: 2, description: 'Van fuel' },
  { name: 'Mama Oliech Kitchen', payment: CLIENT, subtype: MpesaSubtype.MPESA_SEND_MONEY, phone: '0722614380', category: 1, description: 'Staff lunch' },
  { name: 'Text Book Centre', payment: CLIENT, subtype: MpesaSubtype.MPESA_TILL, till: '8123409', category: 3, description: 'Printer paper' },
  { name: 'Joseph Kamau', payment: AGENT, phone: '0711328806', kid: '28814503', category: 4, description: 'Casual loader' },
  { name: 'Maji Bora Water', payment: CLIENT, subtype: MpesaSubtype.MPESA_POCHI, phone: '0733218805', category: 5, description: 'Drinking water' },
  { name: 'Boda rider', payment: AGENT, phone: '0798120044', kid: '33107726', category: 2, description: 'Deliveries' },
  { name: 'Nairobi County', payment: CLIENT, subtype: MpesaSubtype.MPESA_PAYBILL, paybill: '647647', account: 'SBP-2231', category: 8, description: 'Business permit' },
]

export function seedExpenses(business: DemoBusiness, company: DemoCompany): void {
  const collections = company.collectionsOf(business.id)
  collections.set('categories', records(EXPENSE_CATEGORIES.map((name, i) => [i + 1, Object.assign(new ExpenseCategory(), { id: i + 1, name, created: SEED_TIME }).encode()])))

  const rand = randomSequence(4505)
  const made = formatDateTime(company.createdAt)
  const list: Expense[] = []
  for (let days = 29; days >= 0; days--) {
    for (let i = 0; i < 2; i++) {
      const payee = PAYEES[Math.floor(rand() * PAYEES.length)]
      const at = dayAt(company.createdAt, days, 8 + Math.floor(rand() * 10), Math.floor(rand() * 60))
      const amount = withoutPin(() => (2 + Math.floor(rand() * 120)) * 50)
      list.push(Object.assign(new Expense(), payee, { uid: 2, bid: business.id, amount, created: formatDateTime(at) }))
    }
  }
  const kept = list.filter((e) => e.created <= made).sort((a, b) => (a.created < b.created ? -1 : 1))
  kept.forEach((e, i) => (e.id = i + 1))
  collections.set('expenses', records(kept.map((e) => [e.id, e.encode()])))

  const favorite = (id: number, nickname: string, p: Partial<Expense>, status = 0) =>
    Object.assign(new FavoriteExpense(), { id, nickname, status, bid: business.id, created: SEED_TIME, category: p.category, payment: p.payment, subtype: p.subtype ?? 0, name: p.name,
      phone: p.phone ?? '', kid: p.kid ?? '', till: p.till ?? '', paybill: p.paybill ?? '', account: p.account ?? '', description: p.description ?? '' })
  const favorites = [
    favorite(1, 'Power tokens - Shop', PAYEES[0]),
    favorite(2, 'Van fuel - KBZ 123A', PAYEES[1]),
    favorite(3, 'Staff lunch', PAYEES[2]),
    favorite(4, 'Casual loader', PAYEES[4]),
    favorite(5, 'Old water vendor', PAYEES[5], 1),
  ]
  collections.set('favorites', records(favorites.map((f) => [f.id, f.encode()])))
}

/** The checks an expense and a favourite share: a method that pays out, a known category, the targets the method needs. */
function checkPayee(company: DemoCompany, p: PayeeFields): void {
  const method = paysOut(company, p.payment)
  if (!method) throw new ReplyError(NOT_A_PAYING_METHOD)
  if (!expenseCategoryExists(company, p.category)) throw new ReplyError(UNKNOWN_CATEGORY)
  const blank = (t: string) => t.trim() === ''
  switch (method.category) {
    case PaymentMethodCategory.METHOD_MPESA_AGENT:
      if (blank(p.phone)) throw new ReplyError(PHONE_NEEDED)
      if (blank(p.kid)) throw new ReplyError(ID_NEEDED)
      break
    case PaymentMethodCategory.METHOD_MPESA_CLIENT:
      if (p.subtype === MpesaSubtype.MPESA_PAYBILL && (blank(p.paybill) || blank(p.account))) throw new ReplyError(PAYBILL_NEEDED)
      if (p.subtype === MpesaSubtype.MPESA_TILL && blank(p.till)) throw new ReplyError(TILL_NEEDED)
      if ((p.subtype === MpesaSubtype.MPESA_SEND_MONEY || p.subtype === MpesaSubtype.MPESA_POCHI) && blank(p.phone)) throw new ReplyError(PHONE_NEEDED)
      break
    case PaymentMethodCategory.METHOD_BANK:
      if (blank(p.account)) throw new ReplyError(ACCOUNT_NEEDED)
      break
  }
}

function modelOf(req: SFSObject): SFSObject {
  const model = req.getSFSObject('model')
  if (!model) throw new ReplyError(NO_MODEL)
  return model
}

/** Records an expense (new or from a favourite); the service would pay it through the method. */
export function createExpense(company: DemoCompany) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const model = modelOf(req)
    checkMoneyFields(model, ['amount'])
    const e = new Expense().decode(model)
    if (!(Number.isFinite(e.amount) && e.amount > 0)) throw new ReplyError(BAD_AMOUNT)
    checkPayee(company, e)
    const agent = idOf(req, 'preferredAgent')
    if (agent !== 0 && !isAgent(company, agent)) throw new ReplyError(BAD_SOURCE)
    const held = ctx.records('expenses')
    if (e.favorite !== 0 && !ctx.records('favorites').has(String(e.favorite))) throw new ReplyError(NO_SUCH_FAVORITE)
    Object.assign(e, { id: nextId(held), tid: 0, uid: ctx.user.id, bid: ctx.business.id, created: formatDateTime(new Date()) })
    ctx.save('expenses', [[e.id, e.encode()]])
  }
}

function checkFavorite(company: DemoCompany, f: FavoriteExpense): void {
  if (f.nickname.trim() === '' || f.name.trim() === '') throw new ReplyError(NAMES_NEEDED)
  checkPayee(company, f)
}

export function createFavorite(company: DemoCompany) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const f = new FavoriteExpense().decode(modelOf(req))
    checkFavorite(company, f)
    Object.assign(f, { id: nextId(ctx.records('favorites')), status: 0, bid: ctx.business.id, created: formatDateTime(new Date()) })
    ctx.save('favorites', [[f.id, f.encode()]])
  }
}

/** Changes a favourite (archiving is status 1); its id, business and creation stay. */
export function editFavorite(company: DemoCompany) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const f = new FavoriteExpense().decode(modelOf(req))
    const held = ctx.records('favorites').get(String(f.id))
    if (!held) throw new ReplyError(NO_SUCH_FAVORITE)
    if (f.status !== 0 && f.status !== 1) throw new ReplyError(NO_SUCH_FAVORITE)
    checkFavorite(company, f)
    const before = new FavoriteExpense().decode(held)
    Object.assign(f, { bid: before.bid, created: before.created })
    ctx.save('favorites', [[f.id, f.encode()]])
  }
}
