// The page states of the utility's pages, kept in the store so that a page
// shows the same filters and page when it is opened again.
import { formatDateTime } from '../foundation/format/date'

export interface UtilityDateRange {
  startDate: string
  endDate: string
  timeFilter: string
}

export interface UtilityListState {
  currentPage: number
  itemsPerPage: number
  searchTerm: string
  selectedCustomerId: number | null
  dateRange: UtilityDateRange
}

export interface UtilityActions {
  customerView: 'list' | 'detail'
  customerList: { searchQuery: string; currentPage: number; itemsPerPage: number; filterStatus: string }
  customerDetail: {
    selectedCustomerId: number | null
    activeTab: 'invoices' | 'payments' | 'statement'
    invoicesCurrentPage: number
    invoicesItemsPerPage: number
    paymentsCurrentPage: number
    paymentsItemsPerPage: number
  }
  readings: UtilityListState
  payments: UtilityListState & { selectedMethod: string; paymentsTab: string }
  smsCenter: { recipientFilter: string; currentPage: number; itemsPerPage: number; searchQuery: string; selectedCustomerId: number | null }
  chartDaysToLoad: number
}

export interface UtilityPageState {
  actions: UtilityActions
}

function listState(now: string): UtilityListState {
  return { currentPage: 1, itemsPerPage: 20, searchTerm: '', selectedCustomerId: null, dateRange: { startDate: now, endDate: now, timeFilter: 'today' } }
}

/** The page states as a new store starts them; the date ranges start at `now`. */
export function newUtilityPageState(now: Date): UtilityPageState {
  const at = formatDateTime(now)
  return {
    actions: {
      customerView: 'list',
      customerList: { searchQuery: '', currentPage: 1, itemsPerPage: 20, filterStatus: 'all' },
      customerDetail: {
        selectedCustomerId: null,
        activeTab: 'invoices',
        invoicesCurrentPage: 1,
        invoicesItemsPerPage: 20,
        paymentsCurrentPage: 1,
        paymentsItemsPerPage: 20,
      },
      readings: listState(at),
      payments: { ...listState(at), selectedMethod: 'all', paymentsTab: 'assigned' },
      smsCenter: { recipientFilter: 'all', currentPage: 1, itemsPerPage: 20, searchQuery: '', selectedCustomerId: null },
      chartDaysToLoad: 60,
    },
  }
}
