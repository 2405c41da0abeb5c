// The inventory requests of the stand-in: product saves (2001), stock sheet
// saves (2006) and stock reconciliation (2019), each pushing the changed
// records before the reply, and what the demo supermarket adds to its seed
// for the inventory pages (goods kept in grams and millilitres, stock
// handed to the cashier, a voided hold, transfers switched on).
//
// Control lines: "stocksheet-save fail <text>" makes the next 2006 fail with
// that text ("stocksheet-save ok" takes it back); tests call `workerSale` to
// have a worker sell from what they were handed, which pushes the sheet.
import { fromCents, roundQuantity } from '../../../web/foundation/format/money'
import { SFSObject } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import {
  ActiveSession,
  CustomerHold,
  PosProduct,
  PosSettings,
  StockSheet,
  StockSheetDetails,
  StockSheetItem,
  StockTransfer,
  transferKey,
} from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import { syncChange } from '../../businessSync'
import { upsertUpdate } from '../../wire'
import type { AreaHandler, AreaHost, AreaRequest } from '../area'
import { holdsPermission, NOT_PERMITTED } from './backOffice'
import { CASHIER_UID, SEED_TIME } from '../../seed'
import { checkRate, sentNumber } from '../../limits'

export const PRODUCT_ID_OUT_OF_RANGE = 'Product ids must be whole numbers above 0 and below 2,000,000,000.'
export const PRODUCT_NAME_BLANK = 'Product names may not be blank.'
export const PRODUCT_PRICE_NEGATIVE = 'Selling and buying prices must be numbers of 0 or more.'
export const PRODUCT_PACKAGE_NEGATIVE = 'Units per package must be a number of 0 or more.'
export const NO_PRODUCTS = 'Send at least one product.'
export const SHEET_NOT_FOUND = 'The stock sheet was not found.'
export const SHEET_OTHER_SESSION = 'A stock sheet can only be saved for its own session.'
export const BAD_COUNT = 'Counts must be numbers.'
export const TRANSFER_UNKNOWN_USER = 'Stock can only be handed to a known worker.'
export const TRANSFER_UNKNOWN_PRODUCT = 'Stock can only be handed out for a product on the sheet.'
export const TRANSFER_NEGATIVE = 'Quantities given and taken may not be negative.'
export const BAD_MODE = 'The reconciliation mode must be "dayone" or "current".'
export const UNKNOWN_PRODUCT = 'The product was not found.'
export const NEGATIVE_COUNT = 'Counts may not be negative.'

export const INVENTORY_PERMISSION = 'sidebar.inventory'
export const RECONCILE_PERMISSION = 'sidebar.inventory.reconciliation'
/** The first selling session ever: its opening counts may be set. */
export const BASELINE_SESSION = 1
const ID_LIMIT = 2_000_000_000

/** Goods kept loose in small units, beside the catalogue's kg, l and pcs: [id, category, name, sell, unit, stock]. */
export const LOOSE_GOODS: readonly [number, number, string, number, string, number][] = [
  [701, 3, 'Cinnamon Powder', 1.2, 'g', 2500],
  [702, 3, 'Turmeric Powder', 0.8, 'g', 4000],
  [703, 3, 'Vanilla Essence', 2.5, 'ml', 900],
  [704, 5, 'Liquid Soap Refill', 0.4, 'ml', 12000],
]

/** The items of the loose goods on every session's sheet: nothing moved. */
export function looseGoodsItems(): StockSheetItem[] {
  return LOOSE_GOODS.map(([id, , , sell, , stock]) => Object.assign(new StockSheetItem(), { id, open: stock, total: stock, close: stock, buy: fromCents(Math.round(sell * 75)) }))
}

/** What the area keeps between requests. */
export interface InventoryState {
  /** The text the next 2006 fails with, if set. */
  stocksheetFailure: string | null
}

const states = new WeakMap<DemoCompany, InventoryState>()

export function inventoryOf(company: DemoCompany): InventoryState {
  let s = states.get(company)
  if (!s) states.set(company, (s = { stocksheetFailure: null }))
  return s
}

