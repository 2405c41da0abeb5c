// What the invoices and quotes pages do: the records of the shared date range
// fetched on opening and on every range change, listed, searched and paged;
// a record printed as an invoice or sent by WhatsApp; and, for quotes, the
// editor, loading into the cashier and converting into a sale. The two
// pages differ only in their collection and their words.
import { computed, reactive, watch } from 'vue'
import type { PosBusiness } from '../core/posStore'
import type { PosTicket } from '../core/records/index'
import type { NotificationPosting } from '../../foundation/notifications/queues'
import {
  heldIdsInRange,
  invoiceData,
  listRecords,
  listSummary,
  paging,
  phoneSendable,
  rangeOf,
  rangeTexts,
  recordDetails,
} from './invoiceList'
import {
  openQuoteCopy,
  removeLine,
  setDiscount,
  setDisplayQuantity,
  setLineTotal,
  setTax,
  setUnitPrice,
  setUnitType,
  updatedQuote,
  type QuoteCopy,
} from './quoteEditor'
import { loadQuoteIntoCashier } from './quoteToCashier'
import { pageButtonsAroundCurrent } from '../../foundation/format/paging'

export type InvoicesKind = 'invoices' | 'quotes'

export type InvoicesStore = Pick<
  PosBusiness,
  | 'tickets'
  | 'invoices'
  | 'customers'
  | 'products'
  | 'customDateRange'
  | 'cashier'
  | 'model'
  | 'PRINT_INVOICE'
  | 'API_SEND_INVOICE_WHATSAPP'
  | 'API_UPDATE_INVOICE'
  | 'API_CONVERT_QUOTE'
  | 'INVOICES_SEND_RANGE_REQUEST'
>

export interface InvoicesPageEnv {
  notifier(): Pick<NotificationPosting, 'postNotificationSuccess' | 'postNotificationError' | 'postNotificationWarning' | 'postConfirmNotification'>
  navigate(path: string): void
  now(): Date
}

/** The words that differ between the two pages. */
export function wordsOf(kind: InvoicesKind) {
  const noun = kind === 'quotes' ? 'quote' : 'invoice'
  const Noun = kind === 'quotes' ? 'Quote' : 'Invoice'
  return { noun, Noun, title: `${Noun}s`, collection: kind === 'quotes' ? ('invoices' as const) : ('tickets' as const) }
}

