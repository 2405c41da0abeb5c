// The inventory pages' part of the point-of-sale store: the transfers page's
// slice and the actions of the products, stock sheet, reconciliation and
// transfers pages.
import type { StockSheetDetails } from '../core/records/index'
import { createProductActions, type ProductsStore } from './products'
import { createStocksheetActions, type StocksheetEnv, type StocksheetStore } from './stocksheet'
import { createReconciliationActions, type ReconciliationStore } from './reconciliation'
import { commitTransfer, newStockTransferState, type StockTransferState } from './transfers'

export type InventoryStore = ProductsStore & StocksheetStore & ReconciliationStore

/** The slice the store declares for the transfers page. */
export const newInventoryPageState = () => ({ stockTransfer: newStockTransferState() as StockTransferState })

/** The slice and the actions; the store takes both in. */
export function createInventoryActions(store: InventoryStore, env: StocksheetEnv) {
  return {
    ...newInventoryPageState(),
    ...createProductActions(store),
    ...createStocksheetActions(store, env),
    ...createReconciliationActions(store),

    /** Commits a typed "Given" or "Taken" of a worker; true when a change was recorded. */
    TRANSFER_COMMIT(worker: number, product: number, field: 'add' | 'take', text: string): boolean {
      const details: StockSheetDetails | null = store.stocksheet.tempStocksheetDetails
      if (!details || store.stocksheet.submitting) return false
      return commitTransfer(details.transfers, store.stockTransfer.edits, worker, product, field, text)
    },

    /** A change of view starts at page 1 with every product shown. */
    TRANSFER_SET_VIEW(view: number): void {
      store.stockTransfer.view = view
      store.stockTransfer.page = 1
      store.stockTransfer.activity = 'all'
    },

  }
}
