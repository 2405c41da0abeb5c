// The page state a point-of-sale store keeps for its pages, so that a page
// keeps its filters, cart and unsaved edits while the user moves away and
// back. Each feature's slice and the factory of its initial values live in
// state/; dates start at the local date (a UTC date would be yesterday's
// until 03:00 in Nairobi).
import { todayDate } from '../../foundation/format/index'
import { newEditorState, type CrudEditorState } from '../../foundation/editor/index'
import type { SmsTemplate } from '../../foundation/records/index'
import type { PosCategory, PosSupplier, SupplierPayment } from './records/index'
import { newCashierState } from './state/cashier'
import { newTicketsEditorState } from './state/tickets'
import { newDesktopState, newDrawerState, type DrawerSelection } from './state/drawer'
import { newInventoryState, newReconciliationState, newStocksheetState, newSupplierState } from './state/inventory'
import { newSessionPageState } from './state/sessions'
import { newCustomersState } from './state/customers'
import { newInvoiceSettings } from './state/invoices'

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
    inventory: newInventoryState(),
    stocksheet: newStocksheetState(today),
    reconciliation: newReconciliationState(),
    supplier: newSupplierState(today),
    sessionState: newSessionPageState(today),
    salesNavigation: { selectedDate: '', selectedSessionId: 0, selectedUserId: -1 },
    customDateRange: { startDate: '', endDate: '', timeFilter: 'today' },
    customersState: newCustomersState(),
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
