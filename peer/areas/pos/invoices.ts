// The stand-in's invoices and quotes: a ticket or quote sent by WhatsApp
// (recorded, never delivered), an edited quote saved (2018) and a quote
// converted into a sale of the live session (2031). Also the demo records
// these pages show: quotes priced in grams on products kept in kilograms,
// and a customer who brought a debt over from a previous system.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { ActiveSession, CustomerDeposit, PosCustomer, PosProduct, PosSession, PosTicket, TicketDetails, TicketItem } from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaHandler, AreaRequest } from '../area'
import { checkTicket } from './sales'
import { dueCents, followTicketDue } from './customerAccounts'
import { fromCents, toCentsOrNaN } from '../../../web/foundation/format/money'

export const RECORD_NOT_FOUND = 'No ticket or quote has that number.'
export const BAD_PHONE = 'Enter the phone number as 10 to 15 digits, optionally after "+".'
export const QUOTE_NOT_FOUND = 'The quote was not found.'
export const QUOTE_TOTAL_OFF = 'The total is not the lines less the discount plus the tax.'
export const NO_SESSION_FOR_SALE = 'There is no live session to take the sale. Start or resume a session first.'

/** The customer whose opening debt came from the previous system. */
export const OPENING_DEBT_CUSTOMER = 'Kamau & Sons (Nakuru)'

export interface WhatsAppSend {
  invoiceId: number
  phoneNumber: string
  uid: number
  at: string
}

const sends = new WeakMap<DemoCompany, WhatsAppSend[]>()

/** The sends recorded since the stand-in started (tests read them). */
export const whatsAppSendsOf = (company: DemoCompany): WhatsAppSend[] => sends.get(company) ?? []

function heldRecord(company: DemoCompany, ctx: AreaRequest, name: string, id: number): SFSObject | undefined {
  const key = String(id)
  return ctx.records(name).get(key) ?? company.history.get(ctx.business.id)?.get(name)?.get(key)
}

function nextId(company: DemoCompany, ctx: AreaRequest, name: string): number {
  let max = 0
  for (const key of ctx.records(name).keys()) max = Math.max(max, Number(key) || 0)
  for (const key of company.history.get(ctx.business.id)?.get(name)?.keys() ?? []) max = Math.max(max, Number(key) || 0)
  return max + 1
}

/** 2016: the number is checked and the send recorded. */
const sendWhatsApp = (company: DemoCompany, now: () => Date): AreaHandler => (req, ctx) => {
  const id = req.getLong('invoiceId') ?? 0
  const phone = (req.getUtfString('phoneNumber') ?? '').trim()
  if (!heldRecord(company, ctx, 'tickets', id) && !heldRecord(company, ctx, 'invoices', id)) throw new ReplyError(RECORD_NOT_FOUND)
  if (!/^\+?\d{10,15}$/.test(phone)) throw new ReplyError(BAD_PHONE)
  const list = sends.get(company) ?? []
  list.push({ invoiceId: id, phoneNumber: phone, uid: ctx.user.id, at: formatDateTime(now()) })
  sends.set(company, list)
  return {}
}

/** 2018: the lines must name known products and the total follow from them to the cent. */
const updateQuote = (): AreaHandler => (req, ctx) => {
  const sent = req.getSFSObject('invoice')
  const id = sent?.getLong('id') ?? 0
  const stored = ctx.records('invoices').get(String(id))
  if (!stored) throw new ReplyError(QUOTE_NOT_FOUND)
  const { ticket, details } = checkTicket(sent, { products: ctx.records('products'), customers: ctx.records('customers'), methods: new Set(), quote: true })
  let lines = 0
  for (const item of details.items.values()) lines += toCentsOrNaN(item.total)
  if (lines - toCentsOrNaN(ticket.discount) + toCentsOrNaN(ticket.tax) !== toCentsOrNaN(ticket.total)) throw new ReplyError(QUOTE_TOTAL_OFF)
  // Who made the quote, when and for which session stay as they were.
  const quote = new PosTicket().decode(stored)
  Object.assign(quote, { cid: ticket.cid, address: ticket.address, total: ticket.total, discount: ticket.discount, tax: ticket.tax, details: ticket.details })
  ctx.save('invoices', [[quote.id, quote.encode()]])
  return {}
}

/** The live session of the business, or null. */
function liveSession(ctx: AreaRequest, company: DemoCompany): number {
  const active = company.collectionsOf(ctx.business.id).get('activeSession')
  const sessionId = active?.kind === 'dict' ? new ActiveSession().decode(active.record).session : 0
  const record = ctx.records('sessions').get(String(sessionId))
  return record && new PosSession().decode(record).status === 0 ? sessionId : 0
}

/** 2031: the quote becomes the next ticket of the live session, unpaid. */
const convertQuote = (company: DemoCompany, now: () => Date): AreaHandler => (req, ctx) => {
  const id = req.getLong('invoiceId') ?? 0
  const stored = ctx.records('invoices').get(String(id))
  if (!stored) throw new ReplyError(QUOTE_NOT_FOUND)
  const session = liveSession(ctx, company)
  if (!session) throw new ReplyError(NO_SESSION_FOR_SALE)
  const ticket = new PosTicket().decode(stored)
  Object.assign(ticket, { id: nextId(company, ctx, 'tickets'), session, status: 0, uid: ctx.user.id, created: formatDateTime(now()) })
  // A quote takes no payment: the customer owes the whole ticket.
  const keepDue = followTicketDue(ctx, null, { cid: ticket.cid, due: dueCents(ticket.total, 0) })
  ctx.save('tickets', [[ticket.id, ticket.encode()]])
  keepDue()
  ctx.remove('invoices', [id])
  return {}
}

