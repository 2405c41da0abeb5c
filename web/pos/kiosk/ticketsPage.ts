// What the tickets pages do, on the desktop and on the phone: the day's
// sessions fetched and the newest chosen, the tickets listed, a ticket
// opened into a working copy, its items, payments and details changed, the
// copy saved or dropped, receipts and combined bills printed, and paid goods
// kept for the customer. The page's own notices go through `notice`, each
// with how long it shows.
import { computed, reactive, watch } from 'vue'
import type { PosBusiness } from '../core/posStore'
import { loadSessionsForDay } from '../core/rangeRequests'
import { decodeTicketDetails } from '../core/ticketBuilding'
import type { PosProduct, PosTicket } from '../core/records/index'
import { PaymentMethodCategory, type PaymentProvider } from '../../foundation/records/index'
import {
  UNREADABLE_ITEMS,
  addPayment,
  addProductToCopy,
  addToItem,
  amountDue,
  applyCash,
  drawerEntryOf,
  minusFromItem,
  newTally,
  openWorkingCopy,
  recomputeTotal,
  removeItemAdjustment,
  setItemPrice,
  setItemUnit,
  type CashTally,
} from './ticketEditor'
import { listedTickets, offeredSessions, ticketCounters, staffName, ticketSellers } from './ticketList'
import { KEEP_TITLE, keepLines, keepRefusal, keepRows, keptMessage } from './ticketHolds'

export type NoticeType = 'success' | 'warning' | 'error' | 'info'
export interface Notice {
  title: string
  message: string
  type: NoticeType
  ms: number
}

export type TicketsStore = Pick<
  PosBusiness,
  | 'GLOBAL_REQUEST'
  | 'model'
  | 'paybillProviders'
  | 'ticketsEditor'
  | 'tickets'
  | 'sessions'
  | 'products'
  | 'customers'
  | 'customerHolds'
  | 'API_UPDATE_TICKET'
  | 'API_REPRINT_TICKET'
  | 'API_REPRINT_COMBINED_TICKETS'
  | 'HOLDS_SEND_DATA_REQUEST'
  | 'HOLDS_CREATE'
>

export interface TicketsPageEnv {
  /** The signed-in staff user. */
  user(): { id: number; isAdmin: boolean; name?: string }
  /** Staff by id (the system business's user list). */
  users(): ReadonlyMap<number, { username: string }>
  /** The payment methods of the payments business. */
  providers(): ReadonlyMap<number, PaymentProvider>
  notice(n: Notice): void
  setTimeout(fn: () => void, ms: number): unknown
  /** The phone layout: no first ticket opened by itself, back to the list after a save. */
  phone: boolean
}

export const QUANTITY_MS = 2600
export const FIRST_OPEN_MS = 50

