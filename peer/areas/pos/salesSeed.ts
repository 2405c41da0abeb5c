// The demo shop's night trade and the customers whose accounts reach back
// before the month initialisation sends, laid over what seed.ts made:
//
// - yesterday's evening session, opened at 20:00 and stopped after midnight,
//   with tickets on both sides of midnight by the manager and the cashier:
//   goods added and returned after a sale, prices changed at the till, split
//   payments, a table, customers who paid part or nothing and a deposit
//   taken at the till; its stock
//   sheet and the deliveries of the night, which brought in what it sold, so
//   that yesterday's closing counts still open today's sheet;
// - two customers whose older tickets (one overpaid, others open) and
//   deposits lie in the months before, which only a request by customer
//   finds, so their deposits cover the older tickets first; and a customer
//   who takes no texts with an open ticket from after midnight.
//
// The session part runs before the drawer seed (which gives the last five
// sessions a drawer: this one among them) and the inventory seed (which hands
// stock to the cashier in the session before today's: this one), and after
// the seed of changed tickets (which leaves today's session as sold); the
// customers come after the other customer seeds, whose ids stay as they were.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { CustomerDeposit, Delivery, DeliveryDetails, DeliveryItem, PosCustomer, PosSession, PosTicket, SessionDetails, StockSheet, StockSheetDetails, StockSheetItem, TicketDetails, TicketItem } from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'
import { CASHIER_UID, MANAGER_UID, SEED_TIME } from '../../seed'
import { CUSTOMERS, PRODUCTS, WALK_IN, buyOf } from './catalogue'
import { CASH, OLDER_DAYS, LIVE_DAYS, TILL, YESTERDAY_EVENING_SESSION, addToSession } from './seed'
import { SMS_OPTED_OUT_IDS } from './customersSeed'
import { fromCents, roundQuantity, roundToCents, toCents } from '../../../web/foundation/format/money'

/** When yesterday's evening session opened (local hour). */
export const EVENING_OPENS_AT = 20
/** Minutes after opening that the session was stopped (01:45). */
const EVENING_STOPS_AFTER = 345
const MIDNIGHT = 240

/** Customers whose older tickets and deposits only a request by customer brings. */
export const HISTORY_CUSTOMERS = [
  { id: 29, name: 'Beatrice Nyambura', phone: '0745111222', address: 'Roysambu, Nairobi' },
  { id: 30, name: 'Collins Ouma', phone: '0756333444', address: 'Kahawa Sukari, Nairobi' },
] as const
/** The one of them with an older ticket paid 50 over its total. */
export const OVERPAID_CUSTOMER = 29
/** Takes no texts and has an open ticket from after midnight. */
export const OPTED_OUT_WITH_OPEN_TICKET = SMS_OPTED_OUT_IDS[0]
/** A registered customer who paid the night's ticket in full. */
const PAID_CUSTOMER = CUSTOMERS[8][0]
/** Paid into an account during the night: [customer, minutes after opening, amount, method]. */
const NIGHT_DEPOSIT: [number, number, number, number] = [HISTORY_CUSTOMERS[1].id, 215, 200, TILL]

type Change = { type: '+' | '-'; quantity: number; after: number }
/** Product, quantity now, the unit price charged when changed at the till, and a change after the sale. */
type Line = [product: number, quantity: number, price?: number, change?: Change]

interface NightSale {
  /** Minutes after the session opened; from 240 on, after midnight. */
  at: number
  uid: number
  cid: number
  lines: Line[]
  payments: [method: number, amount: number][]
  table?: string
}

const M = MANAGER_UID
const C = CASHIER_UID
const [A, B] = HISTORY_CUSTOMERS.map((c) => c.id)

