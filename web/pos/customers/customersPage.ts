// What the customers page does in its list and create views: the filters
// (any change goes back to page 1), the page of customers shown, the header
// figures, and a new customer sent from the create form. The store's
// `customersState` keeps the search, paging, view and forms across visits.
import { computed, reactive } from 'vue'
import type { PosBusiness } from '../core/posStore'
import type { PosCustomer } from '../core/records/index'
import { activeFilterCount, balanceCounts, customerFigures, filterCustomers, pageOf, type CustomerBalanceFilter } from './customersList'

export type CustomersStore = Pick<PosBusiness, 'customers' | 'customersState' | 'API_CREATE_USER'>

export const VIEW_LIST = 0
export const VIEW_CREATE = 1

/** Name and phone are needed; the e-mail may stay empty. */
export const canCreateCustomer = (f: Pick<PosCustomer, 'name' | 'phone'>): boolean => f.name.trim() !== '' && f.phone.trim() !== ''

export function createCustomersPage(store: CustomersStore) {
  const cs = store.customersState
  const local = reactive({ balance: 'all' as CustomerBalanceFilter, createdFrom: '', createdTo: '', filtersOpen: false })
  const all = computed(() => [...store.customers.values()])
  const filter = computed(() => ({ search: cs.searchQuery, balance: local.balance, createdFrom: local.createdFrom, createdTo: local.createdTo }))
  const listed = computed(() => filterCustomers(all.value, filter.value))
  const paged = computed(() => pageOf(listed.value, cs.currentPage, cs.pageSize))

  const toFirstPage = <T>(apply: (v: T) => void) => (v: T) => {
    apply(v)
    cs.currentPage = 1
  }

  return {
    local,
    listed,
    paged,
    figures: computed(() => customerFigures(all.value)),
    counts: computed(() => balanceCounts(all.value)),
    activeFilters: computed(() => activeFilterCount(filter.value)),
    canCreate: computed(() => !cs.saving && canCreateCustomer(cs.createForm)),
    setSearch: toFirstPage((v: string) => (cs.searchQuery = v)),
    setBalance: toFirstPage((v: CustomerBalanceFilter) => (local.balance = v)),
    setCreatedFrom: toFirstPage((v: string) => (local.createdFrom = v)),
    setCreatedTo: toFirstPage((v: string) => (local.createdTo = v)),
    setPageSize: toFirstPage((v: number) => (cs.pageSize = v)),
    clearFilters(): void {
      Object.assign(local, { balance: 'all', createdFrom: '', createdTo: '' })
      cs.currentPage = 1
    },
    goToPage(p: number): void {
      cs.currentPage = Math.min(Math.max(1, p), paged.value.pages)
    },
    openCreate(): void {
      cs.viewMode = VIEW_CREATE
    },
    /** Back to the list; the form keeps what was typed for the next visit. */
    cancelCreate(): void {
      cs.viewMode = VIEW_LIST
    },
    /** Sends the create form; the store blanks it after a success and the page stays on the form. */
    create(): number {
      if (!canCreateCustomer(cs.createForm) || cs.saving) return 0
      return store.API_CREATE_USER()
    },
  }
}