export function createTicketsPage(store: TicketsStore, env: TicketsPageEnv) {
  const ed = store.ticketsEditor
  const state = reactive({
    userFilter: 0,
    showTender: false,
    showPicker: false,
    showKeep: false,
    tally: newTally() as CashTally,
    sessionsLoading: false,
    /** The open ticket's details could not be read: nothing may be saved over them. */
    unreadable: false,
    view: 'list' as 'list' | 'edit',
    tab: 'items' as 'items' | 'info' | 'payment',
    keeping: false,
  })

  const notice = (type: NoticeType, title: string, message: string, ms: number) => env.notice({ type, title, message, ms })

  const offered = computed(() => offeredSessions(store.sessions.values(), store.tickets.values(), ed.selectedDate))
  const listed = computed(() => {
    const u = env.user()
    return listedTickets(store.tickets.values(), store.customers, {
      day: ed.selectedDate,
      sessionId: ed.selectedSessionId,
      status: ed.statusFilter,
      search: ed.searchQuery,
      uid: u.id,
      isAdmin: u.isAdmin,
      userFilter: state.userFilter,
    })
  })
  const counters = computed(() => ticketCounters(listed.value))
  const sellers = computed(() => ticketSellers(store.tickets.values(), env.users()))
  const copy = computed(() => ed.editingTicket)
  const due = computed(() => (ed.editingTicket ? amountDue(ed.editingTicket) : 0))

  /** The methods offered: those of the business's list, and cash (id 1). */
  const methods = computed(() =>
    [...env.providers().values()].filter((p) => p.id === 1 || store.paybillProviders.includes(p.id)).sort((a, b) => a.id - b.id),
  )
  const cashMethod = computed(
    () => methods.value.find((p) => p.category === PaymentMethodCategory.METHOD_CASH) ?? methods.value.find((p) => p.id === 1),
  )

  function loadDay(): void {
    state.sessionsLoading = true
    loadSessionsForDay(
      store,
      ed.selectedDate,
      offered.value.map((s) => s.id),
      () => (state.sessionsLoading = false),
      (text) => {
        state.sessionsLoading = false
        notice('error', 'Load Sessions', text, 3000)
      },
    )
  }

  function clearTender(): void {
    state.showTender = false
    state.tally = newTally()
  }

  function open(ticket: PosTicket): void {
    ed.selectedTicketId = ticket.id
    ed.activeTab = 'items'
    state.tab = 'items'
    clearTender()
    ed.paymentAmount = 0
    const { copy: fresh, unreadable } = openWorkingCopy(ticket)
    ed.editingTicket = fresh
    state.unreadable = unreadable
    if (unreadable) notice('error', 'Ticket', UNREADABLE_ITEMS, 3000)
    if (env.phone) state.view = 'edit'
  }

  /** Opens the selected ticket again from the synced collection, dropping unsaved changes. */
  function reopen(): void {
    const t = ed.selectedTicketId === null ? undefined : store.tickets.get(ed.selectedTicketId)
    if (t) open(t)
    else {
      ed.editingTicket = null
      clearTender()
    }
  }

  function selectSession(id: number): void {
    ed.selectedSessionId = id
  }

  function setDate(day: string): void {
    if (!day || day === ed.selectedDate) return
    ed.selectedDate = day
    ed.selectedSessionId = 0
    loadDay()
  }

  const product = (id: number): PosProduct | undefined => store.products.get(id)
  const refuse = (text: string | null) => {
    if (text) notice('error', 'Quantity', text, QUANTITY_MS)
  }

  const stopWatches: (() => void)[] = []

  return {
    /** Who made a change in a ticket's history, by name. */
    staffName: (id: number): string => staffName(id, env.users(), env.user()),
    state,
    offered,
    listed,
    counters,
    sellers,
    copy,
    due,
    methods,
    cashMethod,

    mount(): void {
      // A working copy kept from an earlier visit: whether its ticket can be saved over is known again.
      const held = ed.selectedTicketId === null ? undefined : store.tickets.get(ed.selectedTicketId)
      state.unreadable = ed.editingTicket !== null && held !== undefined && decodeTicketDetails(held).failed
      loadDay()
      store.HOLDS_SEND_DATA_REQUEST(false)
      // A new day's list with nothing chosen: the newest session.
      stopWatches.push(
        watch(
          () => offered.value.map((s) => s.id).join(','),
          () => {
            if (ed.selectedSessionId === 0 && offered.value.length > 0) ed.selectedSessionId = offered.value[0].id
          },
          { immediate: true },
        ),
      )
      if (!env.phone) {
        stopWatches.push(
          watch(
            () => ed.selectedSessionId,
            (id) => {
              if (!(id > 0)) return
              // A ticket of another session is no longer listed: it is let go.
              const held = ed.selectedTicketId === null ? undefined : store.tickets.get(ed.selectedTicketId)
              if (held && held.session !== id) {
                ed.selectedTicketId = null
                ed.editingTicket = null
              }
              env.setTimeout(() => {
                const first = listed.value[0]
                if (ed.selectedTicketId === null && first) open(first)
              }, FIRST_OPEN_MS)
            },
            { immediate: true },
          ),
        )
      }
    },

    unmount(): void {
      for (const stop of stopWatches.splice(0)) stop()
    },

    /** A payment's method by name, "Method " + id when the payments business has none of that id. */
    methodName: (id: number): string => env.providers().get(id)?.name ?? `Method ${id}`,
    loadDay,
    setDate,
    selectSession,
    open,
    reset: reopen,
    back(): void {
      state.view = 'list'
    },

    add(productId: number, typed: unknown): boolean {
      if (!ed.editingTicket) return false
      const refusal = addToItem(ed.editingTicket, productId, typed, product(productId), env.user().id)
      refuse(refusal)
      return refusal === null
    },
    minus(productId: number, typed: unknown): boolean {
      if (!ed.editingTicket) return false
      const refusal = minusFromItem(ed.editingTicket, productId, typed, product(productId), env.user().id)
      refuse(refusal)
      return refusal === null
    },
    removeAdjustment(productId: number, index: number): void {
      if (ed.editingTicket) removeItemAdjustment(ed.editingTicket, productId, index, product(productId))
    },
    setPrice(productId: number, typed: unknown): void {
      if (ed.editingTicket) setItemPrice(ed.editingTicket, productId, typed)
    },
    setUnit(productId: number, unit: string): void {
      if (ed.editingTicket) setItemUnit(ed.editingTicket, productId, unit, product(productId))
    },
    setDiscount(typed: unknown): void {
      if (!ed.editingTicket) return
      const n = Number(typed)
      ed.editingTicket.discount = Number.isFinite(n) && n > 0 ? n : 0
      recomputeTotal(ed.editingTicket)
    },
    setTax(typed: unknown): void {
      if (!ed.editingTicket) return
      const n = Number(typed)
      ed.editingTicket.tax = Number.isFinite(n) && n > 0 ? n : 0
      recomputeTotal(ed.editingTicket)
    },

    /** Adds a product from the picker; returns whether it was added. */
    pick(p: PosProduct, typed: unknown): boolean {
      if (!ed.editingTicket || !addProductToCopy(ed.editingTicket, p, typed, env.user().id)) return false
      state.showPicker = false
      notice('success', 'Item added', `${p.name} added to the ticket`, 1800)
      return true
    },

    /** A method button: cash opens the tender panel, another takes the typed amount. */
    takePayment(method: PaymentProvider): void {
      const c = ed.editingTicket
      if (!c) return
      if (method.id === cashMethod.value?.id) {
        if (due.value > 0) state.showTender = true
        return
      }
      if (!addPayment(c, method.id, ed.paymentAmount)) return
      state.showTender = false
      ed.paymentAmount = 0
    },
    applyCash(tender: { received: number; applied: number; change: number }): void {
      const c = ed.editingTicket
      const cash = cashMethod.value
      if (!c || !cash) return
      applyCash(c, cash.id, state.tally, tender)
      state.showTender = false
      ed.paymentAmount = 0
    },
    removePayment(methodId: number): void {
      const c = ed.editingTicket
      if (!c) return
      c.payments.delete(methodId)
      if (methodId === cashMethod.value?.id) clearTender()
    },
    /** Every payment entry back to 0 (the entries stay), and the tender cleared. */
    resetPayments(): void {
      const c = ed.editingTicket
      if (!c) return
      for (const id of [...c.payments.keys()]) c.payments.set(id, 0)
      ed.paymentAmount = 0
      clearTender()
    },
    /** The amount owed into the amount field ("Full"). */
    fillDue(): void {
      ed.paymentAmount = due.value
    },

    save(): number {
      const c = ed.editingTicket
      if (!c || ed.selectedTicketId === null) return 0
      if (state.unreadable) {
        notice('error', 'Ticket', UNREADABLE_ITEMS, 3000)
        return 0
      }
      return store.API_UPDATE_TICKET(ed.selectedTicketId, c, drawerEntryOf(state.tally), () => {
        clearTender()
        if (env.phone) {
          state.view = 'list'
          ed.editingTicket = null
          ed.selectedTicketId = null
        } else {
          reopen()
        }
      })
    },

    print(): void {
      const c = ed.editingTicket
      if (!c) return
      notice('info', 'Print', `Printing Ticket #${c.id}`, env.phone ? 500 : 1000)
      store.API_REPRINT_TICKET(c.id)
    },

    toggleTick(id: number): void {
      const i = ed.selectedTickets.indexOf(id)
      if (i >= 0) ed.selectedTickets.splice(i, 1)
      else ed.selectedTickets.push(id)
    },
    printCombined(): void {
      const ids = [...ed.selectedTickets]
      notice('info', 'Print', `Printing ${ids.length} combined tickets`, 1000)
      store.API_REPRINT_COMBINED_TICKETS(ids)
      ed.selectedTickets.splice(0)
      ed.showCombineModal = false
    },

    /** "Keep": refused without a registered customer; otherwise the holds are refreshed, then the dialog opens. */
    keep(): void {
      const refusal = keepRefusal(ed.editingTicket)
      if (refusal) {
        notice('warning', KEEP_TITLE, refusal, 3200)
        return
      }
      const show = () => (state.showKeep = true)
      store.HOLDS_SEND_DATA_REQUEST(false, show, show)
    },
    keepRows: () => (ed.editingTicket ? keepRows(ed.editingTicket, store.customerHolds.values()) : []),
    submitKeep(typed: ReadonlyMap<number, unknown>, note: string): void {
      const c = ed.editingTicket
      if (!c) return
      const checked = keepLines(keepRows(c, store.customerHolds.values()), typed)
      if ('refusal' in checked) {
        notice('warning', KEEP_TITLE, checked.refusal, 3200)
        return
      }
      state.keeping = true
      store.HOLDS_CREATE(
        c.id,
        c.cid,
        checked.lines,
        note,
        () => {
          state.keeping = false
          state.showKeep = false
          notice('success', 'Kept for customer', keptMessage(checked.lines.length), 3200)
        },
        (text) => {
          state.keeping = false
          notice('error', KEEP_TITLE, text, 3200)
        },
      )
    },
  }
}

export type TicketsPage = ReturnType<typeof createTicketsPage>
