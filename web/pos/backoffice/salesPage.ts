// What the sales page does: the day, session, cashier and status chosen, the
// tab, the day's sessions fetched, a session handed over from the sessions
// page, the older records the deposit cover needs fetched, and the daily SMS
// report's selection and send. Managers see every cashier; anyone else is
// held to their own tickets. What the page shows is worked out in
// salesModel.ts, salesStatistics.ts and salesSmsReport.ts over tickets
// decoded once per details object for as long as the page lives.
import { computed, effectScope, reactive, ref, watch } from 'vue'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import { formatDateTime } from '../../foundation/format/index'
import { isAdminUser } from '../../foundation/shell/permissions'
import type { PosBusiness } from '../core/posStore'
import { todayDate } from '../../foundation/format/index'
import { loadSessionsForDay } from '../core/rangeRequests'
import { createTicketDecodeCache } from './ticketDecodeCache'
import {
  chooseSession,
  combinedMethods,
  daySessions,
  salesFigures,
  sessionDeposits,
  sessionEnd,
  methodLabel,
  ticketSets,
  type MethodKey,
  type SaleDetails,
  type SaleTicket,
  type StatusFilter,
} from './salesModel'
import { cashierPerformance, deliveriesSummary, productsSold, quickStats, stocksheetAnalysis } from './salesStatistics'
import { creditRowIds, dailyReportMessage, debtRowIds, smsCounters, smsRows } from './salesSmsReport'
import { sendDailyReports } from './salesSms'
import { sessionCashiers, userName } from './sessionsView'
import { parseLocalDateTime } from '../../foundation/format/date'
import type { OutcomeNotifier } from '../../foundation/business/requestOutcome'

export type SalesTab = 'tickets' | 'summary' | 'statistics' | 'smsReports'

export const LOAD_SESSIONS_TITLE = 'Load Sessions'
/** Where a customer's history request starts; it runs to the end of today. */
export const HISTORY_START = '2020-01-01 00:00:00'

/**
 * The end of the local day of `now`: a fixed end would stop the history
 * coming once that day had passed, and the end of the day rather than the
 * moment keeps a record the service stamped a little ahead of this clock.
 */
function historyEnd(now: Date): string {
  return formatDateTime(new Date(now.getFullYear(), now.getMonth(), now.getDate(), 23, 59, 59))
}

export type SalesStore = Pick<
  PosBusiness,
  | 'GLOBAL_REQUEST'
  | 'model'
  | 'sessions'
  | 'tickets'
  | 'customers'
  | 'customerDeposits'
  | 'products'
  | 'stocksheets'
  | 'deliveries'
  | 'suppliers'
  | 'salesNavigation'
  | 'submittingBulkSms'
  | 'DECODE_TICKET_DETAILS'
  | 'DECODE_DELIVERY_DETAILS'
>

export interface SalesPageEnv {
  now(): Date
  notifier(): OutcomeNotifier
  /** The signed-in staff user. */
  user(): { id: number; level: number }
  /** Staff names by user id. */
  users(): ReadonlyMap<number, string>
  /** The payment methods of the business, by provider id. */
  providers(): ReadonlyMap<number, { name?: string }>
  setInterval(fn: () => void, ms: number): unknown
  clearInterval(handle: unknown): void
}

const DAY = /^\d{4}-\d{2}-\d{2}$/
/** How often the session's running time is brought up to date. */
export const CLOCK_MS = 1000

