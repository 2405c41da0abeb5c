// The checks a ticket passes before the stand-in keeps it: products on sale,
// quantities above zero, no negative amounts, known payment methods, a
// discount within the subtotal, and lines and totals that add up to the cent
// (worked out in cents, never by comparing raw amounts).
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { DrawerEntry, PosProduct, PosTicket } from '../../../web/pos/core/records/index'
import { readTicketDetails, type TicketDetailsRead } from './ticketDetails'
import { ReplyError } from '../../messageService'
import { checkCents, checkMoney, checkRate } from '../../limits'
import { toCentsOrNaN } from '../../../web/foundation/format/money'

export const NO_OPEN_SESSION = 'There is no open session. Start or resume a session first.'
export const NO_TICKET = 'The request carries no ticket.'
export const UNREADABLE_TICKET = 'The ticket details cannot be read.'
export const EMPTY_TICKET = 'The ticket has no items.'
export const UNKNOWN_CUSTOMER = 'The customer on the ticket is not known.'
export const PRODUCT_NOT_ON_SALE = 'A product on the ticket is unknown or not on sale.'
export const BAD_QUANTITY = 'Every quantity must be above zero.'
export const NEGATIVE_AMOUNT = 'Prices, totals and payments cannot be negative.'
export const UNKNOWN_METHOD = 'A payment on the ticket is not by a payment method of this business.'
export const BAD_DISCOUNT = "The discount must be between zero and the ticket's subtotal."
export const TOTALS_OFF = 'The ticket totals do not add up.'
export const QUOTE_PAID = 'A quote takes no payments.'
export const BAD_DRAWER_ENTRY = 'The cash drawer entry is not valid: the change given cannot exceed the cash received, and the note is at most 60 characters.'

/** Off by more than this many cents is wrong. */
const CENT_SLACK = 1

const isAmount = (x: number) => Number.isFinite(x) && x >= 0

export interface TicketCheck {
  ticket: PosTicket
  details: TicketDetailsRead
  /** Total paid, in cents. */
  paid: number
}

export interface TicketRules {
  products: ReadonlyMap<string, SFSObject>
  customers: ReadonlyMap<string, SFSObject>
  /** Payment method ids the business takes. */
  methods: ReadonlySet<number>
  /** A quote: no payments. */
  quote?: boolean
}

/** Reads and checks a ticket sent by the till; refuses with the first fault found. */
export function checkTicket(o: SFSObject | null, rules: TicketRules): TicketCheck {
  if (!o) throw new ReplyError(NO_TICKET)
  const ticket = new PosTicket().decode(o)
  const details = readTicketDetails(ticket)
  if (details.failed) throw new ReplyError(UNREADABLE_TICKET)
  if (details.items.size === 0) throw new ReplyError(EMPTY_TICKET)
  if (!rules.customers.has(String(ticket.cid))) throw new ReplyError(UNKNOWN_CUSTOMER)

  let subtotal = 0
  for (const item of details.items.values()) {
    const record = rules.products.get(String(item.id))
    if (!record || !new PosProduct().decode(record).enabled) throw new ReplyError(PRODUCT_NOT_ON_SALE)
    if (!(Number.isFinite(item.quantity) && item.quantity > 0)) throw new ReplyError(BAD_QUANTITY)
    if (!isAmount(item.unit) || !isAmount(item.total)) throw new ReplyError(NEGATIVE_AMOUNT)
    checkRate(item.unit)
    checkRate(item.total)
    const line = item.quantity * item.unit
    if (Math.abs(toCentsOrNaN(line) - toCentsOrNaN(item.total)) > CENT_SLACK) throw new ReplyError(TOTALS_OFF)
    subtotal += line
  }
  if (!isAmount(ticket.total) || !isAmount(ticket.tax)) throw new ReplyError(NEGATIVE_AMOUNT)
  for (const amount of [ticket.total, ticket.tax, ticket.discount]) checkMoney(amount)
  if (!isAmount(ticket.discount) || toCentsOrNaN(ticket.discount) > toCentsOrNaN(subtotal)) throw new ReplyError(BAD_DISCOUNT)
  const expected = toCentsOrNaN(subtotal) - toCentsOrNaN(ticket.discount) + toCentsOrNaN(ticket.tax)
  if (Math.abs(expected - toCentsOrNaN(ticket.total)) > CENT_SLACK) throw new ReplyError(TOTALS_OFF)

  let paid = 0
  for (const [method, amount] of details.payments) {
    if (!rules.methods.has(method)) throw new ReplyError(UNKNOWN_METHOD)
    if (!isAmount(amount)) throw new ReplyError(NEGATIVE_AMOUNT)
    checkMoney(amount)
    paid += toCentsOrNaN(amount)
  }
  checkCents(paid)
  if (rules.quote && paid > 0) throw new ReplyError(QUOTE_PAID)
  return { ticket, details, paid }
}

/** The cash a sale took in and gave out, for the drawer ledger; null when the sale carries none. */
export function checkCashDrawer(o: SFSObject | null): { credit: number; debit: number; note: string } | null {
  if (!o) return null
  const credit = o.getLong('credit')
  const debit = o.getLong('debit')
  const note = o.getUtfString('note') ?? ''
  const whole = (n: number | null): n is number => n !== null && Number.isSafeInteger(n) && n >= 0
  if (!whole(credit) || !whole(debit) || debit > credit || [...note].length > 60) throw new ReplyError(BAD_DRAWER_ENTRY)
  return { credit, debit, note }
}

/** A drawer ledger entry for the cash of a sale. */
export function drawerEntry(id: number, session: number, created: string, cash: { credit: number; debit: number; note: string }, user: { id: number; username: string }, kickError: string): DrawerEntry {
  return Object.assign(new DrawerEntry(), {
    id,
    day: created.slice(0, 10),
    session,
    created,
    credit: cash.credit,
    debit: cash.debit,
    note: cash.note,
    uid: user.id,
    username: user.username,
    kickOk: kickError === '',
    kickError,
  })
}