/** "stocksheet-save fail <text>" or "stocksheet-save ok"; null for any other line. */
export function runInventoryControl(company: DemoCompany, line: string): string | null {
  const [cmd, value, ...rest] = line.trim().split(/\s+/)
  if (cmd !== 'stocksheet-save') return null
  const text = rest.join(' ')
  if (value === 'ok') inventoryOf(company).stocksheetFailure = null
  else if (value === 'fail' && text !== '') inventoryOf(company).stocksheetFailure = text
  else throw new Error('stocksheet-save takes "fail <text>" or "ok"')
  return value === 'ok' ? 'stock sheet saves work' : `the next stock sheet save fails: ${text}`
}

// --- seed ------------------------------------------------------------------

function dictOf(company: DemoCompany, businessId: number, name: string): SFSObject | undefined {
  const col = company.collectionsOf(businessId).get(name)
  return col?.kind === 'dict' ? col.record : undefined
}

function recordsOf(company: DemoCompany, businessId: number, name: string): Map<string, SFSObject> {
  const col = company.collectionsOf(businessId).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}

/**
 * Adds the loose goods to the catalogue, stock handed to the cashier in
 * today's and yesterday's sessions, a voided hold, and switches transfers on.
 * The sheets themselves list the loose goods from the start (seed.ts).
 */
export function seedInventory(business: DemoBusiness, company: DemoCompany): void {
  const products = recordsOf(company, business.id, 'products')
  let did = products.size
  for (const [id, category, name, sell, unit, stock] of LOOSE_GOODS) {
    products.set(
      String(id),
      Object.assign(new PosProduct(), { id, did: ++did, category, name, sku: `DK-${id}`, quantity: stock, stock, sell, buy: fromCents(Math.round(sell * 75)), baseunit: unit, created: SEED_TIME }).encode(),
    )
  }

  const settings = dictOf(company, business.id, 'posSettings')
  if (settings) company.collectionsOf(business.id).set('posSettings', { kind: 'dict', record: Object.assign(new PosSettings().decode(settings), { stockTranferEnabled: true }).encode() })

  const active = dictOf(company, business.id, 'activeSession')
  const today = active ? new ActiveSession().decode(active).session : 0
  const sheets = recordsOf(company, business.id, 'stocksheets')
  const handed: [number, [number, Partial<StockTransfer>][]][] = [
    [today - 1, [[203, { add: 30, take: 4, sold: 26 }], [401, { add: 12, sold: 12 }]]],
    [today, [[203, { add: 20, sold: 6 }], [401, { add: 12, take: 2, sold: 5 }]]],
  ]
  for (const [session, lines] of handed) {
    const record = sheets.get(String(session))
    if (!record) continue
    const sheet = new StockSheet().decode(record)
    const details = StockSheetDetails.fromBytes(sheet.details)
    for (const [product, q] of lines) details.transfers.set(transferKey(CASHIER_UID, product), Object.assign(new StockTransfer(), { id: product, user: CASHIER_UID, ...q }))
    sheet.details = details.toBytes()
    sheets.set(String(session), sheet.encode())
  }

  const holds = recordsOf(company, business.id, 'customerHolds')
  const first = holds.get('1')
  if (first) {
    const id = Math.max(0, ...[...holds.keys()].map(Number).filter(Number.isSafeInteger)) + 1
    const voided = Object.assign(new CustomerHold().decode(first), { id, remaining: 0, status: 2, note: 'Voided: the sale was refunded' })
    holds.set(String(voided.id), voided.encode())
  }
}

// --- requests --------------------------------------------------------------

function requirePermission(company: DemoCompany, ctx: AreaRequest, name: string): void {
  if (!holdsPermission(company, ctx.user.id, ctx.business.id, name)) throw new ReplyError(NOT_PERMITTED)
}

const finite = (x: number | null | undefined): x is number => typeof x === 'number' && Number.isFinite(x)

/** A number field of a product as sent: absent (read as 0), or a finite number of 0 or more. */
function notNegative(sent: SFSObject, key: string): boolean {
  const v = sentNumber(sent, key)
  return v === null || (Number.isFinite(v) && v >= 0)
}

