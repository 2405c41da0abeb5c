// What the shop's SMS centre page does with its store: the rows shown under
// the search and the balance filter, and the quick selections. The message,
// the selection and the send are the SMS centres' shared state
// (foundation/editor/smsCentre.ts): a send that the service took clears the
// message and the selection, one that failed keeps both for a retry, and a
// customer a sync takes off the offered list leaves the selection.
import { computed, reactive } from 'vue'
import { createSmsCentre } from '../../foundation/editor/smsCentre'
import type { PosBusiness } from '../core/posStore'
import { hiddenNote, offeredCustomers, quickSelect, shownCustomers, templateText, type BalanceFilter } from './smsCenter'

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
  const centre = createSmsCentre(
    {
      sending: () => store.submittingBulkSms,
      send: (message, ids, done) => store.API_BULK_SMS(message, ids, done),
      offered: () => offered.value,
    },
    state,
  )

  return {
    state,
    offered,
    hidden,
    shown,
    sending: centre.sending,
    canSend: centre.canSend,
    isSelected: centre.isSelected,
    toggle: centre.toggle,
    /** "Select All" over the rows shown (or the rows given). */
    toggleAll: (rows: readonly { id: number }[] = shown.value) => centre.toggleAll(rows),
    quick: (filter: BalanceFilter) => centre.select(quickSelect(offered.value, filter)),
    useTemplate: (message: string) => centre.useTemplate(templateText(message)),
    addPlaceholder: centre.addPlaceholder,
    send: centre.send,
  }
}

export type SmsCenterPage = ReturnType<typeof createSmsCenterPage>
