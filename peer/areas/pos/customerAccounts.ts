// Customer accounts in the stand-in: a customer created or changed (2013)
// and deposits added, deleted and restored (2014). The balance is the
// service's to keep: an update never takes it from the client, and every
// deposit that starts or stops counting moves it by its amount. Changed
// records are pushed before the reply.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { CustomerDeposit, PosCustomer } from '../../../web/pos/core/records/index'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaHandler, AreaRequest } from '../area'
import { checkBalanceCents, checkMoney, checkMoneyFields } from '../../limits'
import { WALK_IN } from './catalogue'
import { fromCents, toCentsOrNaN } from '../../../web/foundation/format/money'

export const CUSTOMER_NAME_REQUIRED = 'Enter the customer\'s name.'
export const CUSTOMER_PHONE_REQUIRED = 'Enter the customer\'s phone number.'
export const CUSTOMER_NOT_FOUND = 'The customer was not found.'
export const NEGATIVE_OPENING_DEBT = 'The opening debt cannot be below zero.'
export const NO_CUSTOMER_GIVEN = 'Send the customer to save.'
export const DEPOSIT_AMOUNT_INVALID = 'The deposit amount must be above zero.'
export const DEPOSIT_METHOD_UNKNOWN = 'The payment method is not one of this business.'
export const DEPOSIT_NOTES_TOO_LONG = 'The notes are longer than 128 characters.'
export const DEPOSIT_NOT_FOUND = 'The deposit was not found.'
export const DEPOSIT_ALREADY = 'The deposit is already in that state.'

export const MAX_DEPOSIT_NOTES = 128

const length = (text: string) => [...text].length

function nextId(company: DemoCompany, ctx: AreaRequest, name: string): number {
  let max = 0
  for (const key of ctx.records(name).keys()) max = Math.max(max, Number(key) || 0)
  for (const key of company.history.get(ctx.business.id)?.get(name)?.keys() ?? []) max = Math.max(max, Number(key) || 0)
  return max + 1
}

function heldCustomer(ctx: AreaRequest, id: number): PosCustomer | undefined {
  const record = ctx.records('customers').get(String(id))
  return record ? new PosCustomer().decode(record) : undefined
}

/** Payment methods the business takes: its own and those its descriptor names. */
function methodsOf(ctx: AreaRequest): Set<number> {
  const ids = new Set<number>()
  for (const key of ctx.records('paymentProviders').keys()) ids.add(Number(key))
  for (const part of ctx.business.paybillProviders.split(',')) if (/^\d+$/.test(part.trim())) ids.add(Number(part.trim()))
  return ids
}

/** 2013: {customer}; id 0 creates. */
export function saveCustomer(company: DemoCompany, now: () => Date): AreaHandler {
  return (req: SFSObject, ctx: AreaRequest): undefined => {
    const sent = req.getSFSObject('customer')
    if (!sent) throw new ReplyError(NO_CUSTOMER_GIVEN)
    const c = new PosCustomer().decode(sent)
    c.name = c.name.trim()
    c.phone = c.phone.trim()
    if (c.name === '') throw new ReplyError(CUSTOMER_NAME_REQUIRED)
    if (c.phone === '') throw new ReplyError(CUSTOMER_PHONE_REQUIRED)
    checkMoneyFields(sent, ['debt'])
    if (!Number.isFinite(c.debt) || c.debt < 0) throw new ReplyError(NEGATIVE_OPENING_DEBT)
    if (!Number.isFinite(c.balance)) c.balance = 0
    c.deleted = false
    if (c.id === 0) {
      c.id = nextId(company, ctx, 'customers')
      c.did = c.id
      c.created = formatDateTime(now())
      c.credit = 0
    } else {
      const held = heldCustomer(ctx, c.id)
      if (!held || held.deleted) throw new ReplyError(CUSTOMER_NOT_FOUND)
      // What the account holds is the service's: the client's copy may be stale.
      Object.assign(c, { did: held.did, balance: held.balance, credit: held.credit, created: held.created })
    }
    ctx.save('customers', [[c.id, c.encode()]])
    return undefined
  }
}

/** The deposit of an id, held now or in the older months. */
function storedDeposit(company: DemoCompany, ctx: AreaRequest, id: number): CustomerDeposit | undefined {
  const key = String(id)
  const record = ctx.records('customerDeposits').get(key) ?? company.history.get(ctx.business.id)?.get('customerDeposits')?.get(key)
  return record ? new CustomerDeposit().decode(record) : undefined
}

