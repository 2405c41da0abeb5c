// What the payments store keeps for its pages between visits: one page state
// per payment method (filters, tab, date range, busy flags, the transaction
// being entered) and one per WhatsApp device. Views are built afresh on every
// visit; what they keep lives here.
import type { DateRangeFilter } from '../foundation/format/date'
import { PaymentTransaction, TempTransaction } from './records'

/** The busy flags of the payment actions; a page sets one before calling and the reply clears it. */
export type ProviderBusyFlag =
  | 'submittingTransaction'
  | 'submittingConfirmTransaction'
  | 'submittingCancelTransaction'
  | 'submittingRetryTransaction'
  | 'submittingRefreshBalance'
  | 'submittingMoveFloat'
  | 'submittingChangePin'

export type ProviderPageState = {
  searchTerm: string
  /** "all" or a status name. */
  selectedStatus: string
  /** "all" or a user id. */
  selectedUser: string | number
  /** 0 money in, 1 money out, 3 every mode. */
  activeTab: number
  customDateRange: DateRangeFilter
  /** The transaction being entered; a new pending request after each submission. */
  editForm: PaymentTransaction | TempTransaction
} & Record<ProviderBusyFlag, boolean>

export function newProviderPageState(): ProviderPageState {
  return {
    searchTerm: '',
    selectedStatus: 'all',
    selectedUser: 'all',
    activeTab: 0,
    customDateRange: { startDate: '', endDate: '', timeFilter: 'today' },
    submittingTransaction: false,
    submittingConfirmTransaction: false,
    submittingCancelTransaction: false,
    submittingRetryTransaction: false,
    submittingRefreshBalance: false,
    submittingMoveFloat: false,
    submittingChangePin: false,
    editForm: new PaymentTransaction(),
  }
}

/** A WhatsApp device's chat page: the open contact, what is being typed, and whether a request runs. */
export interface WhatsappPageState {
  activeContact: number | null
  search: string
  message: string
  media: string | null
  replyTo: number | null
  loading: boolean
}

export function newWhatsappPageState(): WhatsappPageState {
  return { activeContact: null, search: '', message: '', media: null, replyTo: null, loading: false }
}
