// What the SMS centre page does with its store: the message and the
// selection, the rows shown, and the send. A send that the service took
// clears the message and the selection; one that failed keeps both for a
// retry. When a sync takes a customer off the offered list (deleted, or
// texts turned off) the selection lets go of them.
import { computed, reactive, watch } from 'vue'
import type { PosBusiness } from '../core/posStore'
import {
  allShownSelected, appendPlaceholder, hiddenNote, offeredCustomers, pruneSelection, quickSelect, shownCustomers, templateText, toggleOne, toggleShown,
  type BalanceFilter,
} from './smsCenter'

export type SmsCenterStore = Pick<PosBusiness, 'customers' | 'smsTemplates' | 'submittingBulkSms' | 'API_BULK_SMS'>

export function createSmsCenterPage(store: SmsCenterStore) {
  const state = reactive({
    message: '',
    selected: [] as number[],
    filter: 'all' as BalanceFilter,
    search: '',
  })
  const all = computed(() => [...store.customers.values()])
  const offered = computed(() => offeredCustomers(all.value))
  const hidden = computed(() => hiddenNote(all.value.length - offered.value.length))
  const shown = computed(() => shownCustomers(offered.value, state.search, state.filter))
  const allSelected = computed(() => allShownSelected(state.selected, shown.value))
  const sending = computed(() => store.submittingBulkSms)
  const canSend = computed(() => !sending.value && state.message.trim() !== '' && state.selected.length > 0)

  watch(offered, (now) => {
    state.selected = pruneSelection(state.selected, now)
  })

  // Nothing changes while a text is on its way: the request carries what was chosen.
  const unlessSending = (change: () => void) => () => {
    if (!sending.value) change()
  }

  return {
    state,
    offered,
    hidden,
    shown,
    allSelected,
    sending,
    canSend,
    isSelected: (id: number): boolean => state.selected.includes(id),
    toggle: (id: number) => unlessSending(() => (state.selected = toggleOne(state.selected, id)))(),
    toggleAll: unlessSending(() => (state.selected = toggleShown(state.selected, shown.value))),
    quick: (filter: BalanceFilter) => unlessSending(() => (state.selected = quickSelect(offered.value, filter)))(),
    useTemplate: (message: string) => unlessSending(() => (state.message = templateText(message)))(),
    addPlaceholder: (placeholder: string) => unlessSending(() => (state.message = appendPlaceholder(state.message, placeholder)))(),
    send(): void {
      if (!canSend.value) return
      store.API_BULK_SMS(state.message, [...state.selected], (ok) => {
        if (!ok) return
        state.message = ''
        state.selected = []
      })
    },
  }
}

export type SmsCenterPage = ReturnType<typeof createSmsCenterPage>
