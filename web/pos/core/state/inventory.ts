// The stock pages' state: products, stock sheets, reconciliation and
// supplier deliveries.
import type { Delivery, DeliveryDetails, PosProduct, StockSheet, StockSheetDetails } from '../records/index'

export interface InventoryState {
  searchQuery: string
  showKeyboard: boolean
  isLocked: boolean
  bulkCreateCount: number
  selectedProductId: number | null
  /** Staged product copies by product id. */
  tempProducts: Map<number, PosProduct>
  filterStatus: string
  submittingSaveProducts: boolean
  currentPage: number
  pageSize: number
}

export interface StocksheetState {
  selectedDate: string
  selectedSessionId: number
  searchQuery: string
  tempStocksheet: StockSheet | null
  tempStocksheetDetails: StockSheetDetails | null
  submitting: boolean
  currentPage: number
  pageSize: number
  closeEdits: Map<number, number>
  openEdits: Map<number, number>
  isRefreshing: boolean
}

export interface ReconciliationState {
  searchQuery: string
  filterStatus: string
  currentPage: number
  pageSize: number
  isLocked: boolean
  submittingSave: boolean
  /** Product id → counted quantity. */
  tempReconciliations: Map<number, number>
  selectedProductId: number | null
  showKeyboard: boolean
  reconciliationMode: 'dayone' | 'current'
}

export interface SupplierState {
  selectedDate: string
  selectedSessionId: number
  selectedDeliveryId: number
  activeSupplier: number
  filterStatus: string
  searchQuery: string
  showAddProduct: boolean
  newProduct: { selectedId: number; quantity: number; buy: number }
  tempDelivery: Delivery | null
  tempDeliveryDetails: DeliveryDetails | null
  submitting: boolean
  currentPage: number
  pageSize: number
  isRefreshing: boolean
}

export function newInventoryState(): InventoryState {
  return {
    searchQuery: '',
    showKeyboard: false,
    isLocked: true,
    bulkCreateCount: 1,
    selectedProductId: null,
    tempProducts: new Map(),
    filterStatus: 'enabled',
    submittingSaveProducts: false,
    currentPage: 1,
    pageSize: 20,
  }
}

export function newStocksheetState(today: string): StocksheetState {
  return {
    selectedDate: today,
    selectedSessionId: 0,
    searchQuery: '',
    tempStocksheet: null,
    tempStocksheetDetails: null,
    submitting: false,
    currentPage: 1,
    pageSize: 20,
    closeEdits: new Map(),
    openEdits: new Map(),
    isRefreshing: false,
  }
}

export function newReconciliationState(): ReconciliationState {
  return {
    searchQuery: '',
    filterStatus: 'all',
    currentPage: 1,
    pageSize: 50,
    isLocked: false,
    submittingSave: false,
    tempReconciliations: new Map(),
    selectedProductId: null,
    showKeyboard: false,
    reconciliationMode: 'dayone',
  }
}

export function newSupplierState(today: string): SupplierState {
  return {
    selectedDate: today,
    selectedSessionId: 0,
    selectedDeliveryId: 0,
    activeSupplier: 0,
    filterStatus: 'all',
    searchQuery: '',
    showAddProduct: false,
    newProduct: { selectedId: 0, quantity: 0, buy: 0 },
    tempDelivery: null,
    tempDeliveryDetails: null,
    submitting: false,
    currentPage: 1,
    pageSize: 20,
    isRefreshing: false,
  }
}
