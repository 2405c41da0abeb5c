// Changing a sold ticket (2004) in the stand-in. The ticket's history is
// the service's: saved adjustments must come back exactly as they were, new
// ones are stamped with the requester and the service's time, and every
// quantity is derived from the base and the adjustments, never taken from
// the request. Stock moves by the new adjustments only. Totals are worked
// out again in cents; payments and the cash drawer are checked as for a
// sale. A seller who is not an administrator may change, and reprint, only
// their own tickets.
import { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import {
  ActiveSession,
  PosProduct,
  PosSession,
  PosSettings,
  PosTicket,
  SessionDetails,
  StockSheet,
  StockSheetDetails,
  TicketDetails,
  TicketItem,
  type DrawerEntry,
  type TicketAdjustment,
} from '../../../web/pos/core/records/index'
import { readTicketDetails } from './ticketDetails'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaHandler, AreaRequest } from '../area'
import { BAD_DISCOUNT, NEGATIVE_AMOUNT, NO_OPEN_SESSION, NO_TICKET, PRODUCT_NOT_ON_SALE, TOTALS_OFF, UNKNOWN_CUSTOMER, UNKNOWN_METHOD, UNREADABLE_TICKET, checkCashDrawer, drawerEntry } from './sales'
import { receiptTexts, type ReceiptContext } from './receipts'
import { checkNewEntry, nextEntryId, type DrawerLedger } from './drawer'
import { checkCents, checkMoney } from '../../limits'
import { dueCents, followTicketDue } from './customerAccounts'
import { checkTakings } from './seed'
import { fromCents, roundQuantity, toCentsOrNaN } from '../../../web/foundation/format/money'

export const TICKET_TO_CHANGE_NOT_FOUND = 'The ticket was not found.'
export const NOT_YOUR_TICKET = 'Only the seller or an administrator may change or reprint this ticket.'
export const SAVED_HISTORY_CHANGED = 'A saved change on the ticket cannot be altered or removed.'
export const ITEM_DROPPED = 'An item of the ticket cannot be taken off it; return its goods instead.'
export const NEW_ITEM_WITH_GOODS = 'A product new to the ticket must come with an added quantity, not a base quantity.'
export const BAD_ADJUSTMENT = 'Every change must be a quantity above zero.'
export const STOCK_SHORT = 'There is not enough stock for the goods added.'
export const BAD_SALE_TIME = 'The sale time must be a local date and time (YYYY-MM-DD HH:MM:SS).'
export const RETURNED_TOO_MUCH = 'You cannot return more than the actual quantity on this ticket.'

const TOLERANCE = 0.00001
const CENT_SLACK = 1
const isAmount = (x: number) => Number.isFinite(x) && x >= 0

/** What the handlers need of the area besides the request. */
export interface TicketEditShop {
  company: DemoCompany
  ledger: DrawerLedger
  /** Replies say a desktop controller printed the receipts. */
  controllerPrinting: () => boolean
  /** Keeps a new cash movement. */
  recorded: (entry: DrawerEntry) => void
  now: () => Date
}

export const isAdministrator = (level: number): boolean => level === 1 || level === 2

function dict(ctx: AreaRequest, company: DemoCompany, name: string): SFSObject | undefined {
  const col = company.collectionsOf(ctx.business.id).get(name)
  return col?.kind === 'dict' ? col.record : undefined
}

/** A ticket of this business, kept now or in the older months, with where it is kept. */
export function storedTicket(company: DemoCompany, ctx: AreaRequest, id: number): { ticket: PosTicket; live: boolean } | undefined {
  const key = String(id)
  const live = ctx.records('tickets').get(key)
  if (live) return { ticket: new PosTicket().decode(live), live: true }
  const old = company.history.get(ctx.business.id)?.get('tickets')?.get(key)
  return old ? { ticket: new PosTicket().decode(old), live: false } : undefined
}

/** Refuses a seller who is not an administrator on another seller's ticket. */
export function requireSellerOrAdmin(ctx: AreaRequest, ticket: PosTicket): void {
  if (!isAdministrator(ctx.user.level) && ticket.uid !== ctx.user.id) throw new ReplyError(NOT_YOUR_TICKET)
}

/** The ids a reprint request names. */
function reprintIds(req: SFSObject): number[] {
  const combined = req.getSFSObject('combinedTicket')
  if (combined) return combined.getLongArray('ticketIds') ?? []
  return req.containsKey('ticketId') ? [req.getLong('ticketId') ?? 0] : []
}

