// The stock sheet of a selling session: its rows with the typed opening and
// closing counts laid over the sheet, the totals, the sessions of a day, and
// the sheet's actions. Typed counts stay in their edit maps until a save
// succeeds, so a failed save or a sheet pushed meanwhile loses none of them.
import type { BusinessStore } from '../../foundation/business/store'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { StockSheet, StockSheetDetails, type CustomerHold, type PosProduct, type PosSession, type StockSheetItem } from '../core/records/index'
import type { StocksheetState } from '../core/state/inventory'
import { loadSessionsForDay } from '../core/rangeRequests'
import { sessionsOnDate, stocksheetFileName } from './stocksheetRows'
export * from './stocksheetRows'
import { effectiveTransfers, type StockTransferState } from './transfers'

export interface StocksheetStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  stocksheet: StocksheetState
  stockTransfer: StockTransferState
  products: Map<number, PosProduct>
  sessions: Map<number, PosSession>
  stocksheets: Map<number, StockSheet>
  customerHolds: Map<number, CustomerHold>
  activeSession: { session: number; created: string }
  API_UPDATE_STOCKSHEET(settled?: (ok: boolean) => void): number
}

export interface StocksheetEnv {
  printDocument(name: string, filename: string, pageSize: PageSize, orientation: PageOrientation, data: unknown): void
}

/** The session whose opening counts may be typed: the first one ever. */
export const BASELINE_SESSION = 1
export const STOCKSHEET_JOB = 'stocksheet'
export const STOCKSHEET_PAGE_SIZES = [10, 20, 50, 100] as const

const num = (x: number): number => (Number.isFinite(x) ? x : 0)

/** A number typed into a count box: not a number or infinite gives 0. */
const finiteOr0 = (value: number | string): number => {
  const n = typeof value === 'number' ? value : String(value).trim() === '' ? NaN : Number(value)
  return Number.isFinite(n) ? n : 0
}

export function createStocksheetActions(store: StocksheetStore, env: StocksheetEnv) {
  const sheet = () => store.stocksheet

  /** The synced sheet of a session. */
  const syncedSheet = (session: number): StockSheet | undefined => {
    for (const s of store.stocksheets.values()) if (s.session === session) return s
    return undefined
  }

  const dropEdits = () => {
    sheet().openEdits.clear()
    sheet().closeEdits.clear()
    store.stockTransfer.edits.clear()
  }

  const actions = {
    STOCKSHEET_HANDLE_DATE_CHANGE(): void {
      sheet().selectedSessionId = 0
      sheet().tempStocksheet = null
      sheet().tempStocksheetDetails = null
      dropEdits()
    },

    STOCKSHEET_HANDLE_SESSION_CHANGE(): void {
      actions.STOCKSHEET_LOAD_STOCKSHEET()
    },

    /** A fresh working copy of the selected session's sheet; typed counts and transfer changes are dropped. */
    STOCKSHEET_LOAD_STOCKSHEET(): void {
      dropEdits()
      actions.STOCKSHEET_RELOAD_WORKING_COPY()
    },

    /** The working copy again from the synced sheet (after a push), keeping what was typed. */
    STOCKSHEET_RELOAD_WORKING_COPY(): void {
      sheet().tempStocksheet = null
      sheet().tempStocksheetDetails = null
      const found = syncedSheet(sheet().selectedSessionId)
      if (!found) return
      const copy = new StockSheet().decode(found.encode())
      sheet().tempStocksheet = copy
      sheet().tempStocksheetDetails = StockSheetDetails.fromBytes(copy.details)
    },

    /** The synced sheet of the selected session, if held. */
    STOCKSHEET_SYNCED(): StockSheet | undefined {
      return syncedSheet(sheet().selectedSessionId)
    },

    STOCKSHEET_UPDATE_ITEM_OPEN(productId: number, value: number | string): void {
      const n = finiteOr0(value)
      sheet().openEdits.set(productId, n < 0 ? 0 : n)
    },

    STOCKSHEET_UPDATE_ITEM_CLOSE(productId: number, value: number | string): void {
      sheet().closeEdits.set(productId, finiteOr0(value))
    },

    /** Every close set to the stored total less the stored sold. */
    STOCKSHEET_HANDLE_COPY_STOCK(): void {
      const details = sheet().tempStocksheetDetails
      if (!sheet().tempStocksheet || !details) return
      for (const item of details.items.values()) sheet().closeEdits.set(item.id, num(item.total) - num(item.sold))
    },

    /**
     * Writes the typed counts and transfer changes into the working copy and
     * sends it. What was sent leaves the edit maps only when the service
     * took it; anything typed meanwhile stays.
     */
    STOCKSHEET_HANDLE_SAVE(): number {
      const s = sheet()
      const working = s.tempStocksheet
      const details = s.tempStocksheetDetails
      if (!working || !details || s.submitting) return 0
      const openSent = s.selectedSessionId === BASELINE_SESSION ? new Map(s.openEdits) : new Map<number, number>()
      const closeSent = new Map(s.closeEdits)
      const transferSent = new Map(store.stockTransfer.edits)
      for (const [id, v] of openSent) writeItem(details.items.get(id), 'open', v)
      for (const [id, v] of closeSent) writeItem(details.items.get(id), 'close', v)
      details.transfers = effectiveTransfers(details.transfers, transferSent)
      working.details = details.toBytes()
      return store.API_UPDATE_STOCKSHEET((ok) => {
        if (!ok) return
        forgetSent(s.openEdits, openSent)
        forgetSent(s.closeEdits, closeSent)
        forgetSent(store.stockTransfer.edits, transferSent)
      })
    },

    /** Fetches the day's sessions not yet held. */
    STOCKSHEET_SEND_DATA_REQUEST(ok?: () => void, fail?: (error: string) => void): number {
      const s = sheet()
      s.isRefreshing = true
      const held = sessionsOnDate(store.sessions.values(), s.selectedDate).map((x) => x.id)
      return loadSessionsForDay(
        store,
        s.selectedDate,
        held,
        () => {
          s.isRefreshing = false
          ok?.()
        },
        (error) => {
          s.isRefreshing = false
          fail?.(error)
        },
      )
    },

    /** Queues the selected session's sheet for printing on landscape A4; false when there is none to print. */
    STOCKSHEET_PRINT(): boolean {
      const session = store.sessions.get(sheet().selectedSessionId)
      const synced = syncedSheet(sheet().selectedSessionId)
      if (!session || !synced || !(synced.id > 0)) return false
      const details = sheet().tempStocksheetDetails ?? StockSheetDetails.fromBytes(synced.details)
      env.printDocument(STOCKSHEET_JOB, stocksheetFileName(session), PageSize.A4, PageOrientation.Landscape, {
        type: 'empty',
        session,
        products: store.products,
        stocksheet: details,
        customerHolds: store.customerHolds,
      })
      return true
    },
  }
  return actions
}

function writeItem(item: StockSheetItem | undefined, field: 'open' | 'close', value: number): void {
  if (item) item[field] = value
}

/** Removes the entries that still hold the value that was sent. */
function forgetSent<K, V>(edits: Map<K, V>, sent: ReadonlyMap<K, V>): void {
  for (const [k, v] of sent) if (edits.get(k) === v) edits.delete(k)
}
