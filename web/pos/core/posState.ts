// The page state a point-of-sale store keeps for its pages, so that a page
// keeps its filters, cart and unsaved edits while the user moves away and
// back. Each slice has a factory that gives its initial values; dates start
// at the local date (a UTC date would be yesterday's until 03:00 in Nairobi).
import { formatDateTime, formatLocalDate } from '../../foundation/format/index'
import { newEditorState, type CrudEditorState } from '../../foundation/editor/index'
import type { SmsTemplate } from '../../foundation/records/index'
import {
  DrawerDay,
  PosCustomer,
  type DesktopController,
  type PosCategory,
  type PosProduct,
  type PosSupplier,
  type StockSheet,
  type StockSheetDetails,
  type SupplierPayment,
  type Delivery,
  type DeliveryDetails,
  type TicketItem,
} from './records/index'

/** Today's local date, YYYY-MM-DD. */
export function todayDate(now: Date = new Date()): string {
  return formatDateTime(now).slice(0, 10)
}

/** The en-US time with two-digit hour and minute ("02:07 PM"). */
export function formatTimeShort(time: Date | string | number): string {
  const d = time instanceof Date ? time : new Date(time)
  return Number.isNaN(d.getTime()) ? '' : d.toLocaleTimeString('en-US', { hour: '2-digit', minute: '2-digit' })
}

