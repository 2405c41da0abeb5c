// Counts of products taken outside the session cycle: the counted quantity
// of each changed product is kept until the service takes them all in one
// request, as counts for day one or for the current date.
import type { PosCategory, PosProduct } from '../core/records/index'
import type { ReconciliationState } from '../core/state/inventory'
import { categoryName } from './products'

export interface ReconciliationStore {
  reconciliation: ReconciliationState
  products: Map<number, PosProduct>
  categories: Map<number, PosCategory>
  API_RECONCILE_STOCK(): number
}

export const RECONCILIATION_MODES = [
  { value: 'dayone', label: 'Day One' },
  { value: 'current', label: 'Current Date' },
] as const
export const RECONCILIATION_FILTERS = [
  { value: 'modified', label: 'Modified' },
  { value: 'all', label: 'All' },
] as const
export const RECONCILIATION_PAGE_SIZES = [20, 50, 100, 200] as const

export interface ReconciliationRow {
  product: PosProduct
  /** The counted quantity, when one is staged. */
  actualCount: number | undefined
}

/** Every product (filtered, sorted by `did`, searched) with its staged count. */
export function reconciliationRows(store: Pick<ReconciliationStore, 'reconciliation' | 'products' | 'categories'>): ReconciliationRow[] {
  const { tempReconciliations, filterStatus, searchQuery } = store.reconciliation
  let rows = [...store.products.values()].map((product) => ({ product, actualCount: tempReconciliations.get(product.id) }))
  if (filterStatus === 'modified') rows = rows.filter((r) => r.actualCount !== undefined)
  rows.sort((a, b) => a.product.did - b.product.did)
  const q = searchQuery.trim().toLowerCase()
  if (q === '') return rows
  return rows.filter(
    ({ product: p }) =>
      p.name.toLowerCase().includes(q) || String(p.id).includes(q) || p.sku.toLowerCase().includes(q) || categoryName(store.categories, p.category).toLowerCase().includes(q),
  )
}

/** What the row's status column shows. */
export function reconciliationStatus(locked: boolean, staged: boolean): 'clear' | 'CHG' | 'OK' {
  if (!locked) return staged ? 'clear' : 'OK'
  return staged ? 'CHG' : 'OK'
}

/** A typed count: a number of 0 or more, else null (nothing to stage; an emptied box is not a count of 0). */
export function readCount(text: string): number | null {
  if (text.trim() === '') return null
  const n = Number(text)
  return Number.isFinite(n) && n >= 0 ? n : null
}

export function createReconciliationActions(store: ReconciliationStore) {
  const rec = () => store.reconciliation
  const actions = {
    RECONCILE_SET_ACTUAL_COUNT(productId: number, count: number): void {
      if (rec().isLocked || rec().submittingSave) return
      const product = store.products.get(productId)
      if (!product || !Number.isFinite(count) || count < 0) return
      if (count !== product.quantity) rec().tempReconciliations.set(productId, count)
      else rec().tempReconciliations.delete(productId)
    },

    RECONCILE_SELECT(product: PosProduct): void {
      rec().selectedProductId = product.id
    },

    RECONCILE_CLEAR_ALL(): void {
      rec().tempReconciliations.clear()
      rec().selectedProductId = null
    },

    RECONCILE_REMOVE(productId: number): void {
      rec().tempReconciliations.delete(productId)
      if (rec().selectedProductId === productId) rec().selectedProductId = null
    },

    RECONCILE_HANDLE_SAVE(): number {
      if (rec().isLocked || rec().submittingSave || rec().tempReconciliations.size === 0) return 0
      return store.API_RECONCILE_STOCK()
    },
  }
  return actions
}