/** Moves a customer's balance (and the credit deposits make) by an amount in cents; refuses, changing nothing, a move that takes either past the bound. */
export function moveBalance(customer: PosCustomer, byCents: number): PosCustomer {
  const [balance, credit] = [toCentsOrNaN(customer.balance), toCentsOrNaN(customer.credit)]
  const moved = [checkBalanceCents(balance + byCents, balance), checkBalanceCents(credit + byCents, credit)]
  ;[customer.balance, customer.credit] = moved.map((cents) => fromCents(cents))
  return customer
}

/** What a ticket leaves unpaid, in cents: its total less what was paid, never below 0. */
export function dueCents(total: number, paidCents: number): number {
  return Math.max(0, toCentsOrNaN(total) - paidCents)
}

/**
 * A registered customer's balance owes what their tickets leave unpaid: a
 * saved ticket gives back what it owed before (`before`, absent for a new
 * ticket) and takes what it owes now, each to its own customer. The walk-in
 * customer and customers no longer held keep no balance. The balances are
 * worked out and checked at once, so that a call made before anything else
 * is kept refuses the whole save; what it returns keeps them.
 */
export function followTicketDue(ctx: AreaRequest, before: { cid: number; due: number } | null, after: { cid: number; due: number }): () => void {
  const moves = new Map<number, number>()
  if (before) moves.set(before.cid, before.due)
  moves.set(after.cid, (moves.get(after.cid) ?? 0) - after.due)
  const changed: [number, SFSObject][] = []
  for (const [cid, by] of moves) {
    const customer = cid > WALK_IN && by !== 0 ? heldCustomer(ctx, cid) : undefined
    if (!customer) continue
    const balance = toCentsOrNaN(customer.balance)
    customer.balance = fromCents(checkBalanceCents(balance + by, balance))
    changed.push([cid, customer.encode()])
  }
  return () => {
    if (changed.length > 0) ctx.save('customers', changed)
  }
}

/** 2014: add {cid, amount, method, notes}, or delete and restore {id, deleted}. */
export function topUpCustomer(company: DemoCompany, now: () => Date): AreaHandler {
  return (req: SFSObject, ctx: AreaRequest): undefined => {
    if (req.containsKey('id')) {
      const deposit = storedDeposit(company, ctx, req.getLong('id') ?? 0)
      if (!deposit) throw new ReplyError(DEPOSIT_NOT_FOUND)
      const deleted = req.getBool('deleted') === true
      if (deposit.deleted === deleted) throw new ReplyError(DEPOSIT_ALREADY)
      const held = heldCustomer(ctx, deposit.cid)
      // Moved before anything is kept: a balance it would take past the bound refuses the change.
      const customer = held && moveBalance(held, deleted ? -toCentsOrNaN(deposit.amount) : toCentsOrNaN(deposit.amount))
      deposit.deleted = deleted
      const older = company.history.get(ctx.business.id)?.get('customerDeposits')
      if (older?.has(String(deposit.id))) older.set(String(deposit.id), deposit.encode())
      ctx.save('customerDeposits', [[deposit.id, deposit.encode()]])
      if (customer) ctx.save('customers', [[customer.id, customer.encode()]])
      return undefined
    }
    const customer = heldCustomer(ctx, req.getLong('cid') ?? 0)
    if (!customer || customer.deleted) throw new ReplyError(CUSTOMER_NOT_FOUND)
    const amount = req.getDouble('amount') ?? Number.NaN
    if (!Number.isFinite(amount) || toCentsOrNaN(amount) <= 0) throw new ReplyError(DEPOSIT_AMOUNT_INVALID)
    checkMoney(amount)
    // The balance and credit the deposit leads to must be money the service can hold too.
    moveBalance(new PosCustomer().decode(customer.encode()), toCentsOrNaN(amount))
    const method = req.getLong('method') ?? 0
    if (!methodsOf(ctx).has(method)) throw new ReplyError(DEPOSIT_METHOD_UNKNOWN)
    const notes = req.getUtfString('notes') ?? req.getText('notes') ?? ''
    if (length(notes) > MAX_DEPOSIT_NOTES) throw new ReplyError(DEPOSIT_NOTES_TOO_LONG)
    const deposit = Object.assign(new CustomerDeposit(), {
      id: nextId(company, ctx, 'customerDeposits'),
      uid: ctx.user.id,
      cid: customer.id,
      method,
      amount: fromCents(toCentsOrNaN(amount)),
      notes,
      created: formatDateTime(now()),
    })
    ctx.save('customerDeposits', [[deposit.id, deposit.encode()]])
    ctx.save('customers', [[customer.id, moveBalance(customer, toCentsOrNaN(amount)).encode()]])
    return undefined
  }
}