/** The en-US date and time with short month, numeric day, two-digit hour and minute ("Jan 15, 02:07 PM"). */
export function formatDateTimeShort(time: Date | string | number): string {
  const d = time instanceof Date ? time : new Date(time)
  return Number.isNaN(d.getTime())
    ? ''
    : d.toLocaleString('en-US', { month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' })
}

// --- the till -------------------------------------------------------------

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

// --- tickets --------------------------------------------------------------

/** An item of a ticket being edited: the sold item with the quantity shown. */
export type EditingTicketItem = TicketItem & { displayQuantity?: number }

/** The working copy of a ticket on the tickets page. */
export interface EditingTicket {
  id: number
  name: string
  cid: number
  address: string
  status: number
  total: number
  discount: number
  tax: number
  created: string
  items: Map<number, EditingTicketItem>
  payments: Map<number, number>
}

export interface TicketsEditorState {
  searchQuery: string
  statusFilter: string
  selectedDate: string
  selectedSessionId: number
  selectedTicketId: number | null
  selectedTickets: number[]
  activeTab: string
  showCombineModal: boolean
  editingTicket: EditingTicket | null
  savingTicket: boolean
  paymentAmount: number
}

export function newTicketsEditorState(today: string): TicketsEditorState {
  return {
    searchQuery: '',
    statusFilter: 'all',
    selectedDate: today,
    selectedSessionId: 0,
    selectedTicketId: null,
    selectedTickets: [],
    activeTab: 'tickets',
    showCombineModal: false,
    editingTicket: null,
    savingTicket: false,
    paymentAmount: 0,
  }
}

// --- controllers and the drawer -------------------------------------------

export interface PairingState {
  deviceId: number
  code: string
  expires: string
}

export interface DesktopState {
  devices: DesktopController[]
  pairing: PairingState | null
  loading: boolean
  creating: boolean
  testing: boolean
}

export const newDesktopState = (): DesktopState => ({ devices: [], pairing: null, loading: false, creating: false, testing: false })

/** The drawer held by the store: the service's drawer plus the page's flags. */
export type DrawerState = DrawerDay & {
  loading: boolean
  submitting: boolean
  managing: boolean
  message: string
  messageIsError: boolean
}

export function newDrawerState(day: DrawerDay = new DrawerDay()): DrawerState {
  return Object.assign(day, { loading: false, submitting: false, managing: false, message: '', messageIsError: false })
}

/**
 * The session the drawer page shows. While a page has chosen (a number,
 * 0 for none), a drawer reply is taken only for that session; null leaves
 * the check to the session each load asked for.
 */
export interface DrawerSelection {
  session: number | null
}

// --- back office ----------------------------------------------------------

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

export interface SessionPageState {
  selectedDate: string
  selectedSessionId: number
  stoppingSession: boolean
  resumingSession: boolean
  rollingSession: boolean
  chartDaysToLoad: number
}

export interface CustomersState {
  searchQuery: string
  searchResults: PosCustomer[]
  searching: boolean
  hasSearched: boolean
  selectedUser: PosCustomer | null
  editing: boolean
  creating: boolean
  saving: boolean
  creditAmount: number
  editForm: PosCustomer
  createForm: PosCustomer
  currentPage: number
  pageSize: number
  viewMode: number
  activeTab: string
  depositsCurrentPage: number
  depositsPageSize: number
  ticketsCurrentPage: number
  ticketsPageSize: number
  customerDataTimeFilter: string
  customerDataCustomStart: string
  customerDataCustomEnd: string
}

/** A payment method as an invoice or statement lists it. */
export interface InvoicePaymentMethod {
  name: string
  /** Label → value, such as "Paybill" → "247247". */
  details: Record<string, string>
}

/** The letterhead of the business's invoices. */
export interface InvoiceSettings {
  companyName: string
  tagline: string
  address: string
  phone: string
  email: string
  taxRate: number
  paymentMethods: Record<string, InvoicePaymentMethod>
  notes: string
  paymentTerms: string
}

export const INVOICE_NOTES = 'Thank you for your business.'
export const INVOICE_TERMS = 'Payment due upon receipt.'
export const INVOICE_TAX_RATE = 0.16

export function newInvoiceSettings(): InvoiceSettings {
  return {
    companyName: '',
    tagline: '',
    address: '',
    phone: '',
    email: '',
    taxRate: INVOICE_TAX_RATE,
    paymentMethods: {},
    notes: INVOICE_NOTES,
    paymentTerms: INVOICE_TERMS,
  }
}

/** Every page-state slice of a new store. */
export function newPosPageState(now: Date) {
  const today = todayDate(now)
  return {
    /** The phone's Bluetooth receipt printer ("localPrinter_" + business id in web storage). */
    selectedLocalPrinter: '',
    desktop: newDesktopState(),
    drawer: newDrawerState(),
    drawerSelection: { session: null } as DrawerSelection,
    cashier: newCashierState(),
    ticketsEditor: newTicketsEditorState(today),
    holds: { searchQuery: '', statusFilter: 'open', loading: false },
    inventory: {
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
    } as InventoryState,
    stocksheet: {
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
    } as StocksheetState,
    reconciliation: {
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
    } as ReconciliationState,
    supplier: {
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
    } as SupplierState,
    sessionState: {
      selectedDate: today,
      selectedSessionId: 0,
      stoppingSession: false,
      resumingSession: false,
      rollingSession: false,
      chartDaysToLoad: 10,
    } as SessionPageState,
    salesNavigation: { selectedDate: '', selectedSessionId: 0, selectedUserId: -1 },
    customDateRange: { startDate: '', endDate: '', timeFilter: 'today' },
    customersState: {
      searchQuery: '',
      searchResults: [],
      searching: false,
      hasSearched: false,
      selectedUser: null,
      editing: false,
      creating: false,
      saving: false,
      creditAmount: 0,
      editForm: new PosCustomer(),
      createForm: new PosCustomer(),
      currentPage: 1,
      pageSize: 20,
      viewMode: 0,
      activeTab: 'details',
      depositsCurrentPage: 1,
      depositsPageSize: 10,
      ticketsCurrentPage: 1,
      ticketsPageSize: 10,
      customerDataTimeFilter: 'alltime',
      customerDataCustomStart: '',
      customerDataCustomEnd: '',
    } as CustomersState,
    supplierEditor: newEditorState<PosSupplier>() as CrudEditorState<PosSupplier>,
    categoryEditor: newEditorState<PosCategory>() as CrudEditorState<PosCategory>,
    supplierPaymentEditor: newEditorState<SupplierPayment>() as CrudEditorState<SupplierPayment>,
    smsTemplateEditor: newEditorState<SmsTemplate>() as CrudEditorState<SmsTemplate>,
    isSavingSmsTemplate: false,
    isDeletingSmsTemplate: false,
    submittingBulkSms: false,
    invoiceSettings: newInvoiceSettings(),
  }
}

export type PosPageState = ReturnType<typeof newPosPageState>

/** The local start and end of a YYYY-MM-DD day, as service date-times. */
export function dayBounds(day: string): { start: string; end: string } | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day)
  if (!m) return null
  const start = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]))
  if (formatLocalDate(start) !== day) return null
  const end = new Date(start.getFullYear(), start.getMonth(), start.getDate(), 23, 59, 59, 999)
  return { start: formatDateTime(start), end: formatDateTime(end) }
}