const NIGHT: NightSale[] = [
  { at: 15, uid: C, cid: WALK_IN, lines: [[201, 2], [401, 3]], payments: [[CASH, 300]] },
  { at: 40, uid: M, cid: A, lines: [[301, 2], [302, 1]], payments: [[TILL, 200]] },
  { at: 90, uid: C, cid: WALK_IN, lines: [[101, 4, undefined, { type: '+', quantity: 1, after: 15 }]], payments: [[CASH, 260]] },
  { at: 130, uid: M, cid: WALK_IN, lines: [[604, 5, 15], [607, 2]], payments: [[TILL, 135]], table: 'T3' },
  { at: 200, uid: C, cid: B, lines: [[303, 1], [306, 2]], payments: [] },
  { at: 230, uid: M, cid: WALK_IN, lines: [[403, 6]], payments: [[CASH, 140], [TILL, 100]] },
  // after midnight
  { at: 250, uid: C, cid: OPTED_OUT_WITH_OPEN_TICKET, lines: [[201, 1], [204, 4]], payments: [] },
  { at: 265, uid: C, cid: A, lines: [[305, 1]], payments: [[CASH, 200]] },
  { at: 280, uid: C, cid: B, lines: [[601, 1.5, undefined, { type: '-', quantity: 1, after: 10 }]], payments: [[TILL, 100]] },
  { at: 300, uid: C, cid: PAID_CUSTOMER, lines: [[108, 10, 15]], payments: [[CASH, 150]] },
  { at: 315, uid: M, cid: WALK_IN, lines: [[204, 6, undefined, { type: '+', quantity: 1, after: 5 }]], payments: [[CASH, 120]] },
  { at: 330, uid: M, cid: WALK_IN, lines: [[401, 2]], payments: [[TILL, 120]] },
]

/** Older accounts: [customer, days ago, lines, payments]; the overpaid ticket comes first, as it is the oldest. */
const OLDER_TICKETS: [cid: number, daysAgo: number, lines: Line[], payments: [number, number][]][] = [
  [A, 45, [[305, 1], [203, 5]], [[CASH, 620]]], // 570, 50 over
  [A, 40, [[303, 2], [201, 1]], [[CASH, 100]]], // 480
  [A, 36, [[502, 1]], []], // 450
  [B, 38, [[304, 1], [309, 1]], [[TILL, 200]]], // 520
]
/** [customer, days ago, amount, method, deleted] */
const OLDER_DEPOSITS: [number, number, number, number, boolean][] = [
  [A, 50, 1_000, CASH, false],
  [A, 48, 1_000, CASH, true],
  [B, 42, 500, TILL, false],
]

function recordsOf(company: DemoCompany, businessId: number, name: string): Map<string, SFSObject> {
  const col = company.collectionsOf(businessId).get(name)
  if (col?.kind === 'records') return col.records
  const fresh = new Map<string, SFSObject>()
  company.collectionsOf(businessId).set(name, { kind: 'records', records: fresh })
  return fresh
}

function nextKey(company: DemoCompany, businessId: number, name: string): number {
  let max = 0
  for (const key of recordsOf(company, businessId, name).keys()) max = Math.max(max, Number(key) || 0)
  for (const key of company.history.get(businessId)?.get(name)?.keys() ?? []) max = Math.max(max, Number(key) || 0)
  return max + 1
}

const productOf = (id: number) => {
  const p = PRODUCTS.find((x) => x.id === id)
  if (!p) throw new Error(`no product ${id} in the catalogue`)
  return p
}

/** A ticket of lines and payments; a line's change is timed from `at`. */
function ticketOf(id: number, sale: { uid: number; cid: number; lines: Line[]; payments: [number, number][]; table?: string }, session: number, at: (minutes: number) => Date, minutes: number): PosTicket {
  const details = new TicketDetails()
  let total = 0
  for (const [pid, quantity, price, change] of sale.lines) {
    const p = productOf(pid)
    const unit = price ?? p.sell
    const item = Object.assign(new TicketItem(), { id: pid, quantity, unit, unittype: p.unit, total: roundToCents(quantity * unit) })
    if (price !== undefined) item.orig = p.sell
    if (change) {
      item.baseQuantity = quantity + (change.type === '+' ? -change.quantity : change.quantity)
      item.adjustments = [{ type: change.type, quantity: change.quantity, at: at(minutes + change.after).toISOString(), by: sale.uid }]
    }
    details.items.set(pid, item)
    total += toCents(item.total)
  }
  let paid = 0
  for (const [method, amount] of sale.payments) {
    details.payments.set(method, amount)
    paid += toCents(amount)
  }
  return Object.assign(new PosTicket(), {
    id,
    cid: sale.cid,
    uid: sale.uid,
    session,
    status: paid >= total ? 1 : 0,
    address: sale.table ?? '',
    total: fromCents(total),
    created: formatDateTime(at(minutes)),
    details: details.toBytes(),
  })
}

