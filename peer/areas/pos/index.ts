// The point of sale of the stand-in: the demo supermarket (business 2, seeded
// in seed.ts), selling at the till (2003), quotes (2015) and receipt
// reprints (2012). A sale is checked to the cent, kept, takes its goods off
// the stock and is pushed with the changed products and session before the
// reply, which carries the receipts to print.
//
// The back office's sessions and cash drawer are in backOffice.ts.
//
// Desktop controllers print nowhere here. The control line
// "controller-printing on|off" makes replies say the controller printed
// ("agentPrinted" true), as a paired controller would; it is off at start.
// The drawer page's kicks go through the receipt printer's controller and
// work while a printer is named; "drawer-kick fail <text>" makes the next
// one fail with that text ("drawer-kick ok" takes it back). The replies to
// texts (2021) can be held and sent in a chosen order ("sms-replies ...",
// replyHold.ts).
import { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { ModuleType } from '../../../web/foundation/business/types'
import { ActiveSession, DrawerEntry, PosProduct, PosSession, PosSettings, PosTicket, SessionDetails, StockSheet, StockSheetDetails } from '../../../web/pos/core/records/index'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import { installArea, type AreaHost, type AreaRequest } from '../area'
import { addToSession, checkTakings, seedPos } from './seed'
import { checkCashDrawer, checkTicket, drawerEntry, NO_OPEN_SESSION } from './sales'
import { receiptTexts, type ReceiptContext } from './receipts'
import { checkNewEntry, newLedger, nextEntryId, type DrawerLedger } from './drawer'
import { seedDrawer } from './drawerSeed'
import { backOfficeHandlers } from './backOffice'
import { sellerOnlyReprint, updateTicket } from './ticketEdits'
import { createHolds, releaseHold } from './holds'
import { seedTicketEdits } from './ticketEditsSeed'
import { inventoryHandlers, runInventoryControl, seedInventory } from './inventory'
import { saveDelivery, seedSuppliers, supplierCollectionRules } from './suppliers'
import { invoiceHandlers, seedInvoices } from './invoices'
import { seedCustomerExtras } from './customersSeed'
import { seedEveningSession, seedHistoryCustomers } from './salesSeed'
import { posBulkSms } from './customerSms'
import { runSmsReplyControl, smsReplyHold } from './replyHold'
import { dueCents, followTicketDue, saveCustomer, topUpCustomer } from './customerAccounts'
import { saveSettings } from './settings'
import { controllerHandlers, runControllerControl, seedControllers } from './controllers'
import { customerDepositsRule } from './depositFlip'
import { roundQuantity, toCents } from '../../../web/foundation/format/money'

export * from './sales'
export * from './drawer'
export { NOT_PERMITTED, NO_LIVE_SESSION, SESSION_IS_LIVE, NO_SESSION_TO_RESUME, DRAWER_MANAGE, holdsPermission } from './backOffice'
export { SIDEBAR_PERMISSIONS } from './seed'
export { workerSale, inventoryOf, runInventoryControl, LOOSE_GOODS } from './inventory'
export * from './suppliers'
export * from './invoices'
export * from './customerSms'
export { smsReplyHold, type ReplyHold } from './replyHold'
export * from './customerAccounts'
export * from './settings'
export * from './controllers'
export { DEPOSIT_NEVER_REMOVED, DEPOSIT_ONLY_DELETED_CHANGES } from './depositFlip'
export { shopCustomerBooks, type ShopCustomerBooks, type ShopTicket, type ShopTicketLine } from './customerBooks'

export const TICKET_NOT_FOUND = 'The ticket was not found.'
export const NOTHING_TO_REPRINT = 'Name a ticket to reprint.'
export const NO_CONTROLLER_FOR_DRAWER = 'No desktop controller is online to open the cash drawer.'

/** What the area keeps for each stand-in's company besides its records. */
export interface PosAreaState {
  /** Replies say a desktop controller printed the receipts. */
  controllerPrinting: boolean
  /** Cash movements recorded while the stand-in runs (sales and the drawer page), by session id. */
  drawer: Map<number, DrawerEntry[]>
  /** The drawer ledger: openings, movements and audit by session. */
  ledger: DrawerLedger
  /** When each session started (by id as text), for dating stock sheets in range requests. */
  sessionStarts: Map<string, string>
}

const states = new WeakMap<DemoCompany, PosAreaState>()

/** Keeps a new cash movement in the ledger and among those recorded since the start. */
function keepEntry(state: PosAreaState, entry: DrawerEntry): void {
  for (const map of [state.ledger.entries, state.drawer]) {
    const list = map.get(entry.session) ?? []
    list.push(entry)
    map.set(entry.session, list)
  }
}

/** The point-of-sale state of a stand-in's company (tests read and change it). */
export function posOf(company: DemoCompany): PosAreaState | undefined {
  return states.get(company)
}

/** The control lines "controller-printing on|off", "drawer-kick fail <text>|ok", the stock sheet and text reply hooks; null for any other line. */
export function runPosControl(company: DemoCompany, line: string): string | null {
  const inventory = runInventoryControl(company, line) ?? runControllerControl(company, line)
  if (inventory !== null) return inventory
  const sms = runSmsReplyControl(company, line)
  if (sms !== null) return sms
  const [cmd, value, ...rest] = line.trim().split(/\s+/)
  if (cmd !== 'controller-printing' && cmd !== 'drawer-kick') return null
  const state = posOf(company)
  if (!state) throw new Error('no point-of-sale area in this stand-in')
  if (cmd === 'drawer-kick') {
    const text = rest.join(' ')
    if (value === 'ok') state.ledger.kickFailure = null
    else if (value === 'fail' && text !== '') state.ledger.kickFailure = text
    else throw new Error('drawer-kick takes "fail <text>" or "ok"')
    return value === 'ok' ? 'drawer kicks work' : `the next drawer kick fails: ${text}`
  }
  if (value !== 'on' && value !== 'off') throw new Error('controller-printing takes on or off')
  state.controllerPrinting = value === 'on'
  return `controller printing ${value}: replies say the receipts were ${value === 'on' ? 'printed by a controller' : 'left to the till'}`
}

/** Everything a handler reads besides its request: the company and the area's state. */
interface Shop {
  company: DemoCompany
  state: PosAreaState
}

function dict(shop: Shop, ctx: AreaRequest, name: string): SFSObject | undefined {
  const col = shop.company.collectionsOf(ctx.business.id).get(name)
  return col?.kind === 'dict' ? col.record : undefined
}

function settingsOf(shop: Shop, ctx: AreaRequest): PosSettings {
  const record = dict(shop, ctx, 'posSettings')
  return record ? new PosSettings().decode(record) : new PosSettings()
}

/** Payment methods the business takes: its own and those its descriptor names. */
function methodsOf(ctx: AreaRequest): Set<number> {
  const ids = new Set<number>()
  for (const key of ctx.records('paymentProviders').keys()) ids.add(Number(key))
  for (const part of ctx.business.paybillProviders.split(',')) if (/^\d+$/.test(part.trim())) ids.add(Number(part.trim()))
  return ids
}

function receiptContext(shop: Shop, ctx: AreaRequest, cashierUid: number): ReceiptContext {
  return {
    settings: settingsOf(shop, ctx),
    businessName: ctx.business.name,
    products: ctx.records('products'),
    customers: ctx.records('customers'),
    providers: ctx.records('paymentProviders'),
    cashier: shop.company.users.get(cashierUid)?.username ?? '',
  }
}

/** A ticket by id, kept now or in the older months. */
function findTicket(shop: Shop, ctx: AreaRequest, id: number): PosTicket | undefined {
  const key = String(id)
  const record = ctx.records('tickets').get(key) ?? shop.company.history.get(ctx.business.id)?.get('tickets')?.get(key)
  return record ? new PosTicket().decode(record) : undefined
}

function nextId(shop: Shop, ctx: AreaRequest, name: string): number {
  let max = 0
  for (const key of ctx.records(name).keys()) max = Math.max(max, Number(key) || 0)
  for (const key of shop.company.history.get(ctx.business.id)?.get(name)?.keys() ?? []) max = Math.max(max, Number(key) || 0)
  return max + 1
}

function receiptReply(state: PosAreaState, receipts: string[], extra: (o: SFSObject) => void = () => {}): SFSObject {
  const reply = new SFSObject()
  extra(reply)
  reply.putUtfStringArray('receipts', receipts)
  reply.putBool('agentPrinted', state.controllerPrinting)
  return reply
}

/** 2003: a sale at the till. */
function sell(shop: Shop) {
  const { state } = shop
  return (req: SFSObject, ctx: AreaRequest): SFSObject => {
    const active = dict(shop, ctx, 'activeSession')
    const sessionId = active ? new ActiveSession().decode(active).session : 0
    const sessionRecord = ctx.records('sessions').get(String(sessionId))
    const session = sessionRecord ? new PosSession().decode(sessionRecord) : null
    if (!session || session.status !== 0) throw new ReplyError(NO_OPEN_SESSION)

    const { ticket, details, paid } = checkTicket(req.getSFSObject('ticket'), {
      products: ctx.records('products'),
      customers: ctx.records('customers'),
      methods: methodsOf(ctx),
    })
    const cash = checkCashDrawer(req.getSFSObject('cashDrawer'))
    const keepDue = followTicketDue(ctx, null, { cid: ticket.cid, due: dueCents(ticket.total, paid) })

    const created = formatDateTime(new Date())
    ticket.id = nextId(shop, ctx, 'tickets')
    ticket.uid = ctx.user.id
    ticket.session = session.id
    ticket.status = paid >= toCents(ticket.total) ? 1 : 0
    ticket.created = created

    // Goods leave the stock as sold, below zero if need be (the till may sell
    // what the count says is not there).
    const products = ctx.records('products')
    const changed: [string, SFSObject][] = []
    const sheetRecord = ctx.records('stocksheets').get(String(session.stocksheet))
    const sheet = sheetRecord ? new StockSheet().decode(sheetRecord) : null
    const sheetDetails = sheet ? StockSheetDetails.fromBytes(sheet.details) : null
    for (const item of details.items.values()) {
      const p = new PosProduct().decode(products.get(String(item.id))!)
      p.quantity = roundQuantity(p.quantity - item.quantity)
      p.stock = p.quantity
      changed.push([String(p.id), p.encode()])
      const line = sheetDetails?.items.get(item.id)
      if (line) line.sold = roundQuantity(line.sold + item.quantity)
    }

    const sessionDetails = SessionDetails.fromBytes(session.details)
    addToSession(sessionDetails, { uid: ctx.user.id, total: ticket.total, payments: details.payments })
    checkTakings(sessionDetails, SessionDetails.fromBytes(session.details))
    session.details = sessionDetails.toBytes()

    let drawerError = ''
    if (cash) {
      const settings = settingsOf(shop, ctx)
      if (settings.kickDrawerOnSale && !state.controllerPrinting) drawerError = NO_CONTROLLER_FOR_DRAWER
      const entry = drawerEntry(nextEntryId(state.ledger, session.id), session.id, created, cash, ctx.user, drawerError)
      checkNewEntry(state.ledger, entry)
      keepEntry(state, entry)
    }

    ctx.save('tickets', [[ticket.id, ticket.encode()]])
    keepDue()
    ctx.save('products', changed)
    ctx.save('sessions', [[session.id, session.encode()]])
    if (sheet && sheetDetails) {
      sheet.details = sheetDetails.toBytes()
      ctx.save('stocksheets', [[sheet.id, sheet.encode()]])
    }

    return receiptReply(state, receiptTexts(receiptContext(shop, ctx, ctx.user.id), [ticket], false), (o) => {
      o.putLong('ticketId', ticket.id)
      if (drawerError !== '') o.putUtfString('drawerError', drawerError)
    })
  }
}

/** 2015: a quote, kept with the invoices; no stock moves and no money is taken. */
const quote = (shop: Shop) => (req: SFSObject, ctx: AreaRequest): SFSObject => {
  const { ticket } = checkTicket(req.getSFSObject('invoice'), {
    products: ctx.records('products'),
    customers: ctx.records('customers'),
    methods: methodsOf(ctx),
    quote: true,
  })
  const active = dict(shop, ctx, 'activeSession')
  ticket.id = nextId(shop, ctx, 'invoices')
  ticket.uid = ctx.user.id
  ticket.session = active ? new ActiveSession().decode(active).session : 0
  ticket.status = 0
  ticket.created = formatDateTime(new Date())
  ctx.save('invoices', [[ticket.id, ticket.encode()]])
  const reply = new SFSObject()
  reply.putLong('invoiceId', ticket.id)
  return reply
}

/** 2012: a reprint of one ticket ("ticketId") or one bill of several ("combinedTicket"). */
function reprint(shop: Shop) {
  return (req: SFSObject, ctx: AreaRequest): SFSObject => {
    let ids: number[]
    const combined = req.getSFSObject('combinedTicket')
    if (combined) ids = [...new Set(combined.getLongArray('ticketIds') ?? [])]
    else if (req.containsKey('ticketId')) ids = [req.getLong('ticketId') ?? 0]
    else throw new ReplyError(NOTHING_TO_REPRINT)
    // Receipts come from the stored tickets, whatever the request says they hold.
    const tickets = ids.map((id) => findTicket(shop, ctx, id)).filter((t): t is PosTicket => t !== undefined)
    if (tickets.length === 0 || (!combined && tickets[0].id !== ids[0])) throw new ReplyError(TICKET_NOT_FOUND)
    return receiptReply(shop.state, receiptTexts(receiptContext(shop, ctx, tickets[0].uid), tickets, true))
  }
}

export function installPosArea(host: AreaHost): PosAreaState {
  const ledger = newLedger()
  const state: PosAreaState = { controllerPrinting: false, drawer: new Map(), ledger, sessionStarts: new Map() }
  states.set(host.company, state)
  const shop: Shop = { company: host.company, state }
  seedControllers(host.company, new Date())
  installArea(host, {
    moduleType: ModuleType.SUITE_USER_POS,
    seed: (business, company) => {
      seedPos(business, company, state.sessionStarts)
      seedTicketEdits(business, company)
      seedEveningSession(business, company, state.sessionStarts)
      seedDrawer(ledger, business, company)
      seedInventory(business, company)
      seedSuppliers(business, company)
      seedInvoices(business, company)
      seedCustomerExtras(business, company)
      seedHistoryCustomers(business, company)
    },
    collections: {
      sessions: { dateField: 'started' },
      // A sheet is dated by its session's start.
      stocksheets: { dateOf: (record) => state.sessionStarts.get(String(record.getLong('session') ?? 0)) ?? '' },
      customerHolds: { filterField: 'cid' },
      customerHoldMovements: { filterField: 'hold' },
      customerDeposits: customerDepositsRule(host.company),
      tickets: { filterField: 'cid' },
      ...supplierCollectionRules(host.company),
    },
    requests: {
      [MessageCode.MESSAGE_POS_CREATE_TICKET]: sell(shop),
      [MessageCode.MESSAGE_POS_CREATE_INVOICE]: quote(shop),
      [MessageCode.MESSAGE_POS_REPRINT_RECEIPT]: sellerOnlyReprint(host.company, reprint(shop)),
      [MessageCode.MESSAGE_POS_UPDATE_TICKET]: updateTicket({ company: host.company, ledger, controllerPrinting: () => state.controllerPrinting, recorded: (entry) => keepEntry(state, entry), now: () => new Date() }),
      [MessageCode.MESSAGE_POS_CREATE_CUSTOMER_HOLD]: createHolds(host.company, () => new Date()),
      [MessageCode.MESSAGE_POS_RELEASE_CUSTOMER_HOLD]: releaseHold(host.company, () => new Date()),
      [MessageCode.MESSAGE_POS_CREATE_UPDATE_DELIVERY]: saveDelivery(host.company, () => new Date()),
      [MessageCode.MESSAGE_POS_BULK_SMS]: smsReplyHold(host.company).wrap(posBulkSms(host.company)),
      [MessageCode.MESSAGE_POS_CREATE_UPDATE_CUSTOMER]: saveCustomer(host.company, () => new Date()),
      [MessageCode.MESSAGE_POS_TOPUP_CUSTOMER]: topUpCustomer(host.company, () => new Date()),
      [MessageCode.MESSAGE_POS_UPDATE_SETTINGS]: saveSettings(host),
      ...controllerHandlers(host, () => new Date()),
      ...inventoryHandlers(host),
      ...invoiceHandlers(host.company),
      ...backOfficeHandlers({ host, ledger, sessionStarts: state.sessionStarts, now: () => new Date(), recorded: (entry) => keepEntry(state, entry) }),
    },
  })
  return state
}