/** 2001: staged products; every one is checked before any is kept. */
function saveProducts(company: DemoCompany): AreaHandler {
  return (req, ctx) => {
    requirePermission(company, ctx, INVENTORY_PERMISSION)
    const items = req.getSFSObject('items')
    const keys = items?.getKeysArray() ?? []
    if (!items || keys.length === 0) throw new ReplyError(NO_PRODUCTS)
    const held = ctx.records('products')
    const changed: [string, SFSObject][] = []
    const created: number[] = []
    for (const key of keys) {
      const sent = items.getSFSObject(key)
      const p = sent ? new PosProduct().decode(sent) : null
      if (!p || !Number.isSafeInteger(p.id) || p.id <= 0 || p.id >= ID_LIMIT || String(p.id) !== key) throw new ReplyError(PRODUCT_ID_OUT_OF_RANGE)
      if (p.name.trim() === '') throw new ReplyError(PRODUCT_NAME_BLANK)
      if (!notNegative(sent!, 'sell') || !notNegative(sent!, 'buy')) throw new ReplyError(PRODUCT_PRICE_NEGATIVE)
      // Prices are per base unit (a gram may cost a fraction of a cent): bounded, not held to whole cents.
      checkRate(p.sell)
      checkRate(p.buy)
      // 0 stands for "not given", which the pages show as 1.
      if (!notNegative(sent!, 'unitsperpackage')) throw new ReplyError(PRODUCT_PACKAGE_NEGATIVE)
      const before = held.get(key)
      if (before) {
        // Stock moves only through stock operations: the service's own figures stay.
        const kept = new PosProduct().decode(before)
        p.quantity = kept.quantity
        p.stock = kept.stock
        p.created = kept.created
      } else {
        p.quantity = 0
        p.stock = 0
        p.created = SEED_TIME
        created.push(p.id)
      }
      changed.push([key, p.encode()])
    }
    ctx.save('products', changed)
    if (created.length > 0) addToOpenSheet(company, ctx, created)
    return new SFSObject()
  }
}

/** New products join the open session's sheet. */
function addToOpenSheet(company: DemoCompany, ctx: AreaRequest, ids: number[]): void {
  const active = dictOf(company, ctx.business.id, 'activeSession')
  const sheetId = active ? new ActiveSession().decode(active).stocksheet : 0
  const record = ctx.records('stocksheets').get(String(sheetId))
  if (!record) return
  const sheet = new StockSheet().decode(record)
  const details = StockSheetDetails.fromBytes(sheet.details)
  for (const id of ids) if (!details.items.has(id)) details.items.set(id, Object.assign(new StockSheetItem(), { id }))
  sheet.details = details.toBytes()
  ctx.save('stocksheets', [[sheet.id, sheet.encode()]])
}

/** A stock sheet held now or in the older months. */
function findSheet(company: DemoCompany, ctx: AreaRequest, id: number): { sheet: StockSheet; older: boolean } | null {
  const key = String(id)
  const live = ctx.records('stocksheets').get(key)
  if (live) return { sheet: new StockSheet().decode(live), older: false }
  const old = company.history.get(ctx.business.id)?.get('stocksheets')?.get(key)
  return old ? { sheet: new StockSheet().decode(old), older: true } : null
}

