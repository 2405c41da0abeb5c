// The customers page's state.
import { PosCustomer } from '../records/index'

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

export function newCustomersState(): CustomersState {
  return {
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
  }
}