/** 2012 for sellers: another seller's ticket is refused before the reprint runs. */
export function sellerOnlyReprint(company: DemoCompany, reprint: AreaHandler): AreaHandler {
  return (req, ctx) => {
    for (const id of reprintIds(req)) {
      const held = storedTicket(company, ctx, id)
      if (held) requireSellerOrAdmin(ctx, held.ticket)
    }
    return reprint(req, ctx)
  }
}

/** A sum with the noise of adding decimals in binary taken off (15 significant digits). */
const clean = (x: number): number => (Number.isFinite(x) ? Number(x.toPrecision(15)) || 0 : x)

/** What an item's adjustments add ("+") and take off ("-"); a quantity that is not a number counts as 0. */
export function adjustedBy(adjustments: readonly TicketAdjustment[]): { added: number; minus: number } {
  let added = 0
  let minus = 0
  for (const a of adjustments) {
    const q = Number.isFinite(a.quantity) ? a.quantity : 0
    if (a.type === '+') added += q
    else if (a.type === '-') minus += q
  }
  return { added: clean(added), minus: clean(minus) }
}

const sameAdjustment = (a: TicketAdjustment, b: TicketAdjustment): boolean =>
  a.type === b.type && Math.abs(a.quantity - b.quantity) <= TOLERANCE && (a.at ?? '') === (b.at ?? '') && (a.by ?? 0) === (b.by ?? 0)

interface ItemChange {
  item: TicketItem
  /** The adjustments of this save. */
  fresh: TicketAdjustment[]
}

/**
 * The saved items with the request's changes applied: saved adjustments
 * unchanged, new ones stamped, quantities and totals derived.
 */
function applyItems(saved: Map<number, TicketItem>, sent: Map<number, TicketItem>, products: ReadonlyMap<string, SFSObject>, uid: number, at: string): ItemChange[] {
  for (const id of saved.keys()) if (!sent.has(id)) throw new ReplyError(ITEM_DROPPED)
  const out: ItemChange[] = []
  for (const [id, s] of sent) {
    const before = saved.get(id)
    const keptHistory = before?.adjustments ?? []
    if (s.adjustments.length < keptHistory.length || keptHistory.some((a, i) => !sameAdjustment(a, s.adjustments[i]))) throw new ReplyError(SAVED_HISTORY_CHANGED)
    const fresh = s.adjustments.slice(keptHistory.length).map((a): TicketAdjustment => ({ type: a.type, quantity: a.quantity, at, by: uid }))
    if (fresh.some((a) => !(Number.isFinite(a.quantity) && a.quantity > 0))) throw new ReplyError(BAD_ADJUSTMENT)
    if (!isAmount(s.unit)) throw new ReplyError(NEGATIVE_AMOUNT)
    const record = products.get(String(id))
    if (!before) {
      if (!record || !new PosProduct().decode(record).enabled) throw new ReplyError(PRODUCT_NOT_ON_SALE)
      if ((s.baseQuantity ?? 0) !== 0) throw new ReplyError(NEW_ITEM_WITH_GOODS)
    } else if (fresh.length > 0 && !record) {
      throw new ReplyError(PRODUCT_NOT_ON_SALE)
    }
    const base = before ? baseOf(before) : 0
    const item = Object.assign(new TicketItem(), {
      id,
      baseQuantity: base,
      adjustments: [...keptHistory.map((a) => ({ ...a })), ...fresh],
      orig: before ? before.orig : s.orig,
      unit: s.unit,
      unittype: s.unittype || before?.unittype || 'pcs',
    })
    const { added, minus } = adjustedBy(item.adjustments)
    if (fresh.length > 0 && base + added - minus < -TOLERANCE) throw new ReplyError(RETURNED_TOO_MUCH)
    item.quantity = Math.max(0, roundQuantity(base + added - minus))
    item.total = fromCents(toCentsOrNaN(item.quantity * item.unit))
    out.push({ item, fresh })
  }
  return out
}

/** The saved base quantity: recorded, or the quantity with the saved adjustments taken out. */
function baseOf(item: TicketItem): number {
  if (typeof item.baseQuantity === 'number' && Number.isFinite(item.baseQuantity)) return item.baseQuantity
  const { added, minus } = adjustedBy(item.adjustments)
  return Math.max(0, roundQuantity(item.quantity - added + minus))
}

