// The deliveries page's behaviour shared by the desktop and the phone
// layout: the day kept within the active session's, the day's sessions
// fetched and a lone one chosen, the tabs, the supplier choice, and the
// editor's rows and figures.
import { computed, onMounted, onUnmounted, ref, watch } from 'vue'
import { useTlrState } from '../../foundation/state/tlrState'
import type { PosBusiness } from '../core/posStore'
import { clampedDay, deliveriesOfSession, loneSession, LONE_SESSION_DELAY_MS, sessionsOfDay, suppliersMatching, supplierName } from './deliveryPage'
import type { DeliveryMode } from './deliveryPrint'
import type { OutcomeNotifier } from '../../foundation/business/requestOutcome'

/** What the page needs besides its store: the toasts and the timers (tests pass fakes). */
export interface DeliveryPageEnv {
  notifier(): Pick<OutcomeNotifier, 'postNotificationError'>
  setTimeout(fn: () => void, ms: number): ReturnType<typeof setTimeout>
  clearTimeout(id: ReturnType<typeof setTimeout> | undefined): void
}

const browserEnv = (): DeliveryPageEnv => ({
  notifier: () => useTlrState().comm,
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (id) => globalThis.clearTimeout(id),
})

export function useDeliveryPage(pos: PosBusiness, env: DeliveryPageEnv = browserEnv()) {
  const comm = { postNotificationError: (title: string, text: string) => env.notifier().postNotificationError(title, text) }
  const s = pos.supplier
  const tab = ref<'deliveries' | 'new'>('deliveries')
  const supplierSearch = ref('')
  let timer: ReturnType<typeof setTimeout> | undefined

  const daySessions = computed(() => sessionsOfDay(pos.sessions.values(), pos.supplier.selectedDate))
  const deliveries = computed(() => deliveriesOfSession(pos.deliveries.values(), pos.supplier.selectedSessionId))
  const suppliers = computed(() => suppliersMatching(pos.suppliers.values(), supplierSearch.value))
  const editing = computed(() => pos.supplier.selectedDeliveryId > 0)
  const showEditor = computed(() => !!pos.supplier.tempDelivery && !!pos.supplier.activeSupplier && (editing.value || tab.value === 'new'))
  const view = computed(() => pos.deliveryRows())
  const totals = computed(() => pos.deliveryTotals())
  const activeName = computed(() => (pos.supplier.activeSupplier ? supplierName(pos.suppliers, pos.supplier.activeSupplier) : '-'))

  function loadSessions(): void {
    pos.SUPPLIER_SEND_DATA_REQUEST(undefined, (error) => comm.postNotificationError('Load Sessions', error))
  }

  function chooseLoneSession(delay: number): void {
    env.clearTimeout(timer)
    if (!loneSession(daySessions.value, pos.supplier.selectedSessionId)) return
    timer = env.setTimeout(() => {
      const id = loneSession(daySessions.value, pos.supplier.selectedSessionId)
      if (id) selectSession(id)
    }, delay)
  }

  function setDay(day: string): void {
    pos.supplier.selectedDate = clampedDay(day, pos.activeSession.created)
    pos.SUPPLIER_HANDLE_DATE_CHANGE()
    loadSessions()
  }

  function selectSession(id: number): void {
    pos.supplier.selectedSessionId = id
    pos.SUPPLIER_HANDLE_SESSION_CHANGE()
    tab.value = 'deliveries'
  }

  function openDelivery(id: number): void {
    pos.supplier.selectedDeliveryId = id
    pos.SUPPLIER_HANDLE_DELIVERY_CHANGE()
  }

  /** Leaves a stored delivery being edited. */
  function closeDelivery(): void {
    pos.supplier.selectedDeliveryId = 0
    pos.supplier.activeSupplier = 0
    pos.supplier.tempDelivery = null
    pos.supplier.tempDeliveryDetails = null
  }

  function startNew(): void {
    tab.value = 'new'
    closeDelivery()
    supplierSearch.value = ''
  }

  /** Back from a new delivery's editor to the supplier choice. */
  function backToSuppliers(): void {
    pos.supplier.activeSupplier = 0
    pos.supplier.tempDelivery = null
    pos.supplier.tempDeliveryDetails = null
  }

  function chooseSupplier(id: number): void {
    if (!pos.supplier.selectedSessionId) {
      comm.postNotificationError('Session Required', 'Please select a session first')
      return
    }
    pos.supplier.activeSupplier = id
    pos.SUPPLIER_HANDLE_SUPPLIER_CHANGE()
  }

  function setSearch(text: string): void {
    pos.supplier.searchQuery = text
    pos.supplier.currentPage = 1
  }

  function setFilter(filter: string): void {
    pos.supplier.filterStatus = filter
    pos.supplier.currentPage = 1
  }

  function goToPage(page: number): void {
    pos.supplier.currentPage = Math.min(Math.max(1, page), view.value.pages)
  }

  const print = (mode: DeliveryMode) => pos.SUPPLIER_PRINT_DELIVERY(mode)

  watch(
    () => daySessions.value.map((x) => x.id).join(','),
    () => chooseLoneSession(LONE_SESSION_DELAY_MS.later),
  )

  onMounted(() => {
    pos.supplier.selectedDate = clampedDay(pos.supplier.selectedDate, pos.activeSession.created)
    loadSessions()
    chooseLoneSession(LONE_SESSION_DELAY_MS.opening)
  })
  onUnmounted(() => env.clearTimeout(timer))

  return {
    s,
    tab,
    supplierSearch,
    daySessions,
    deliveries,
    suppliers,
    editing,
    showEditor,
    view,
    totals,
    activeName,
    setDay,
    selectSession,
    openDelivery,
    closeDelivery,
    startNew,
    backToSuppliers,
    chooseSupplier,
    setSearch,
    setFilter,
    goToPage,
    print,
    loadSessions,
  }
}
