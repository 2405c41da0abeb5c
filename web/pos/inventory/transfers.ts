// Stock handed to workers during a session and taken back, kept in the
// session's stock sheet under "<user>_<product>". Typed quantities are kept
// as edits per key, laid over the sheet as the service last sent it, so a
// sheet pushed meanwhile (every worker sale pushes one) loses none of them;
// they go with the next stock sheet save and are dropped once it succeeds.
import { StockTransfer, transferKey, type PosProduct, type StockSheetDetails } from '../core/records/index'
import type { StockSheetRow } from './stocksheetRows'

/** Typed "Given" and "Taken" of one key; a field not typed keeps the sheet's value. */
export interface TransferEdit {
  add?: number
  take?: number
}

export type ActivityFilter = 'all' | 'with_activity'

/** 0 none chosen, −2 the main store, −1 all workers, above 0 that worker's user id. */
export const VIEW_NONE = 0
export const VIEW_MAIN_STORE = -2
export const VIEW_ALL_WORKERS = -1
export const TRANSFER_PAGE_SIZES = [10, 20, 50, 100] as const

export interface StockTransferState {
  view: number
  page: number
  pageSize: number
  activity: ActivityFilter
  /** Typed changes not yet saved, by transfer key. */
  edits: Map<string, TransferEdit>
}

export const newStockTransferState = (): StockTransferState => ({ view: VIEW_NONE, page: 1, pageSize: 20, activity: 'all', edits: new Map() })

const num = (x: number): number => (Number.isFinite(x) ? x : 0)
const allZero = (t: StockTransfer): boolean => num(t.open) === 0 && num(t.add) === 0 && num(t.take) === 0 && num(t.sold) === 0

/** Reads "<user>_<product>". */
function keyParts(key: string): { user: number; product: number } | null {
  const m = /^(\d+)_(\d+)$/.exec(key)
  return m ? { user: Number(m[1]), product: Number(m[2]) } : null
}

/**
 * The transfers as shown: the sheet's entries with the edits laid over them;
 * an edited entry left with nothing in it is dropped.
 */
export function effectiveTransfers(sheet: ReadonlyMap<string, StockTransfer> | undefined, edits: ReadonlyMap<string, TransferEdit>): Map<string, StockTransfer> {
  const out = new Map<string, StockTransfer>()
  for (const [key, t] of sheet ?? []) {
    const edit = edits.get(key)
    if (!edit) {
      out.set(key, t)
      continue
    }
    const copy = Object.assign(new StockTransfer(), { id: t.id, user: t.user, open: t.open, add: edit.add ?? t.add, take: edit.take ?? t.take, sold: t.sold })
    if (!allZero(copy)) out.set(key, copy)
  }
  for (const [key, edit] of edits) {
    if (sheet?.has(key)) continue
    const parts = keyParts(key)
    if (!parts) continue
    const t = Object.assign(new StockTransfer(), { id: parts.product, user: parts.user, add: edit.add ?? 0, take: edit.take ?? 0 })
    if (!allZero(t)) out.set(key, t)
  }
  return out
}

/**
 * Commits a typed quantity of one worker, product and field. Not a number,
 * 0 or less clears the field of an existing entry (and does nothing without
 * one); anything else sets it, creating the entry. Returns whether an edit
 * was recorded.
 */
export function commitTransfer(
  sheet: ReadonlyMap<string, StockTransfer> | undefined,
  edits: Map<string, TransferEdit>,
  worker: number,
  product: number,
  field: 'add' | 'take',
  text: string,
): boolean {
  const key = transferKey(worker, product)
  const value = text.trim() === '' ? NaN : Number(text)
  const edit = { ...edits.get(key) }
  if (!Number.isFinite(value) || value <= 0) {
    if (!effectiveTransfers(sheet, edits).has(key)) return false
    edit[field] = 0
  } else {
    edit[field] = value
  }
  edits.set(key, edit)
  return true
}

/** Holdings of an entry: open + add − take. */
export const holdings = (t: StockTransfer): number => num(t.open) + num(t.add) - num(t.take)
/** Active stock of an entry: holdings − sold. */
export const activeStock = (t: StockTransfer): number => holdings(t) - num(t.sold)

/** Per product, what workers hold (open + add − take over every entry). */
export function issuedOut(transfers: Iterable<StockTransfer>): Map<number, number> {
  const out = new Map<number, number>()
  for (const t of transfers) out.set(t.id, (out.get(t.id) ?? 0) + holdings(t))
  return out
}

export interface MainStoreRow {
  id: number
  name: string
  systemTotal: number
  issuedOut: number
  inStore: number
}