export function createInvoicesPage(store: InvoicesStore, kind: InvoicesKind, env: InvoicesPageEnv) {
  const words = wordsOf(kind)
  const state = reactive({
    search: '',
    pageSize: 20,
    page: 1,
    fetching: false,
    /** Record whose inline WhatsApp form is open. */
    phoneFor: 0,
    /** Record whose WhatsApp dialog is open. */
    dialogFor: 0,
    phone: '',
    sending: false,
    detailsFor: 0,
    editing: null as PosTicket | null,
    copy: null as QuoteCopy | null,
    saving: false,
  })
  const records = () => store[words.collection]
  const look = { customers: store.customers, products: store.products }
  const range = computed(() => rangeOf(store.customDateRange, env.now()))
  const list = computed(() => listRecords(records().values(), range.value, state.search, look))
  const summary = computed(() => listSummary(list.value))
  const pages = computed(() => paging(list.value.length, state.page, state.pageSize))
  const shown = computed(() => list.value.slice(pages.value.from - 1 || 0, pages.value.to))
  const buttons = computed(() => pageButtonsAroundCurrent(pages.value.pages, pages.value.page))
  const n = () => env.notifier()

  function fetch(): void {
    state.fetching = true
    const r = range.value
    const { startDate, endDate } = rangeTexts(r)
    store.INVOICES_SEND_RANGE_REQUEST(words.collection, heldIdsInRange(records().values(), r), startDate, endDate, () => (state.fetching = false))
  }

  let stop: (() => void) | null = null

  function closeEditor(): void {
    state.editing = null
    state.copy = null
  }

  return {
    state,
    words,
    list,
    summary,
    pages,
    shown,
    buttons,
    details: (t: PosTicket) => recordDetails(t, store.products),

    mount(): void {
      fetch()
      stop = watch(
        () => [store.customDateRange.timeFilter, store.customDateRange.startDate, store.customDateRange.endDate],
        () => {
          state.page = 1
          fetch()
        },
      )
    },
    unmount(): void {
      stop?.()
      stop = null
    },
    setSearch(text: string): void {
      state.search = text
      state.page = 1
    },
    setPageSize(size: number): void {
      state.pageSize = size
      state.page = 1
    },
    goTo(page: number): void {
      state.page = Math.min(Math.max(1, page), pages.value.pages)
    },

    print(t: PosTicket): void {
      try {
        store.PRINT_INVOICE(invoiceData(t, look, env.now()))
        n().postNotificationSuccess('Print Queued', `${words.Noun} sent to printer`)
      } catch {
        n().postNotificationError('Print Error', `Failed to print ${words.noun}`)
      }
    },

    toggleDetails(id: number): void {
      state.detailsFor = state.detailsFor === id ? 0 : id
      if (state.detailsFor) state.phoneFor = 0
    },
    togglePhoneForm(id: number): void {
      state.phoneFor = state.phoneFor === id ? 0 : id
      if (state.phoneFor) state.detailsFor = 0
      state.phone = ''
    },
    openPhoneDialog(id: number): void {
      state.dialogFor = id
      state.phone = ''
    },
    closePhone(): void {
      state.phoneFor = 0
      state.dialogFor = 0
      state.phone = ''
    },
    sendWhatsApp(id: number): void {
      const phone = state.phone.trim()
      if (!phoneSendable(phone)) {
        n().postNotificationError('Invalid Number', 'Please enter a valid phone number')
        return
      }
      if (state.sending) return
      state.sending = true
      store.API_SEND_INVOICE_WHATSAPP(
        id,
        phone,
        () => {
          state.sending = false
          n().postNotificationSuccess('WhatsApp Sent', `${words.Noun} sent to ${phone}`)
          state.phoneFor = 0
          state.dialogFor = 0
          state.phone = ''
        },
        (text) => {
          state.sending = false
          n().postNotificationError('WhatsApp Error', text)
        },
      )
    },

    openEditor(t: PosTicket): void {
      try {
        state.copy = openQuoteCopy(t, store.products)
        state.editing = t
      } catch {
        closeEditor()
        n().postNotificationError('Editor Error', 'Failed to open editor')
      }
    },
    closeEditor,
    edit: {
      remove: (id: number) => state.copy && removeLine(state.copy, id),
      quantity: (id: number, v: number) => state.copy && setDisplayQuantity(state.copy, id, v, store.products.get(id)),
      price: (id: number, v: number) => state.copy && setUnitPrice(state.copy, id, v),
      type: (id: number, unit: string) => state.copy && setUnitType(state.copy, id, unit, store.products.get(id)),
      total(id: number, v: number): void {
        if (!state.copy) return
        const refusal = setLineTotal(state.copy, id, v, store.products.get(id))
        if (refusal) n().postNotificationError('Error', refusal)
      },
      discount: (v: number) => state.copy && setDiscount(state.copy, v),
      tax: (v: number) => state.copy && setTax(state.copy, v),
    },
    /** Saves the editor's copy; a save in flight or an empty quote sends nothing. */
    saveEditor(): void {
      const { editing, copy } = state
      if (!editing || !copy || state.saving || copy.lines.size === 0) return
      state.saving = true
      store.API_UPDATE_INVOICE(
        updatedQuote(editing, copy),
        () => {
          state.saving = false
          n().postNotificationSuccess('Quote Updated', 'Quote updated successfully!')
          closeEditor()
        },
        (text) => {
          state.saving = false
          n().postNotificationError('Update Error', text)
        },
      )
    },

    loadIntoCashier(t: PosTicket): void {
      try {
        const skipped = loadQuoteIntoCashier(store.cashier, t, store.products)
        if (skipped > 0) n().postNotificationWarning('Edit in POS', `${skipped} item${skipped === 1 ? '' : 's'} left out: the product is no longer held`)
        env.navigate(`/pos/${store.model.id}/kiosk/cashier`)
      } catch {
        n().postNotificationError('Edit in POS Error', 'Failed to load quote into POS')
      }
    },

    convert(t: PosTicket): void {
      n().postConfirmNotification(
        'question',
        'Convert to Sale?',
        `Convert quote #${t.id} to a sale?`,
        () =>
          store.API_CONVERT_QUOTE(
            t.id,
            () => n().postNotificationSuccess('Converted', 'Quote converted to sale successfully'),
            (text) => n().postNotificationError('Conversion Error', text),
          ),
        () => {},
      )
    },
  }
}

export type InvoicesPage = ReturnType<typeof createInvoicesPage>