/** Moves a session's takings from a ticket's old figures to its new ones. */
function moveTakings(details: SessionDetails, uid: number, before: { total: number; paid: Map<number, number> }, after: { total: number; paid: Map<number, number> }): void {
  const paidOf = (m: Map<number, number>) => [...m.values()].reduce((s, v) => s + toCentsOrNaN(v), 0)
  const figures = (x: { total: number; paid: Map<number, number> }) => {
    const due = toCentsOrNaN(x.total)
    const paid = paidOf(x.paid)
    return { total: due, paid: Math.min(paid, due), pending: Math.max(0, due - paid) }
  }
  const a = figures(before)
  const b = figures(after)
  details.total = fromCents(toCentsOrNaN(details.total) + b.total - a.total)
  details.paid = fromCents(toCentsOrNaN(details.paid) + b.paid - a.paid)
  details.pending = fromCents(toCentsOrNaN(details.pending) + b.pending - a.pending)
  const c = details.cashiers.get(uid)
  if (!c) return
  c.total = fromCents(toCentsOrNaN(c.total) + b.total - a.total)
  c.paid = fromCents(toCentsOrNaN(c.paid) + b.paid - a.paid)
  c.pending = fromCents(toCentsOrNaN(c.pending) + b.pending - a.pending)
  for (const id of new Set([...before.paid.keys(), ...after.paid.keys()])) {
    c.payments.set(id, fromCents(toCentsOrNaN(c.payments.get(id) ?? 0) + toCentsOrNaN(after.paid.get(id) ?? 0) - toCentsOrNaN(before.paid.get(id) ?? 0)))
  }
}

function methodsOf(ctx: AreaRequest): Set<number> {
  const ids = new Set<number>()
  for (const key of ctx.records('paymentProviders').keys()) ids.add(Number(key))
  for (const part of ctx.business.paybillProviders.split(',')) if (/^\d+$/.test(part.trim())) ids.add(Number(part.trim()))
  return ids
}

