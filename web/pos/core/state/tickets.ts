// The tickets page's state and the working copy of a ticket being edited.
import type { TicketItem } from '../records/index'

/** An item of a ticket being edited: the sold item with the quantity shown. */
export type EditingTicketItem = TicketItem & { displayQuantity?: number }

/** The working copy of a ticket on the tickets page. */
export interface EditingTicket {
  id: number
  name: string
  cid: number
  address: string
  status: number
  total: number
  discount: number
  tax: number
  created: string
  items: Map<number, EditingTicketItem>
  payments: Map<number, number>
}

export interface TicketsEditorState {
  searchQuery: string
  statusFilter: string
  selectedDate: string
  selectedSessionId: number
  selectedTicketId: number | null
  selectedTickets: number[]
  activeTab: string
  showCombineModal: boolean
  editingTicket: EditingTicket | null
  savingTicket: boolean
  paymentAmount: number
}

export function newTicketsEditorState(today: string): TicketsEditorState {
  return {
    searchQuery: '',
    statusFilter: 'all',
    selectedDate: today,
    selectedSessionId: 0,
    selectedTicketId: null,
    selectedTickets: [],
    activeTab: 'tickets',
    showCombineModal: false,
    editingTicket: null,
    savingTicket: false,
    paymentAmount: 0,
  }
}