/** 2006: the counted closing (and, on the first session, opening) counts and the transfers of one sheet. */
function saveStockSheet(company: DemoCompany): AreaHandler {
  return (req, ctx) => {
    requirePermission(company, ctx, INVENTORY_PERMISSION)
    const failure = inventoryOf(company).stocksheetFailure
    if (failure !== null) {
      inventoryOf(company).stocksheetFailure = null
      throw new ReplyError(failure)
    }
    const sentRecord = req.getSFSObject('stocksheet')
    const sent = sentRecord ? new StockSheet().decode(sentRecord) : null
    const found = sent ? findSheet(company, ctx, sent.id) : null
    if (!sent || !found) throw new ReplyError(SHEET_NOT_FOUND)
    const { sheet } = found
    if (sent.session !== sheet.session) throw new ReplyError(SHEET_OTHER_SESSION)

    const stored = StockSheetDetails.fromBytes(sheet.details)
    const incoming = StockSheetDetails.fromBytes(sent.details)
    for (const [id, item] of incoming.items) {
      const held = stored.items.get(id)
      if (!held) continue
      if (!finite(item.close) || !finite(item.open)) throw new ReplyError(BAD_COUNT)
      held.close = item.close
      if (sheet.session === BASELINE_SESSION) held.open = Math.max(0, item.open)
      held.total = held.open + held.add
    }

    const transfers = new Map<string, StockTransfer>()
    for (const [key, t] of incoming.transfers) {
      if (!company.users.has(t.user)) throw new ReplyError(TRANSFER_UNKNOWN_USER)
      if (!stored.items.has(t.id)) throw new ReplyError(TRANSFER_UNKNOWN_PRODUCT)
      if (!finite(t.add) || !finite(t.take) || t.add < 0 || t.take < 0) throw new ReplyError(TRANSFER_NEGATIVE)
      const before = stored.transfers.get(key)
      // What the worker held at the start and sold stays the service's.
      transfers.set(transferKey(t.user, t.id), Object.assign(new StockTransfer(), { id: t.id, user: t.user, add: t.add, take: t.take, open: before?.open ?? 0, sold: before?.sold ?? 0 }))
    }
    // An entry left out keeps only what the service wrote.
    for (const [key, t] of stored.transfers) {
      if (transfers.has(key) || (t.open === 0 && t.sold === 0)) continue
      transfers.set(key, Object.assign(new StockTransfer(), { id: t.id, user: t.user, open: t.open, sold: t.sold }))
    }
    stored.transfers = transfers
    sheet.details = stored.toBytes()
    if (found.older) company.history.get(ctx.business.id)?.get('stocksheets')?.delete(String(sheet.id))
    ctx.save('stocksheets', [[sheet.id, sheet.encode()]])
    return new SFSObject()
  }
}

/** 2019: actual counts of products, as of day one or of today. */
function reconcile(company: DemoCompany): AreaHandler {
  return (req, ctx) => {
    requirePermission(company, ctx, RECONCILE_PERMISSION)
    const mode = req.getUtfString('mode')
    if (mode !== 'dayone' && mode !== 'current') throw new ReplyError(BAD_MODE)
    const items = req.getSFSObject('items')
    const products = ctx.records('products')
    const changed: [string, SFSObject][] = []
    for (const key of items?.getKeysArray() ?? []) {
      const record = products.get(key)
      if (!record) throw new ReplyError(UNKNOWN_PRODUCT)
      const count = items!.getDouble(key)
      if (!finite(count)) throw new ReplyError(BAD_COUNT)
      if (count < 0) throw new ReplyError(NEGATIVE_COUNT)
      const p = new PosProduct().decode(record)
      p.quantity = count
      changed.push([key, p.encode()])
    }
    if (changed.length === 0) throw new ReplyError(NO_PRODUCTS)
    ctx.save('products', changed)
    return new SFSObject()
  }
}

export function inventoryHandlers(host: AreaHost): Record<number, AreaHandler> {
  inventoryOf(host.company)
  return {
    [MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT]: saveProducts(host.company),
    [MessageCode.MESSAGE_POS_UPDATE_STOCKSHEET]: saveStockSheet(host.company),
    [MessageCode.MESSAGE_POS_RECONCILE_STOCK]: reconcile(host.company),
  }
}

/**
 * A worker sells from what they were handed in the open session: the
 * transfer's `sold` rises and the sheet is pushed to every session of the
 * business. Returns false when the worker holds no such entry.
 */
export function workerSale(host: Pick<AreaHost, 'company' | 'sessions'>, businessId: number, user: number, product: number, quantity: number): boolean {
  const { company } = host
  const active = dictOf(company, businessId, 'activeSession')
  const sheetId = active ? new ActiveSession().decode(active).stocksheet : 0
  const sheets = recordsOf(company, businessId, 'stocksheets')
  const record = sheets.get(String(sheetId))
  if (!record) return false
  const sheet = new StockSheet().decode(record)
  const details = StockSheetDetails.fromBytes(sheet.details)
  const entry = details.transfers.get(transferKey(user, product))
  if (!entry) return false
  entry.sold = roundQuantity(entry.sold + quantity)
  const line = details.items.get(product)
  if (line) line.sold = roundQuantity(line.sold + quantity)
  sheet.details = details.toBytes()
  const encoded = sheet.encode()
  syncChange(company, host.sessions, businessId, [upsertUpdate(businessId, 'stocksheets', { kind: 'records', records: new Map([[String(sheet.id), encoded]]) })], () => sheets.set(String(sheet.id), encoded))
  return true
}
