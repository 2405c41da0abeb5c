// What both transfers pages show: the transfers with the unsaved changes laid
// over the sheet, the rows of the chosen view with its totals and paging,
// and the side panel's figures.
import { roundQuantity } from '../../foundation/format/money'
import { computed, watch } from 'vue'
import { useTlrState } from '../../foundation/state/tlrState'
import { pageOf, pageWindow } from '../../foundation/format/paging'
import type { PosBusiness } from '../core/posStore'
import { stockSheetRows } from './stocksheet'
import {
  VIEW_ALL_WORKERS,
  VIEW_MAIN_STORE,
  activeWorkers,
  allWorkersLedger,
  effectiveTransfers,
  ledgerTotals,
  mainStoreRows,
  remainingInStore,
  workerLedger,
  workerSummary,
  workersOf,
} from './transfers'

export function useTransfersView(pos: PosBusiness) {
  const st = pos.stockTransfer
  const sheet = pos.stocksheet
  const registry = useTlrState().business
  const workers = computed(() => workersOf(registry.usersMap))
  const transfers = computed(() => effectiveTransfers(sheet.tempStocksheetDetails?.transfers, st.edits))
  const dirty = computed(() => st.edits.size > 0)
  const mainRows = computed(() => mainStoreRows(sheet.tempStocksheetDetails, transfers.value.values(), pos.products, st.activity))
  const ledger = computed(() => {
    if (st.view === VIEW_ALL_WORKERS) return allWorkersLedger(transfers.value, pos.products, st.activity)
    if (st.view > 0) return workerLedger(st.view, stockSheetRows(pos), transfers.value, pos.products, st.activity)
    return []
  })
  const totals = computed(() => ledgerTotals(ledger.value))
  const mainTotals = computed(() => mainRows.value.reduce((t, r) => ({ system: t.system + r.systemTotal, issued: t.issued + r.issuedOut, inStore: t.inStore + r.inStore }), { system: 0, issued: 0, inStore: 0 }))
  const rowCount = computed(() => (st.view === VIEW_MAIN_STORE ? mainRows.value.length : ledger.value.length))
  const at = computed(() => pageWindow(rowCount.value, st.page, st.pageSize))
  const pages = computed(() => at.value.pages)
  const page = computed(() => at.value.page)
  watch([rowCount, () => st.pageSize], () => (st.page = 1))
  const slice = <T>(rows: readonly T[]) => pageOf(rows, page.value, st.pageSize)
  const range = computed(() => ({ first: at.value.first, last: at.value.last, n: rowCount.value }))
  const remaining = computed(() => remainingInStore(sheet.tempStocksheetDetails, transfers.value.values()))
  const active = computed(() => activeWorkers(transfers.value.values()))
  const summaryOf = (worker: number) => workerSummary(worker, transfers.value.values())
  const viewName = computed(() => registry.usersMap.get(st.view) ?? `User #${st.view}`)
  const pageSize = computed({ get: () => String(st.pageSize), set: (v: string) => (st.pageSize = Number(v) || 20) })
  const canSave = computed(() => dirty.value && !sheet.submitting && sheet.tempStocksheet !== null)
  return { st, sheet, workers, transfers, dirty, mainRows, ledger, totals, mainTotals, pages, page, slice, range, remaining, active, summaryOf, viewName, pageSize, canSave }
}

/** A quantity for a ledger cell: "—" for 0. */
export const dash = (x: number, format: (n: number) => string): string => (x === 0 ? '—' : format(x))

/** What a Given or Taken box shows: blank up to 0.001. */
export const boxText = (x: number): string => (x > 0.001 ? String(roundQuantity(x)) : '')