/**
 * Yesterday's evening session with its tickets, stock sheet and deliveries,
 * and the older tickets and deposits of the customers of HISTORY_CUSTOMERS
 * (made first, so that their ids come before the night's, as their dates do).
 * Returns nothing; `sessionStarts` learns when the session started.
 */
export function seedEveningSession(business: DemoBusiness, company: DemoCompany, sessionStarts: Map<string, string>): void {
  const now = company.createdAt
  const sessions = recordsOf(company, business.id, 'sessions')
  const yesterday = sessions.get(String(YESTERDAY_EVENING_SESSION - 1))
  if (!yesterday) return
  const midnight = new Date(now.getFullYear(), now.getMonth(), now.getDate())
  const opened = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1, EVENING_OPENS_AT)
  // Sales after midnight are spread over the time since, when the stand-in starts before the session stopped.
  const span = (EVENING_STOPS_AFTER - MIDNIGHT + 1) * 60_000
  const squeeze = Math.min(1, (now.getTime() - midnight.getTime()) / span)
  const at = (minutes: number): Date =>
    minutes < MIDNIGHT ? new Date(opened.getTime() + minutes * 60_000) : new Date(midnight.getTime() + (minutes - MIDNIGHT) * 60_000 * squeeze)

  // --- the older accounts, in the months before the one sent at start ---
  const days = LIVE_DAYS + OLDER_DAYS
  const olderTickets = company.historyOf(business.id, 'tickets')
  let ticketId = nextKey(company, business.id, 'tickets')
  for (const [cid, daysAgo, lines, payments] of OLDER_TICKETS) {
    const morning = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysAgo, 10, 30)
    const t = ticketOf(ticketId++, { uid: M, cid, lines, payments }, days - daysAgo, (m) => new Date(morning.getTime() + m * 60_000), 0)
    olderTickets.set(String(t.id), t.encode())
  }
  const olderDeposits = company.historyOf(business.id, 'customerDeposits')
  let depositId = nextKey(company, business.id, 'customerDeposits')
  for (const [cid, daysAgo, amount, method, deleted] of OLDER_DEPOSITS) {
    const created = formatDateTime(new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysAgo, 9, 45))
    const d = Object.assign(new CustomerDeposit(), { id: depositId++, uid: M, cid, method, amount, deleted, notes: deleted ? 'Keyed twice' : 'Account top-up', created })
    olderDeposits.set(String(d.id), d.encode())
  }

  // --- the night's tickets ---
  const id = YESTERDAY_EVENING_SESSION
  const tickets = recordsOf(company, business.id, 'tickets')
  const details = Object.assign(new SessionDetails(), { stocksheet: id })
  const sold = new Map<number, number>()
  for (const sale of NIGHT) {
    const t = ticketOf(ticketId++, sale, id, at, sale.at)
    tickets.set(String(t.id), t.encode())
    addToSession(details, { uid: t.uid, total: t.total, payments: new Map(sale.payments) })
    for (const [pid, quantity] of sale.lines) sold.set(pid, roundQuantity((sold.get(pid) ?? 0) + quantity))
  }
  const [cid, minutes, amount, method] = NIGHT_DEPOSIT
  const deposit = Object.assign(new CustomerDeposit(), { id: nextKey(company, business.id, 'customerDeposits'), uid: C, cid, method, amount, notes: 'Paid in at the till', created: formatDateTime(at(minutes)) })
  recordsOf(company, business.id, 'customerDeposits').set(String(deposit.id), deposit.encode())

  // The one who takes no texts owes the night's ticket as well.
  const customers = recordsOf(company, business.id, 'customers')
  for (const sale of NIGHT.filter((s) => s.cid === OPTED_OUT_WITH_OPEN_TICKET)) {
    const record = customers.get(String(sale.cid))
    if (!record) continue
    const c = new PosCustomer().decode(record)
    const due = sale.lines.reduce((s, [pid, q, price]) => s + toCents(q * (price ?? productOf(pid).sell)), 0) - sale.payments.reduce((s, [, a]) => s + toCents(a), 0)
    c.balance = fromCents(toCents(c.balance) - due)
    customers.set(String(c.id), c.encode())
  }

  // --- deliveries of the night: what it sold, by supplier ---
  const deliveries = recordsOf(company, business.id, 'deliveries')
  let deliveryId = nextKey(company, business.id, 'deliveries')
  const bySupplier = new Map<number, DeliveryDetails>()
  for (const [pid, quantity] of sold) {
    const p = productOf(pid)
    let d = bySupplier.get(p.supplier)
    if (!d) bySupplier.set(p.supplier, (d = new DeliveryDetails()))
    d.items.set(pid, Object.assign(new DeliveryItem(), { id: pid, buy: buyOf(p), quantity }))
  }
  for (const [supplier, d] of [...bySupplier].sort((a, b) => a[0] - b[0])) {
    const delivery = Object.assign(new Delivery(), { id: deliveryId++, supplier, session: id, created: formatDateTime(at(10)), details: d.toBytes() })
    deliveries.set(String(delivery.id), delivery.encode())
    details.deliveries.push(delivery.id)
  }

  // --- its stock sheet: opens at yesterday's closing counts and, the night's
  // deliveries making up what it sold, closes at them too ---
  const sheets = recordsOf(company, business.id, 'stocksheets')
  const before = sheets.get(String(new PosSession().decode(yesterday).stocksheet))
  const sheet = new StockSheetDetails()
  for (const item of before ? StockSheetDetails.fromBytes(new StockSheet().decode(before).details).items.values() : []) {
    const q = sold.get(item.id) ?? 0
    sheet.items.set(item.id, Object.assign(new StockSheetItem(), { id: item.id, open: item.close, add: q, total: roundQuantity(item.close + q), sold: q, close: item.close, buy: item.buy }))
  }
  sheets.set(String(id), Object.assign(new StockSheet(), { id, session: id, details: sheet.toBytes() }).encode())

  const started = formatDateTime(opened)
  sessionStarts.set(String(id), started)
  sessions.set(String(id), Object.assign(new PosSession(), { id, stocksheet: id, status: 1, started, stopped: formatDateTime(at(EVENING_STOPS_AFTER)), details: details.toBytes() }).encode())
}

