// What the customers page does with one customer (view 2) and one of their
// tickets (view 3): the tabs and the period, each with its fetch; the
// details form and its save; deposits added, deleted and restored; a ticket
// opened and printed as an invoice. The details form reloads only when the
// customer's own record changes, so a sale to someone else never wipes an
// edit in progress.
import { computed, reactive, watch } from 'vue'
import { sendStoreDataRequest } from '../../foundation/business/dataRequest'
import type { CrudNotifier } from '../../foundation/editor/index'
import type { PosBusiness } from '../core/posStore'
import { PosCustomer, type PosTicket } from '../core/records/index'
import { pageOf } from './customersList'
import {
  customerCards,
  customerDataRequest,
  customerDeposits,
  customerTickets,
  periodBounds,
  recordKey,
  shownTickets,
  type CustomerTicketRow,
  type TicketStatusFilter,
} from './customerView'
import { createDepositRequests, type DepositForm } from './depositRequests'
import { ticketBalance, ticketInvoice, ticketLines, type TicketLine } from './ticketInvoice'
import { VIEW_LIST } from './customersPage'
import { fromCents, sumCents } from '../../foundation/format/money'

export const VIEW_CUSTOMER = 2
export const VIEW_TICKET = 3

export type CustomerStore = Pick<
  PosBusiness,
  'customers' | 'tickets' | 'customerDeposits' | 'products' | 'customersState' | 'API_UPDATE_USER' | 'GLOBAL_REQUEST' | 'DECODE_TICKET_DETAILS' | 'PRINT_INVOICE'
>

export interface CustomerPageEnv {
  notifier(): CrudNotifier
  now(): Date
  /** The payments business's providers, by id. */
  providers(): ReadonlyMap<number, { name: string }>
}

export type CustomerTab = 'details' | 'deposits' | 'tickets'

/** A copy of a customer for the form, so typing never changes the held record. */
const copyOf = (c: PosCustomer): PosCustomer => Object.assign(new PosCustomer(), c)