export function createSalesPage(store: SalesStore, env: SalesPageEnv) {
  const state = reactive({
    day: todayDate(env.now()),
    session: 0,
    /** The manager's choice; 0 = all cashiers. */
    cashier: 0,
    status: 'all' as StatusFilter,
    tab: 'tickets' as SalesTab,
    loading: false,
    /** Customer ids chosen on the SMS tab. */
    smsSelection: [] as number[],
  })
  const now = ref(env.now())
  // One cache per page: the tickets of the store are decoded again only when
  // sync hands a ticket new details.
  const decode = createTicketDecodeCache((t: SaleTicket): SaleDetails => store.DECODE_TICKET_DETAILS(t))
  let loadSeq = 0
  /** The session whose deposits were asked for since the current load began. */
  let depositsAsked: number | null = null
  let timer: unknown = null
  let scope: ReturnType<typeof effectScope> | null = null

  const isManager = computed(() => isAdminUser(env.user().level))
  /** 0 = all cashiers; anyone but a manager sees only their own tickets. */
  const cashierFilter = computed(() => (isManager.value ? state.cashier : env.user().id))
  const allCashiers = computed(() => cashierFilter.value === 0)

  const daySessionList = computed(() => daySessions(store.sessions.values(), store.tickets.values(), state.day))
  const daySessionIds = computed(() => daySessionList.value.map((s) => s.id))
  const session = computed(() => (state.session !== 0 ? (store.sessions.get(state.session) ?? null) : null))

  const sets = computed(() =>
    ticketSets({
      tickets: store.tickets.values(),
      customers: store.customers,
      deposits: store.customerDeposits.values(),
      session: state.session,
      day: state.day,
      cashier: cashierFilter.value,
      status: state.status,
      decode,
    }),
  )
  const figures = computed(() => salesFigures(sets.value.L, sets.value.allocation, decode))
  // Only a live session's window moves with the clock; a closed one's figures stay put between ticks.
  const deposits = computed(() => {
    const s = session.value
    return sessionDeposits(store.customerDeposits.values(), s, s && s.status === 0 ? now.value : env.now())
  })
  const combined = computed(() => combinedMethods(figures.value.methods, deposits.value.methods))

  /** The chosen session's cashiers for the cashier select, by name. */
  const cashierOptions = computed(() => sessionCashiers(session.value).map((id) => ({ id, name: userName(env.users(), id) })))

  const quick = computed(() => (session.value ? quickStats(sets.value.S, session.value, now.value, decode) : null))
  const products = computed(() => productsSold(sets.value.S, store.products, decode))
  const deliveries = computed(() => deliveriesSummary(store.deliveries.values(), state.session, store.suppliers, (d) => store.DECODE_DELIVERY_DETAILS(d)))
  const cashierRows = computed(() => cashierPerformance(sets.value.S, sets.value.allocation, decode))
  const stocksheet = computed(() => stocksheetAnalysis(store.stocksheets.values(), state.session, store.products))

  const rows = computed(() => smsRows({ tickets: sets.value.L, customers: store.customers, allocation: sets.value.allocation, decode, products: store.products }))
  const counters = computed(() => smsCounters(rows.value))
  const selectedRows = computed(() => {
    const chosen = new Set(state.smsSelection)
    return rows.value.filter((r) => chosen.has(r.customerId))
  })
  const allSelected = computed(() => rows.value.length > 0 && selectedRows.value.length === rows.value.length)

  // ------------------------------------------------------------ requests ---

  /** The deposits taken during the chosen session, leaving out those held. */
  function requestSessionDeposits(): void {
    const s = session.value
    if (!s) return
    const started = parseLocalDateTime(s.started)
    if (Number.isNaN(started)) return
    depositsAsked = s.id
    const request = new DataRequest()
    request.keys = ['customerDeposits']
    request.filters = [0]
    request.existingKeys = [...store.customerDeposits.keys()]
    request.startDate = formatDateTime(new Date(started))
    request.endDate = formatDateTime(sessionEnd(s, env.now()))
    sendStoreDataRequest(store, request)
  }

  /** Every ticket and deposit of the customers the list leaves owing, so that older ones count towards the cover. */
  function requestCustomerHistory(): void {
    const pending = sets.value.pending
    if (pending.length === 0) return
    const ids = new Set(pending)
    const end = historyEnd(env.now())
    const send = (key: 'tickets' | 'customerDeposits', held: number[]) => {
      const request = new DataRequest()
      request.keys = [key]
      request.filters = [...pending]
      request.existingKeys = held
      request.startDate = HISTORY_START
      request.endDate = end
      sendStoreDataRequest(store, request)
    }
    send('tickets', [...store.tickets.values()].filter((t) => ids.has(t.cid)).map((t) => t.id))
    send('customerDeposits', [...store.customerDeposits.values()].filter((d) => ids.has(d.cid)).map((d) => d.id))
  }

  /** Chooses a session; a change to one fetches its deposits. Returns whether it changed. */
  function setSession(id: number): boolean {
    if (id === state.session) return false
    state.session = id
    if (id !== 0) requestSessionDeposits()
    return true
  }

  /** Keeps the choice among the day's sessions; returns whether it changed. */
  function applyChoice(): boolean {
    return setSession(chooseSession(state.session, daySessionIds.value))
  }

  function load(): void {
    const seq = ++loadSeq
    depositsAsked = null
    state.loading = true
    loadSessionsForDay(
      store,
      state.day,
      daySessionIds.value,
      () => {
        // A later day's load has taken over.
        if (seq !== loadSeq) return
        state.loading = false
        applyChoice()
        requestCustomerHistory()
        // The session may have been chosen, and its deposits asked for, as the day's sessions arrived.
        if (depositsAsked !== state.session) requestSessionDeposits()
      },
      (error) => {
        if (seq !== loadSeq) return
        state.loading = false
        env.notifier().postNotificationError(LOAD_SESSIONS_TITLE, error)
        applyChoice()
      },
    )
  }

  /** Takes what the sessions page handed over, leaving the hand-over empty. */
  function takeHandOver(): void {
    const nav = store.salesNavigation
    if (nav.selectedDate !== '') {
      const day = nav.selectedDate.slice(0, 10)
      if (DAY.test(day)) state.day = day
      nav.selectedDate = ''
    }
    if (nav.selectedSessionId > 0) {
      state.session = nav.selectedSessionId
      nav.selectedSessionId = 0
    }
    if (nav.selectedUserId !== -1) {
      if (isManager.value) state.cashier = nav.selectedUserId
      nav.selectedUserId = -1
    }
  }

  // ----------------------------------------------------------- selection ---

  const setSelection = (ids: readonly number[]) => void (state.smsSelection = [...new Set(ids)])

  return {
    state,
    now,
    decode,
    isManager,
    cashierFilter,
    allCashiers,
    daySessions: daySessionList,
    session,
    sets,
    figures,
    deposits,
    combined,
    cashierOptions,
    quick,
    products,
    deliveries,
    cashierRows,
    stocksheet,
    rows,
    counters,
    selectedRows,
    allSelected,
    providers: env.providers,
    userName: (uid: number): string => userName(env.users(), uid),
    /** A payment method's name: cash, the deposit share, or the provider's. */
    methodName: (key: MethodKey): string => methodLabel(key, env.providers()),

    mount(): void {
      takeHandOver()
      scope = effectScope()
      scope.run(() => {
        // Pushes may add or drop sessions of the day at any time.
        watch(daySessionIds, () => applyChoice())
      })
      load()
      timer = env.setInterval(() => (now.value = env.now()), CLOCK_MS)
    },

    unmount(): void {
      scope?.stop()
      scope = null
      if (timer !== null) env.clearInterval(timer)
      timer = null
      loadSeq++
    },

    /** Another day from the date input: no session until the day's are known. */
    setDay(day: string): void {
      const d = day.slice(0, 10)
      if (!DAY.test(d) || d === state.day) return
      state.session = 0
      state.day = d
      load()
    },

    /** The user picked a session. */
    selectSession(id: number): void {
      setSession(id)
      requestCustomerHistory()
    },

    setCashier(id: number): void {
      if (isManager.value) state.cashier = id
    },

    reload: load,

    isSelected: (id: number): boolean => state.smsSelection.includes(id),
    toggle(id: number, on: boolean): void {
      setSelection(on ? [...state.smsSelection, id] : state.smsSelection.filter((x) => x !== id))
    },
    /** The header check box: all rows, or none when all are chosen. */
    toggleAll(): void {
      setSelection(allSelected.value ? [] : rows.value.map((r) => r.customerId))
    },
    selectAll: () => setSelection(rows.value.map((r) => r.customerId)),
    selectDebt: () => setSelection(debtRowIds(rows.value)),
    selectCredit: () => setSelection(creditRowIds(rows.value)),
    clearSelection: () => setSelection([]),

    /** Texts each chosen customer their report for the day; false when nothing was sent. */
    sendReports(): boolean {
      const reports = selectedRows.value.map((r) => ({ customer: r.customerId, message: dailyReportMessage(r, store.model.name, state.day) }))
      return sendDailyReports(store, env.notifier, reports)
    },
  }
}

export type SalesPage = ReturnType<typeof createSalesPage>
