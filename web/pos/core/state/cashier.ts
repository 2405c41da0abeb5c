// The till's page state: its cart, payments and switches, kept while the
// cashier moves between pages.
import type { PosProduct } from '../records/index'

/** One line of the till's cart. */
export interface CartLine {
  product: PosProduct
  /** In the product's base unit. */
  quantity: number
  /** The same quantity in the line's unit. */
  displayQuantity: number
  /** Per base unit. */
  unitPrice: number
  /** quantity × unitPrice. */
  subtotal: number
  /** Unit key the line is shown in. */
  unitType: string
}

export interface CartTotals {
  items: CartLine[]
  subtotal: number
  discount: number
  tax: number
  total: number
  paid: number
  balance: number
}

export interface CashierState {
  selectedCategory: number
  searchQuery: string
  showKeyboard: boolean
  scanMode: boolean
  quoteMode: boolean
  customerId: number
  showCustomerDropdown: boolean
  tableNumber: string
  quantityInput: string
  selectedCartIndex: number | null
  activeRightTab: string
  cart: CartTotals
  /** Payment provider id → amount taken with it. */
  payments: Record<number, number>
  discountEnabled: boolean
  discountAmount: number
  taxEnabled: boolean
  taxAmount: number
  submittingTicket: boolean
  productsDisplayLimit: number
  productsViewMode: 'grid' | 'list'
}

export function newCashierState(): CashierState {
  return {
    selectedCategory: -1,
    searchQuery: '',
    showKeyboard: false,
    scanMode: false,
    quoteMode: false,
    customerId: 1,
    showCustomerDropdown: false,
    tableNumber: '',
    quantityInput: '1',
    selectedCartIndex: null,
    activeRightTab: 'cart',
    cart: { items: [], subtotal: 0, discount: 0, tax: 0, total: 0, paid: 0, balance: 0 },
    payments: {},
    discountEnabled: false,
    discountAmount: 0,
    taxEnabled: false,
    taxAmount: 0,
    submittingTicket: false,
    productsDisplayLimit: 20,
    productsViewMode: 'grid',
  }
}

/** The cash of a sale or a ticket save for the drawer ledger, in cents. */
export interface CashDrawerEntry {
  credit: number
  debit: number
  note: string
}
