// What the customer holds page does: the holds fetched on opening (and
// again in full by " Refresh "), the ledger filtered, goods released from a
// hold, and a hold's history fetched. The page's own notices go through
// `notice`; a failure to fetch on opening goes to the notification queue.
import { computed, reactive } from 'vue'
import type { PosBusiness } from '../core/posStore'
import type { CustomerHold } from '../core/records/index'
import { filteredHolds, holdMovements, holdSummary, releaseRefusal, type HoldStatusFilter } from './holdsModel'
import type { OutcomeNotifier } from '../../foundation/business/requestOutcome'

export type HoldsStore = Pick<
  PosBusiness,
  'holds' | 'customerHolds' | 'customerHoldMovements' | 'customers' | 'products' | 'HOLDS_SEND_DATA_REQUEST' | 'HOLDS_SEND_HISTORY_REQUEST' | 'HOLDS_RELEASE'
>

export interface HoldNotice {
  type: 'success' | 'warning' | 'error' | 'info'
  title: string
  message: string
}

export interface HoldsPageEnv {
  notice(n: HoldNotice): void
  queue(): OutcomeNotifier
}

export function createHoldsPage(store: HoldsStore, env: HoldsPageEnv) {
  const state = reactive({
    releasing: null as CustomerHold | null,
    quantity: '' as string | number,
    note: '',
    busy: false,
    history: null as CustomerHold | null,
    historyLoading: false,
  })
  const look = { customers: store.customers, products: store.products }
  const list = computed(() => filteredHolds(store.customerHolds.values(), store.holds.statusFilter as HoldStatusFilter, store.holds.searchQuery, look))
  const summary = computed(() => holdSummary(store.customerHolds.values()))
  const movements = computed(() => (state.history ? holdMovements(store.customerHoldMovements.values(), state.history.id) : []))
  const notice = (type: HoldNotice['type'], title: string, message: string) => env.notice({ type, title, message })

  return {
    state,
    list,
    summary,
    movements,
    mount(): void {
      store.HOLDS_SEND_DATA_REQUEST(false, undefined, (text) => env.queue().postNotificationError('Customer Holds', text))
    },
    refresh(): void {
      store.HOLDS_SEND_DATA_REQUEST(
        true,
        () => notice('success', 'Holds refreshed', 'Customer holds are up to date.'),
        (text) => notice('error', 'Refresh failed', text),
      )
    },
    openRelease(h: CustomerHold): void {
      if (h.status !== 0) return
      state.releasing = h
      state.quantity = h.remaining
      state.note = ''
    },
    release(): void {
      const h = state.releasing
      if (!h || state.busy) return
      const refusal = releaseRefusal(h, state.quantity)
      if (refusal) {
        notice('warning', refusal.title, refusal.message)
        return
      }
      const quantity = Number(state.quantity)
      const unit = h.unittype
      const name = store.customers.get(h.cid)?.name || `Customer #${h.cid}`
      state.busy = true
      store.HOLDS_RELEASE(
        h.id,
        quantity,
        state.note,
        () => {
          state.busy = false
          state.releasing = null
          notice('success', 'Goods released', `${quantity} ${unit} released to ${name}.`)
        },
        (text) => {
          state.busy = false
          notice('error', 'Release failed', text)
        },
      )
    },
    openHistory(h: CustomerHold): void {
      state.history = h
      state.historyLoading = true
      store.HOLDS_SEND_HISTORY_REQUEST(
        h.id,
        () => (state.historyLoading = false),
        (text) => {
          state.historyLoading = false
          notice('error', 'History failed', text)
        },
      )
    },
  }
}

export type HoldsPage = ReturnType<typeof createHoldsPage>