/** 2004: saves a changed ticket and replies with the receipts of this save. */
export function updateTicket(shop: TicketEditShop): AreaHandler {
  return (req, ctx) => {
    const o = req.getSFSObject('ticket')
    if (!o) throw new ReplyError(NO_TICKET)
    const sent = new PosTicket().decode(o)
    const held = storedTicket(shop.company, ctx, sent.id)
    if (!held) throw new ReplyError(TICKET_TO_CHANGE_NOT_FOUND)
    const stored = held.ticket
    requireSellerOrAdmin(ctx, stored)
    const sentDetails = readTicketDetails(sent)
    const savedDetails = readTicketDetails(stored)
    if (sentDetails.failed || savedDetails.failed) throw new ReplyError(UNREADABLE_TICKET)
    if (!ctx.records('customers').has(String(sent.cid))) throw new ReplyError(UNKNOWN_CUSTOMER)
    if (sent.created !== '' && !/^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$/.test(sent.created)) throw new ReplyError(BAD_SALE_TIME)

    const now = shop.now()
    const products = ctx.records('products')
    const changes = applyItems(savedDetails.items, sentDetails.items, products, ctx.user.id, now.toISOString())

    // Totals in cents, from the derived lines.
    let subtotal = 0
    for (const { item } of changes) subtotal += toCentsOrNaN(item.total)
    if (!isAmount(sent.discount) || toCentsOrNaN(sent.discount) > subtotal) throw new ReplyError(BAD_DISCOUNT)
    if (!isAmount(sent.tax)) throw new ReplyError(NEGATIVE_AMOUNT)
    for (const amount of [sent.total, sent.tax, sent.discount]) checkMoney(amount)
    const total = subtotal - toCentsOrNaN(sent.discount) + toCentsOrNaN(sent.tax)
    if (Math.abs(total - toCentsOrNaN(sent.total)) > CENT_SLACK) throw new ReplyError(TOTALS_OFF)
    const methods = methodsOf(ctx)
    let paid = 0
    for (const [method, amount] of sentDetails.payments) {
      if (!methods.has(method)) throw new ReplyError(UNKNOWN_METHOD)
      if (!isAmount(amount)) throw new ReplyError(NEGATIVE_AMOUNT)
      checkMoney(amount)
      paid += toCentsOrNaN(amount)
    }
    checkCents(paid)
    const cash = checkCashDrawer(req.getSFSObject('cashDrawer'))

    // Stock: what this save adds less what it gives back, by product.
    const net = new Map<number, number>()
    for (const { item, fresh } of changes) {
      for (const a of fresh) net.set(item.id, (net.get(item.id) ?? 0) + (a.type === '+' ? a.quantity : -a.quantity))
    }
    const changedProducts: [string, SFSObject][] = []
    for (const [id, q] of net) {
      const p = new PosProduct().decode(products.get(String(id))!)
      if (q > 0 && q > p.quantity + TOLERANCE) throw new ReplyError(STOCK_SHORT)
      p.quantity = roundQuantity(p.quantity - q)
      p.stock = p.quantity
      changedProducts.push([String(id), p.encode()])
    }

    const active = dict(ctx, shop.company, 'activeSession')
    const openId = active ? new ActiveSession().decode(active).session : 0
    const openRecord = ctx.records('sessions').get(String(openId))
    const open = openRecord ? new PosSession().decode(openRecord) : null
    if (cash && (!open || open.status !== 0)) throw new ReplyError(NO_OPEN_SESSION)
    const paidBefore = [...savedDetails.payments.values()].reduce((sum, amount) => sum + toCentsOrNaN(amount), 0)
    const keepDue = followTicketDue(ctx, { cid: stored.cid, due: dueCents(stored.total, paidBefore) }, { cid: sent.cid, due: dueCents(fromCents(total), paid) })

    // Everything checked: the ticket as the service keeps it.
    const details = new TicketDetails()
    for (const { item } of changes) details.items.set(item.id, item)
    for (const [id, amount] of sentDetails.payments) details.payments.set(id, amount)
    const saved = Object.assign(new PosTicket(), stored, {
      cid: sent.cid,
      address: sent.address,
      discount: sent.discount,
      tax: sent.tax,
      total: fromCents(total),
      created: sent.created || stored.created,
      status: paid >= total ? 1 : 0,
      details: details.toBytes(),
    })

    const changedSessions: [string, SFSObject][] = []
    const sessionRecord = ctx.records('sessions').get(String(stored.session))
    if (sessionRecord) {
      const session = new PosSession().decode(sessionRecord)
      const sd = SessionDetails.fromBytes(session.details)
      moveTakings(sd, stored.uid, { total: stored.total, paid: savedDetails.payments }, { total: saved.total, paid: sentDetails.payments })
      checkTakings(sd, SessionDetails.fromBytes(session.details))
      session.details = sd.toBytes()
      changedSessions.push([String(session.id), session.encode()])
    }
    const entry = cash && open ? drawerEntry(nextEntryId(shop.ledger, open.id), open.id, formatDateTime(now), cash, ctx.user, '') : null
    if (entry) checkNewEntry(shop.ledger, entry)
    // The goods moved count as sold in the open session's stock sheet.
    const sheetRecord = open ? ctx.records('stocksheets').get(String(open.stocksheet)) : undefined
    if (sheetRecord && net.size > 0) {
      const sheet = new StockSheet().decode(sheetRecord)
      const sheetDetails = StockSheetDetails.fromBytes(sheet.details)
      for (const [id, q] of net) {
        const line = sheetDetails.items.get(id)
        if (line) line.sold = roundQuantity(line.sold + q)
      }
      sheet.details = sheetDetails.toBytes()
      ctx.save('stocksheets', [[sheet.id, sheet.encode()]])
    }
    if (entry) shop.recorded(entry)

    if (held.live) ctx.save('tickets', [[saved.id, saved.encode()]])
    else shop.company.history.get(ctx.business.id)!.get('tickets')!.set(String(saved.id), saved.encode())
    keepDue()
    ctx.save('products', changedProducts)
    ctx.save('sessions', changedSessions)

    // The receipt lists this save's changes under its updates.
    const printed = new TicketDetails()
    for (const { item, fresh } of changes) printed.items.set(item.id, Object.assign(new TicketItem(), item, { adjustments: fresh }))
    printed.payments = details.payments
    const receiptTicket = Object.assign(new PosTicket(), saved, { details: printed.toBytes() })
    const reply = new SFSObject()
    reply.putLong('ticketId', saved.id)
    reply.putUtfStringArray('receipts', receiptTexts(receiptContextOf(shop, ctx, stored.uid), [receiptTicket], false))
    reply.putBool('agentPrinted', shop.controllerPrinting())
    return reply
  }
}

function receiptContextOf(shop: TicketEditShop, ctx: AreaRequest, cashierUid: number): ReceiptContext {
  const settings = dict(ctx, shop.company, 'posSettings')
  return {
    settings: settings ? new PosSettings().decode(settings) : new PosSettings(),
    businessName: ctx.business.name,
    products: ctx.records('products'),
    customers: ctx.records('customers'),
    providers: ctx.records('paymentProviders'),
    cashier: shop.company.users.get(cashierUid)?.username ?? '',
  }
}
