// The rows of a stock sheet with the typed opening and closing counts laid
// over it, their totals, the search, and the sessions of a day.
import { PosProduct, type CustomerHold, type PosSession } from '../core/records/index'
import type { StocksheetState } from '../core/state/inventory'
import { heldByProduct } from '../core/print/documentModels'
import { formatLocalDate, parseDateTime } from '../../foundation/format/date'

const num = (x: number): number => (Number.isFinite(x) ? x : 0)

export interface StockSheetRow {
  id: number
  did: number
  name: string
  open: number
  add: number
  total: number
  sold: number
  held: number
  eClose: number
  close: number
  discrepancy: number
  /** The product is in the catalogue. */
  known: boolean
}

const missing = new PosProduct()

/** One row per item of the working copy, in the products' display order. */
export function stockSheetRows(store: { stocksheet: Pick<StocksheetState, 'tempStocksheetDetails' | 'openEdits' | 'closeEdits'>; products: ReadonlyMap<number, PosProduct>; customerHolds: ReadonlyMap<number, CustomerHold> }): StockSheetRow[] {
  const { tempStocksheetDetails: details, openEdits, closeEdits } = store.stocksheet
  if (!details) return []
  const held = heldByProduct(store.customerHolds.values())
  const rows: StockSheetRow[] = []
  for (const item of details.items.values()) {
    const product = store.products.get(item.id)
    const open = num(openEdits.get(item.id) ?? item.open)
    const add = num(item.add)
    const sold = num(item.sold)
    const close = num(closeEdits.get(item.id) ?? item.close)
    const total = open + add
    const eClose = total - sold
    rows.push({
      id: item.id,
      did: (product ?? missing).did,
      name: product ? product.name : `Unknown Product #${item.id}`,
      open,
      add,
      total,
      sold,
      held: num(held.get(item.id) ?? 0),
      eClose,
      close,
      discrepancy: close - eClose,
      known: product !== undefined,
    })
  }
  rows.sort((a, b) => a.did - b.did)
  return rows
}

export interface StockSheetTotals {
  open: number
  add: number
  total: number
  sold: number
  held: number
  eClose: number
  close: number
  discrepancy: number
}

/** Each column summed over every row, whatever the search shows. */
export function stockSheetTotals(rows: readonly StockSheetRow[]): StockSheetTotals {
  const t = { open: 0, add: 0, total: 0, sold: 0, held: 0, eClose: 0, close: 0, discrepancy: 0 }
  for (const r of rows) {
    t.open += r.open
    t.add += r.add
    t.total += r.total
    t.sold += r.sold
    t.held += r.held
    t.eClose += r.eClose
    t.close += r.close
    t.discrepancy += r.discrepancy
  }
  return t
}

/** Rows whose name or decimal id contains the query. */
export function searchRows(rows: readonly StockSheetRow[], query: string): StockSheetRow[] {
  const q = query.trim().toLowerCase()
  return q === '' ? rows.slice() : rows.filter((r) => r.name.toLowerCase().includes(q) || String(r.id).includes(q))
}

/** The local YYYY-MM-DD a session started on ("" when its start cannot be read). */
function startDay(s: PosSession): string {
  const d = parseDateTime(s.started)
  if (Number.isNaN(d.getTime())) return ''
  return formatLocalDate(d)
}

/** The sessions that started on a local day, oldest first. */
export function sessionsOnDate(sessions: Iterable<PosSession>, day: string): PosSession[] {
  return [...sessions].filter((s) => s.started !== '' && startDay(s) === day).sort((a, b) => parseDateTime(a.started).getTime() - parseDateTime(b.started).getTime() || a.id - b.id)
}

/** "stocksheet-" + the session start's date text + "-" + the session id + ".pdf". */
export const stocksheetFileName = (session: PosSession): string => `stocksheet-${parseDateTime(session.started).toDateString()}-${session.id}.pdf`

