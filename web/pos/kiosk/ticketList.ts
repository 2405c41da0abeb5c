// What the tickets pages list: the sessions of a day, the tickets of a
// session that the signed-in user may see, how far each is paid, the
// counters over them, the sellers an administrator may filter by, and the
// combined bill of ticked tickets as it will print.
import { formatDateTimeShort, formatTimeShort, isOnDay, parseDateTime } from '../../foundation/format/date'
import { decodeTicketDetails } from '../core/ticketBuilding'
import type { PosCustomer, PosSession, PosTicket } from '../core/records/index'
import { fromCents, roundToCentsPlusEpsilon, toCents } from '../../foundation/format/money'

export type PaymentState = 'paid' | 'partial' | 'pending'

/**
 * The sessions offered for a day: those started that day and those holding
 * a ticket sold that day (a session opened last night still sells this
 * morning), newest first.
 */
export function offeredSessions(sessions: Iterable<PosSession>, tickets: Iterable<PosTicket>, day: string): PosSession[] {
  const soldThatDay = new Set<number>()
  for (const t of tickets) if (isOnDay(t.created, day)) soldThatDay.add(t.session)
  return [...sessions].filter((s) => isOnDay(s.started, day) || soldThatDay.has(s.id)).sort((a, b) => b.id - a.id)
}

/** "#12 - 06:00 AM" with 🟢 for an open session; the phone marks a closed one ⚫. */
export function sessionLabel(s: PosSession, phone = false): string {
  const started = s.started ? formatTimeShort(parseDateTime(s.started)) : ''
  const mark = s.status === 0 ? ' 🟢' : phone ? ' ⚫' : ''
  return `#${s.id} - ${started}${mark}`
}

export interface TicketPayment {
  paid: number
  due: number
  state: PaymentState
}

/** Rounded to cents, halves upward (as the till rounds). */

/** How far a ticket, or a working copy's payments against its total, is paid. Compared in cents. */
export function paymentOf(total: number, payments: Iterable<number>): TicketPayment {
  let paidCents = 0
  for (const amount of payments) paidCents += toCents(amount)
  const paid = fromCents(paidCents)
  const state: PaymentState = paidCents >= toCents(total) ? 'paid' : paidCents > 0 ? 'partial' : 'pending'
  return { paid, due: Math.max(0, roundToCentsPlusEpsilon(total - paid)), state }
}

export const ticketPayment = (t: PosTicket): TicketPayment => paymentOf(t.total, decodeTicketDetails(t).payments.values())

export const PAYMENT_BADGE: Record<PaymentState, string> = { paid: 'PAID', partial: 'PARTIAL', pending: 'PENDING' }

/** A ticket's sale time as lists show it ("Jan 15, 02:07 PM"), "N/A" when it has none. */
export function ticketTime(created: string): string {
  if (!created) return 'N/A'
  return formatDateTimeShort(parseDateTime(created)) || 'N/A'
}

export interface TicketFilter {
  day: string
  sessionId: number
  /** "all", "0" (pending) or "1" (paid). */
  status: string
  search: string
  /** The signed-in user. */
  uid: number
  isAdmin: boolean
  /** An administrator's choice of seller; 0 for all. */
  userFilter: number
}

/**
 * The tickets a user may see in the chosen session and day: an
 * administrator sees every seller's (or the one chosen), anyone else only
 * their own, whatever the filter says. Newest first.
 */
export function listedTickets(tickets: Iterable<PosTicket>, customers: ReadonlyMap<number, Pick<PosCustomer, 'name'>>, f: TicketFilter): PosTicket[] {
  if (!(f.sessionId > 0)) return []
  const search = f.search.toLowerCase()
  return [...tickets]
    .filter((t) => {
      if (f.isAdmin ? f.userFilter > 0 && t.uid !== f.userFilter : t.uid !== f.uid) return false
      if (t.session !== f.sessionId || !isOnDay(t.created, f.day)) return false
      if (f.status !== 'all' && String(t.status) !== f.status) return false
      if (search === '') return true
      const name = (customers.get(t.cid)?.name ?? '').toLowerCase()
      return String(t.id).includes(search) || name.includes(search) || t.address.toLowerCase().includes(search)
    })
    .sort((a, b) => b.id - a.id)
}

export interface TicketCounters {
  total: number
  paid: number
  partial: number
  unpaid: number
}

export function ticketCounters(list: readonly PosTicket[]): TicketCounters {
  const c: TicketCounters = { total: list.length, paid: 0, partial: 0, unpaid: 0 }
  for (const t of list) {
    const state = ticketPayment(t).state
    if (state === 'paid') c.paid++
    else if (state === 'partial') c.partial++
    else c.unpaid++
  }
  return c
}

export interface Seller {
  id: number
  name: string
  username: string
  label: string
}

/**
 * A staff member's name for a ticket's history: from the staff list, else
 * the signed-in user's own name when it is them (a cashier holds no staff
 * list), else "User <id>".
 */
export function staffName(id: number, users: ReadonlyMap<number, { username: string }>, me: { id: number; name?: string }): string {
  const known = users.get(id)?.username ?? ''
  if (known !== '') return known
  if (id === me.id && me.name) return me.name
  return `User ${id}`
}

/**
 * The staff who sold any held ticket, named from the system business's user
 * list, sorted by name. Staff records carry one name, so the label repeats
 * it in brackets only when the two differ.
 */
export function ticketSellers(tickets: Iterable<PosTicket>, users: ReadonlyMap<number, { username: string }>): Seller[] {
  const ids = new Set<number>()
  for (const t of tickets) if (t.uid > 0) ids.add(t.uid)
  return [...ids]
    .map((id) => {
      const known = users.get(id)?.username ?? ''
      const name = known || `User ${id}`
      const username = known || `user${id}`
      return { id, name, username, label: name === username ? name : `${name} (${username})` }
    })
    .sort((a, b) => a.name.localeCompare(b.name))
}

export interface CombinedLine {
  id: number
  quantity: number
  unit: number
  total: number
  unittype: string
}

export interface CombinedPreview {
  lines: CombinedLine[]
  grandTotal: number
}

/**
 * The combined bill as it will be sent and printed: lines merged by product
 * with the first occurrence's price and unit, quantities and amounts summed;
 * ids not held are left out.
 */
export function combinedPreview(ids: readonly number[], tickets: ReadonlyMap<number, PosTicket>): CombinedPreview {
  const merged = new Map<number, CombinedLine>()
  let grand = 0
  for (const id of ids) {
    const t = tickets.get(id)
    if (!t) continue
    grand += toCents(t.total)
    for (const item of decodeTicketDetails(t).items.values()) {
      const m = merged.get(item.id)
      if (m) {
        m.quantity += item.quantity
        m.total += item.total
      } else {
        merged.set(item.id, { id: item.id, quantity: item.quantity, unit: item.unit, total: item.total, unittype: item.unittype || 'pcs' })
      }
    }
  }
  return { lines: [...merged.values()], grandTotal: fromCents(grand) }
}
