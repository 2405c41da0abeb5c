// What both stock sheet pages show: rows with the search and paging, the
// totals over every row, and the state of the Save, Copy and Pdf buttons.
import { computed, watch } from 'vue'
import { useTlrState } from '../../foundation/state/tlrState'
import type { PosBusiness } from '../core/posStore'
import { BASELINE_SESSION, STOCKSHEET_JOB, searchRows, stockSheetRows, stockSheetTotals } from './stocksheet'

export function useStockSheetView(pos: PosBusiness) {
  const sheet = pos.stocksheet
  const rows = computed(() => stockSheetRows(pos))
  const totals = computed(() => stockSheetTotals(rows.value))
  const found = computed(() => searchRows(rows.value, sheet.searchQuery))
  const pages = computed(() => Math.max(1, Math.ceil(found.value.length / sheet.pageSize)))
  const shown = computed(() => found.value.slice((sheet.currentPage - 1) * sheet.pageSize, sheet.currentPage * sheet.pageSize))
  watch(
    () => [sheet.searchQuery, sheet.pageSize],
    () => (sheet.currentPage = 1),
  )
  const range = computed(() => {
    const n = found.value.length
    return { first: n === 0 ? 0 : (sheet.currentPage - 1) * sheet.pageSize + 1, last: Math.min(n, sheet.currentPage * sheet.pageSize), n }
  })
  const openEditable = computed(() => sheet.selectedSessionId === BASELINE_SESSION)
  const canSave = computed(() => !sheet.submitting && (sheet.closeEdits.size > 0 || sheet.openEdits.size > 0))
  const synced = computed(() => pos.STOCKSHEET_SYNCED())
  const canPrint = computed(() => (synced.value?.id ?? 0) > 0)
  const printer = useTlrState().printer
  const generating = computed(() => printer.currentPrintItem === STOCKSHEET_JOB || printer.printJobs.some((j) => j.name === STOCKSHEET_JOB))
  const pageSize = computed({ get: () => String(sheet.pageSize), set: (v: string) => (sheet.pageSize = Number(v) || 20) })
  return { rows, totals, found, pages, shown, range, openEditable, canSave, canPrint, generating, pageSize }
}

/** A count as the input shows it. */
export const countText = (x: number): string => String(Math.round(x * 1000) / 1000)

export const valueOf = (e: Event): string => (e.target as HTMLInputElement).value
