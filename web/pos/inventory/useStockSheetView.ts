// What both stock sheet pages show: rows with the search and paging, the
// totals over every row, and the state of the Save, Copy and Pdf buttons.
import { roundQuantity } from '../../foundation/format/money'
import { computed, watch } from 'vue'
import { useTlrState } from '../../foundation/state/tlrState'
import { pageOf, pageWindow } from '../../foundation/format/paging'
import type { PosBusiness } from '../core/posStore'
import { BASELINE_SESSION, STOCKSHEET_JOB, searchRows, stockSheetRows, stockSheetTotals } from './stocksheet'

export function useStockSheetView(pos: PosBusiness) {
  const sheet = pos.stocksheet
  const rows = computed(() => stockSheetRows(pos))
  const totals = computed(() => stockSheetTotals(rows.value))
  const found = computed(() => searchRows(rows.value, sheet.searchQuery))
  const at = computed(() => pageWindow(found.value.length, sheet.currentPage, sheet.pageSize))
  const pages = computed(() => at.value.pages)
  const page = computed(() => at.value.page)
  const shown = computed(() => pageOf(found.value, page.value, sheet.pageSize))
  watch(
    () => [sheet.searchQuery, sheet.pageSize],
    () => (sheet.currentPage = 1),
  )
  const range = computed(() => ({ first: at.value.first, last: at.value.last, n: found.value.length }))
  const openEditable = computed(() => sheet.selectedSessionId === BASELINE_SESSION)
  const canSave = computed(() => !sheet.submitting && (sheet.closeEdits.size > 0 || sheet.openEdits.size > 0))
  const synced = computed(() => pos.STOCKSHEET_SYNCED())
  const canPrint = computed(() => (synced.value?.id ?? 0) > 0)
  const printer = useTlrState().printer
  const generating = computed(() => printer.currentPrintItem === STOCKSHEET_JOB || printer.printJobs.some((j) => j.name === STOCKSHEET_JOB))
  const pageSize = computed({ get: () => String(sheet.pageSize), set: (v: string) => (sheet.pageSize = Number(v) || 20) })
  return { rows, totals, found, pages, page, shown, range, openEditable, canSave, canPrint, generating, pageSize }
}

/** A count as the input shows it. */
export const countText = (x: number): string => String(roundQuantity(x))

export const valueOf = (e: Event): string => (e.target as HTMLInputElement).value
