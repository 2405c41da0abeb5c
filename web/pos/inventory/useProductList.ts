// What both product lists share: the merged list and its figures, and the
// page reset when the search, the filter or the page size changes.
import { computed, watch } from 'vue'
import { formatMoney } from '../../foundation/format/number'
import { pageRange } from '../../foundation/format/paging'
import type { PosBusiness } from '../core/posStore'
import { mergedProducts, productStats } from './products'

export function useProductList(pos: PosBusiness) {
  const inv = pos.inventory
  const list = computed(() => mergedProducts(pos))
  const stats = computed(() => productStats(pos, list.value))
  watch(
    () => [inv.searchQuery, inv.filterStatus, inv.pageSize],
    () => (inv.currentPage = 1),
  )
  // A page beyond the end (after a save emptied the "Modified" list) goes back to the last.
  watch(
    () => list.value.pages,
    (pages) => {
      if (inv.currentPage > Math.max(1, pages)) inv.currentPage = Math.max(1, pages)
    },
  )
  const range = computed(() => ({ ...pageRange(inv.currentPage, inv.pageSize, list.value.filtered.length), n: list.value.filtered.length }))
  const saveLabel = computed(() => (inv.submittingSaveProducts ? 'Saving...' : inv.tempProducts.size > 0 ? `Save (${inv.tempProducts.size})` : 'Save'))
  const canSave = computed(() => !inv.submittingSaveProducts && !inv.isLocked && inv.tempProducts.size > 0)
  const stockText = computed(() => formatMoney(stats.value.stock))
  const bulkCount = computed({
    get: () => String(inv.bulkCreateCount),
    set: (v: string) => {
      const n = Math.floor(Number(v))
      inv.bulkCreateCount = Number.isFinite(n) && n >= 1 ? n : 1
    },
  })
  return { inv, list, stats, range, saveLabel, canSave, stockText, bulkCount }
}
