// What both reconciliation pages show: rows searched, filtered and paged,
// the page reset on search and filter changes, and the header's figures.
import { computed, watch } from 'vue'
import { formatNumber } from '../../foundation/format/number'
import { pageOf, pageWindow } from '../../foundation/format/paging'
import { UNITS } from '../core/units'
import type { PosBusiness } from '../core/posStore'
import type { PosProduct } from '../core/records/index'
import { readCount, reconciliationRows } from './reconciliation'

/** The quantity on hand with its base unit's abbreviation (the key itself for an unknown unit). */
export const stockCount = (p: PosProduct): string => {
  const unit = p.baseunit || 'pcs'
  return `${formatNumber(p.quantity)} ${UNITS[unit]?.abbreviation ?? unit}`
}

export function useReconciliationView(pos: PosBusiness) {
  const rec = pos.reconciliation
  const rows = computed(() => reconciliationRows(pos))
  const at = computed(() => pageWindow(rows.value.length, rec.currentPage, rec.pageSize))
  const pages = computed(() => at.value.pages)
  const page = computed(() => at.value.page)
  const shown = computed(() => pageOf(rows.value, page.value, rec.pageSize))
  watch(
    () => [rec.searchQuery, rec.filterStatus, rec.pageSize],
    () => (rec.currentPage = 1),
  )
  const changed = computed(() => rec.tempReconciliations.size)
  const blocked = computed(() => rec.isLocked || rec.submittingSave)
  const saveLabel = computed(() => (rec.submittingSave ? 'Saving...' : `Save (${changed.value})`))
  /** Stages a typed count; an emptied box or a negative number stages nothing. */
  const setCount = (id: number, text: string) => {
    const n = readCount(text)
    if (n !== null) pos.RECONCILE_SET_ACTUAL_COUNT(id, n)
  }
  const pageSize = computed({ get: () => String(rec.pageSize), set: (v: string) => (rec.pageSize = Number(v) || 50) })
  return { rec, rows, pages, page, shown, changed, blocked, saveLabel, setCount, pageSize }
}