/** One row per item of the sheet in its order: total, issued out and what is left in the store. */
export function mainStoreRows(details: StockSheetDetails | null, transfers: Iterable<StockTransfer>, products: ReadonlyMap<number, PosProduct>, activity: ActivityFilter): MainStoreRow[] {
  if (!details) return []
  const issued = issuedOut(transfers)
  const rows: MainStoreRow[] = []
  for (const item of details.items.values()) {
    const out = issued.get(item.id) ?? 0
    if (activity === 'with_activity' && out === 0) continue
    const total = num(item.total)
    rows.push({ id: item.id, name: products.get(item.id)?.name ?? `Product #${item.id}`, systemTotal: total, issuedOut: out, inStore: total - out })
  }
  return rows
}

/** Remaining in store over every item, unfiltered: Σ (total − issued out). */
export function remainingInStore(details: StockSheetDetails | null, transfers: Iterable<StockTransfer>): number {
  if (!details) return 0
  const issued = issuedOut(transfers)
  let sum = 0
  for (const item of details.items.values()) sum += num(item.total) - (issued.get(item.id) ?? 0)
  return sum
}

export interface LedgerRow {
  key: string
  id: number
  user: number
  name: string
  open: number
  add: number
  take: number
  sold: number
  holdings: number
  active: number
}

function ledgerRow(t: StockTransfer, key: string, products: ReadonlyMap<number, PosProduct>): LedgerRow {
  return {
    key,
    id: t.id,
    user: t.user,
    name: products.get(t.id)?.name ?? `Product #${t.id}`,
    open: num(t.open),
    add: num(t.add),
    take: num(t.take),
    sold: num(t.sold),
    holdings: holdings(t),
    active: activeStock(t),
  }
}

const quiet = (r: LedgerRow) => r.open === 0 && r.add === 0 && r.take === 0 && r.sold === 0

/** Every entry in map order. */
export function allWorkersLedger(transfers: ReadonlyMap<string, StockTransfer>, products: ReadonlyMap<number, PosProduct>, activity: ActivityFilter): LedgerRow[] {
  const rows = [...transfers].map(([key, t]) => ledgerRow(t, key, products))
  return activity === 'with_activity' ? rows.filter((r) => !quiet(r)) : rows
}

/** One row per stock sheet row, with the worker's entry or zeros. */
export function workerLedger(
  worker: number,
  sheetRows: readonly StockSheetRow[],
  transfers: ReadonlyMap<string, StockTransfer>,
  products: ReadonlyMap<number, PosProduct>,
  activity: ActivityFilter,
): LedgerRow[] {
  const rows = sheetRows.map((r) => {
    const key = transferKey(worker, r.id)
    return ledgerRow(transfers.get(key) ?? Object.assign(new StockTransfer(), { id: r.id, user: worker }), key, products)
  })
  return activity === 'with_activity' ? rows.filter((r) => !quiet(r)) : rows
}

export interface LedgerTotals {
  open: number
  add: number
  take: number
  sold: number
  holdings: number
  active: number
}

export function ledgerTotals(rows: readonly LedgerRow[]): LedgerTotals {
  const t = { open: 0, add: 0, take: 0, sold: 0, holdings: 0, active: 0 }
  for (const r of rows) {
    t.open += r.open
    t.add += r.add
    t.take += r.take
    t.sold += r.sold
  }
  t.holdings = t.open + t.add - t.take
  t.active = t.holdings - t.sold
  return t
}

export interface WorkerSummary {
  add: number
  take: number
  sold: number
  active: number
}

/** The side panel's figures of one worker over all their entries. */
export function workerSummary(worker: number, transfers: Iterable<StockTransfer>): WorkerSummary {
  const s = { add: 0, take: 0, sold: 0, active: 0 }
  let open = 0
  for (const t of transfers) {
    if (t.user !== worker) continue
    open += num(t.open)
    s.add += num(t.add)
    s.take += num(t.take)
    s.sold += num(t.sold)
  }
  s.active = open + s.add - s.take - s.sold
  return s
}

/** Workers with some quantity above 0, and how many such entries there are. */
export function activeWorkers(transfers: Iterable<StockTransfer>): { users: number; items: number } {
  const users = new Set<number>()
  let items = 0
  for (const t of transfers) {
    if (num(t.open) > 0 || num(t.add) > 0 || num(t.take) > 0 || num(t.sold) > 0) {
      users.add(t.user)
      items++
    }
  }
  return { users: users.size, items }
}

/** The workers of the business, by name. */
export function workersOf(usersMap: ReadonlyMap<number, string>): { id: number; name: string }[] {
  return [...usersMap].map(([id, name]) => ({ id, name })).sort((a, b) => a.name.localeCompare(b.name))
}