export function createCustomerPage(store: CustomerStore, env: CustomerPageEnv) {
  const cs = store.customersState
  const firstMethod = (): number => [...env.providers().keys()][0] ?? 0
  const local = reactive({
    depositFormOpen: false,
    depositForm: { amount: 0, method: firstMethod(), notes: '' } as DepositForm,
    addingDeposit: false,
    ticketFilter: 'all' as TicketStatusFilter,
    ticket: null as CustomerTicketRow | null,
    /** Moves the period's "today" on when the period is chosen again. */
    now: env.now(),
  })
  const deposits = createDepositRequests(store, env.notifier)

  const selectedId = computed(() => cs.selectedUser?.id ?? 0)
  const held = computed(() => (selectedId.value ? store.customers.get(selectedId.value) : undefined))
  const customer = computed(() => held.value ?? cs.selectedUser ?? new PosCustomer())
  const bounds = computed(() => periodBounds(cs, local.now))

  const allTickets = computed(() => (selectedId.value ? customerTickets(customer.value, store.tickets.values(), store.customerDeposits.values(), store.DECODE_TICKET_DETAILS) : []))
  const periodTickets = computed(() => shownTickets(allTickets.value, 'all', bounds.value))
  const tickets = computed(() => shownTickets(allTickets.value, local.ticketFilter, bounds.value))
  const depositList = computed(() => customerDeposits(selectedId.value, store.customerDeposits.values(), bounds.value))
  const cards = computed(() => customerCards(customer.value, periodTickets.value.map((r) => r.ticket), depositList.value))

  function fetch(key: 'tickets' | 'customerDeposits'): void {
    const cid = selectedId.value
    if (!cid) return
    // Silent: what arrives shows; a failure leaves what is held.
    sendStoreDataRequest(store, customerDataRequest(key, cid, (key === 'tickets' ? store.tickets : store.customerDeposits).values(), bounds.value))
  }

  function resetDepositForm(): void {
    Object.assign(local.depositForm, { amount: 0, method: firstMethod(), notes: '' })
  }

  function setPeriod(filter: string): void {
    cs.customerDataTimeFilter = filter
    local.now = env.now()
    cs.depositsCurrentPage = 1
    cs.ticketsCurrentPage = 1
    fetch('tickets')
    fetch('customerDeposits')
  }

  // Only the selected customer's own record reloads the form.
  watch(
    () => [selectedId.value, recordKey(held.value)] as const,
    ([id, now], [idBefore, before]) => {
      // Opening another customer loads the form itself.
      if (id !== idBefore || now === before || !held.value) return
      cs.selectedUser = held.value
      cs.editForm = copyOf(held.value)
    },
  )

  return {
    local,
    customer,
    cards,
    tickets,
    periodTickets,
    depositList,
    depositsPage: computed(() => pageOf(depositList.value, cs.depositsCurrentPage, cs.depositsPageSize)),
    ticketsPage: computed(() => pageOf(tickets.value, cs.ticketsCurrentPage, cs.ticketsPageSize)),
    depositsTotal: computed(() => fromCents(sumCents(depositList.value.filter((d) => !d.deleted).map((d) => d.amount)))),
    ticketsTotal: computed(() => fromCents(sumCents(tickets.value.map((r) => r.ticket.total)))),

    open(c: PosCustomer): void {
      cs.selectedUser = c
      cs.editForm = copyOf(c)
      cs.editing = false
      cs.activeTab = 'details'
      cs.customerDataTimeFilter = 'alltime'
      cs.depositsCurrentPage = 1
      cs.ticketsCurrentPage = 1
      local.depositFormOpen = false
      local.ticket = null
      cs.viewMode = VIEW_CUSTOMER
      fetch('tickets')
      fetch('customerDeposits')
    },

    back(): void {
      cs.editing = false
      cs.viewMode = VIEW_LIST
    },

    setTab(tab: CustomerTab): void {
      cs.activeTab = tab
      if (tab === 'deposits') fetch('customerDeposits')
      else if (tab === 'tickets') fetch('tickets')
    },

    setPeriod,

    setCustomDate(which: 'start' | 'end', date: string): void {
      if (which === 'start') cs.customerDataCustomStart = date
      else cs.customerDataCustomEnd = date
      if (cs.customerDataTimeFilter === 'custom') setPeriod('custom')
    },

    setTicketFilter(filter: TicketStatusFilter): void {
      local.ticketFilter = filter
      cs.ticketsCurrentPage = 1
    },

    edit(): void {
      cs.editing = true
    },

    /** Drops the edits: the form shows the customer as held. */
    cancelEdit(): void {
      cs.editForm = copyOf(customer.value)
      cs.editing = false
    },

    /** Sends the form; editing ends only once the service took it, so a failed save can be sent again. */
    save(): number {
      if (cs.saving || !cs.editing) return 0
      return store.API_UPDATE_USER((ok) => {
        if (ok) cs.editing = false
      })
    },

    openDepositForm(): void {
      resetDepositForm()
      local.depositFormOpen = true
    },

    closeDepositForm(): void {
      local.depositFormOpen = false
      resetDepositForm()
    },

    addDeposit(): number {
      if (local.addingDeposit) return 0
      local.addingDeposit = true
      const id = deposits.addDeposit(selectedId.value, { ...local.depositForm }, (ok) => {
        local.addingDeposit = false
        if (!ok) return
        local.depositFormOpen = false
        resetDepositForm()
      })
      if (id === 0) local.addingDeposit = false
      return id
    },

    deleteDeposit: (id: number) => deposits.deleteDeposit(id),
    restoreDeposit: (id: number) => deposits.restoreDeposit(id),

    openTicket(t: PosTicket): void {
      const row = allTickets.value.find((r) => r.ticket.id === t.id)
      if (!row || row.failed) {
        env.notifier().postNotificationError('Ticket Error', 'Failed to decode ticket details')
        return
      }
      local.ticket = row
      cs.viewMode = VIEW_TICKET
    },

    closeTicket(): void {
      local.ticket = null
      cs.viewMode = VIEW_CUSTOMER
    },

    /** The ticket shown, its lines and balance, kept up to date with the records. */
    ticketShown: computed(() => {
      const id = local.ticket?.ticket.id
      const row = id === undefined ? undefined : (allTickets.value.find((r) => r.ticket.id === id) ?? local.ticket!)
      if (!row) return null
      const lines: TicketLine[] = ticketLines(store.DECODE_TICKET_DETAILS(row.ticket).items.values(), store.products)
      return { row, lines, balance: ticketBalance(row.ticket.total, row.payments) }
    }),

    printInvoice(): void {
      const row = local.ticket
      if (!row) return
      const held = allTickets.value.find((r) => r.ticket.id === row.ticket.id) ?? row
      try {
        const lines = ticketLines(store.DECODE_TICKET_DETAILS(held.ticket).items.values(), store.products)
        store.PRINT_INVOICE(ticketInvoice(held.ticket, lines, store.customers.get(held.ticket.cid) ?? customer.value))
      } catch (e) {
        env.notifier().postNotificationError('Invoice Error', e instanceof Error ? e.message : String(e))
        return
      }
      env.notifier().postNotificationSuccess('Invoice Queued', 'Invoice is being generated.')
    },

    /**
     * The page entered again: the customer is read again from the
     * collection, or the list shows when they are gone; a ticket view has
     * lost its ticket and shows the list.
     */
    enter(): void {
      if (cs.viewMode === VIEW_TICKET && !local.ticket) {
        cs.viewMode = VIEW_LIST
        return
      }
      if (cs.viewMode !== VIEW_CUSTOMER) return
      const again = selectedId.value ? store.customers.get(selectedId.value) : undefined
      if (!again) {
        cs.selectedUser = null
        cs.viewMode = VIEW_LIST
        return
      }
      cs.selectedUser = again
      if (!cs.editing) cs.editForm = copyOf(again)
      fetch('tickets')
      fetch('customerDeposits')
    },
  }
}

export type CustomerPage = ReturnType<typeof createCustomerPage>