export function invoiceHandlers(company: DemoCompany, now: () => Date = () => new Date()): Record<number, AreaHandler> {
  return {
    [MessageCode.MESSAGE_POS_SEND_INVOICE_WHATSAPP]: sendWhatsApp(company, now),
    [MessageCode.MESSAGE_POS_UPDATE_INVOICE]: updateQuote(),
    [MessageCode.MESSAGE_POS_CONVERT_QUOTE]: convertQuote(company, now),
  }
}

// --- demo records -----------------------------------------------------------

function recordsOf(company: DemoCompany, businessId: number, name: string): Map<string, SFSObject> {
  const live = company.collectionsOf(businessId)
  const col = live.get(name)
  if (col?.kind === 'records') return col.records
  const fresh = new Map<string, SFSObject>()
  live.set(name, { kind: 'records', records: fresh })
  return fresh
}

function nextKey(company: DemoCompany, businessId: number, name: string): number {
  let max = 0
  for (const key of recordsOf(company, businessId, name).keys()) max = Math.max(max, Number(key) || 0)
  for (const key of company.history.get(businessId)?.get(name)?.keys() ?? []) max = Math.max(max, Number(key) || 0)
  return max + 1
}

type Line = [product: PosProduct, quantity: number, unittype: string]

function ticketOf(id: number, cid: number, created: string, lines: Line[], uid: number): PosTicket {
  const d = new TicketDetails()
  let total = 0
  for (const [p, quantity, unittype] of lines) {
    const line = fromCents(toCentsOrNaN(quantity * p.sell))
    total += toCentsOrNaN(line)
    d.items.set(p.id, Object.assign(new TicketItem(), { id: p.id, quantity, unit: p.sell, unittype, total: line }))
  }
  return Object.assign(new PosTicket(), { id, cid, uid, created, total: fromCents(total), details: d.toBytes() })
}

const MANAGER_UID = 2

/**
 * Two quotes of kilogram products priced in grams (one made yesterday,
 * one this morning), and a customer carrying a debt of 500 from the previous
 * system with an unpaid ticket, a paid one and a deposit.
 */
export function seedInvoices(business: DemoBusiness, company: DemoCompany): void {
  const now = company.createdAt
  const at = (daysAgo: number, h: number, m = 0) => {
    const d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - daysAgo, h, m)
    // Nothing is dated after the stand-in started.
    return formatDateTime(d.getTime() < now.getTime() ? d : new Date(now.getTime() - 60_000))
  }
  const products = [...recordsOf(company, business.id, 'products').values()].map((o) => new PosProduct().decode(o)).filter((p) => p.enabled).sort((a, b) => a.id - b.id)
  const byKg = products.filter((p) => p.baseunit === 'kg')
  const byPiece = products.filter((p) => p.baseunit !== 'kg')
  if (byKg.length < 2 || byPiece.length < 1) return
  const customers = recordsOf(company, business.id, 'customers')
  const registered = [...customers.values()].map((o) => new PosCustomer().decode(o)).filter((c) => c.id > 1)
  const quoteFor = registered[0]?.id ?? 0

  const invoices = recordsOf(company, business.id, 'invoices')
  let quoteId = nextKey(company, business.id, 'invoices')
  for (const [daysAgo, lines] of [
    [1, [[byKg[1], 1.5, 'kg'], [byKg[0], 0.5, 'g']]],
    [0, [[byKg[0], 0.75, 'g'], [byKg[1], 0.25, 'g'], [byPiece[0], 3, 'pcs']]],
  ] as [number, Line[]][]) {
    const q = ticketOf(quoteId, quoteFor, at(daysAgo, 9, 15), lines, MANAGER_UID)
    invoices.set(String(q.id), q.encode())
    quoteId++
  }

  const cid = nextKey(company, business.id, 'customers')
  const tickets = recordsOf(company, business.id, 'tickets')
  let ticketId = nextKey(company, business.id, 'tickets')
  const unpaid = ticketOf(ticketId++, cid, at(3, 10), [[byPiece[0], 2, 'pcs']], MANAGER_UID)
  const paid = ticketOf(ticketId++, cid, at(1, 15, 30), [[byKg[0], 1, 'kg']], MANAGER_UID)
  paid.status = 1
  const paidDetails = TicketDetails.fromBytes(paid.details)
  paidDetails.payments.set(1, paid.total)
  paid.details = paidDetails.toBytes()
  for (const t of [unpaid, paid]) tickets.set(String(t.id), t.encode())

  const deposits = recordsOf(company, business.id, 'customerDeposits')
  const depositId = nextKey(company, business.id, 'customerDeposits')
  const deposit = Object.assign(new CustomerDeposit(), { id: depositId, uid: MANAGER_UID, cid, method: 1, amount: 300, notes: 'Against the old account', created: at(2, 11) })
  deposits.set(String(depositId), deposit.encode())

  // `debt` is what the previous system handed over; the balance also owes the unpaid ticket.
  const debt = 500
  customers.set(
    String(cid),
    Object.assign(new PosCustomer(), { id: cid, did: cid, name: OPENING_DEBT_CUSTOMER, phone: '0722000500', address: 'Kenyatta Ave, Nakuru', debt, credit: 300, balance: fromCents(toCentsOrNaN(300) - toCentsOrNaN(debt) - toCentsOrNaN(unpaid.total)), created: at(30, 8) }).encode(),
  )
}