/**
 * The customers of HISTORY_CUSTOMERS, their balance what their deposits
 * leave after every ticket's due. An overpaid ticket's excess is not in the
 * balance: the sales page counts it towards the deposits itself.
 */
export function seedHistoryCustomers(business: DemoBusiness, company: DemoCompany): void {
  const customers = recordsOf(company, business.id, 'customers')
  const all = (name: string) => [...recordsOf(company, business.id, name).values(), ...(company.history.get(business.id)?.get(name)?.values() ?? [])]
  for (const c of HISTORY_CUSTOMERS) {
    let credit = 0
    for (const r of all('customerDeposits')) {
      const d = new CustomerDeposit().decode(r)
      if (d.cid === c.id && !d.deleted) credit += toCents(d.amount)
    }
    let owed = 0
    for (const r of all('tickets')) {
      if (r.getLong('cid') !== c.id) continue
      const t = new PosTicket().decode(r)
      const details = TicketDetails.fromBytes(t.details)
      owed += Math.max(0, toCents(t.total) - [...details.payments.values()].reduce((s, a) => s + toCents(a), 0))
    }
    customers.set(String(c.id), Object.assign(new PosCustomer(), { ...c, did: c.id, credit: fromCents(credit), debt: 0, balance: fromCents(credit - owed), created: SEED_TIME }).encode())
  }
}
