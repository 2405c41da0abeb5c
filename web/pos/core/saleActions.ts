// Selling at the till and changing sold tickets: the sale, the quote and its
// conversion, saving an edited ticket, and reprinting receipts. Receipts in
// a reply are printed here unless a desktop controller already printed them.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import type { PosTicket } from './records/index'
import { newCashierState, type CashDrawerEntry, type CashierState } from './state/cashier'
import type { EditingTicket, TicketsEditorState } from './state/tickets'
import { buildCartTicket, buildCombinedTicket, buildEditedTicket } from './ticketBuilding'
import { replyReceipts, replyText } from './requests'
import { wholeCents } from '../../foundation/format/money'
import { type OutcomeNotifier, sendRequest } from '../../foundation/business/requestOutcome'

/** What the sale actions need of the point-of-sale store. */
export interface SaleStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  cashier: CashierState
  ticketsEditor: TicketsEditorState
  tickets: Map<number, PosTicket>
  processReceiptPrint(receipts: unknown): Promise<void>
}

export type ReplyDone = (reply: SFSObject) => void

/** The "cashDrawer" object of a sale or ticket save: only for cash taken in or given out. */
function putCashDrawer(body: SFSObject, entry: CashDrawerEntry | null | undefined): void {
  if (!entry || !(entry.credit > 0 || entry.debit > 0)) return
  const o = new SFSObject()
  o.putLong('credit', wholeCents(entry.credit))
  o.putLong('debit', wholeCents(entry.debit))
  o.putUtfString('note', entry.note ?? '')
  body.putSFSObject('cashDrawer', o)
}

export function createSaleActions(store: SaleStore, notifier: () => OutcomeNotifier) {
  const error = (title: string, text: string) => notifier().postNotificationError(title, text)
  const success = (title: string, text: string) => notifier().postNotificationSuccess(title, text)

  /** Prints a reply's receipts unless the desktop controller did. */
  function printUnlessAgentPrinted(reply: SFSObject): void {
    if (reply.getBool('agentPrinted') === true) return
    const receipts = replyReceipts(reply)
    if (receipts) void store.processReceiptPrint(receipts)
  }

  /**
   * Asks for receipts again: a controller's error is shown under `title`,
   * else `printed`; receipts the controller did not print are printed here
   * (a till without a controller still gets its copy). A refusal shows
   * under `failedTitle`.
   */
  function reprint(body: SFSObject, title: string, printed: string, failedTitle: string): number {
    return sendRequest(
      store,
      MessageCode.MESSAGE_POS_REPRINT_RECEIPT,
      body,
      (reply) => {
        const agentError = replyText(reply, 'agentError')
        if (agentError !== '') error(title, agentError)
        else success(title, printed)
        printUnlessAgentPrinted(reply)
      },
      (text) => error(failedTitle, text),
    )
  }

  function resetCashier(): void {
    store.cashier = newCashierState()
  }

  return {
    /**
     * Sells the cart. Nothing is sent while a sale or quote is in flight: a
     * second press would sell the same cart twice.
     */
    API_SUBMIT_TICKET(cashDrawer: CashDrawerEntry | null = null, done?: ReplyDone): number {
      if (store.cashier.submittingTicket) return 0
      store.cashier.submittingTicket = true
      const body = new SFSObject()
      body.putSFSObject('ticket', buildCartTicket(store.cashier).encode())
      putCashDrawer(body, cashDrawer)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_CREATE_TICKET,
        body,
        (reply) => {
          success('Ticket Created', 'Order submitted successfully!')
          const agentError = replyText(reply, 'agentError')
          if (agentError !== '') error('Receipt Print', agentError)
          const drawerError = replyText(reply, 'drawerError')
          if (drawerError !== '') error('Cash Drawer', drawerError)
          resetCashier()
          printUnlessAgentPrinted(reply)
          done?.(reply)
        },
        (text) => {
          store.cashier.submittingTicket = false
          error('Ticket Error', text)
        },
      )
    },

    /** Saves the cart as a quote; as for a sale, nothing is sent while one is in flight. */
    API_CREATE_INVOICE(): number {
      if (store.cashier.submittingTicket) return 0
      store.cashier.submittingTicket = true
      const body = new SFSObject()
      body.putSFSObject('invoice', buildCartTicket(store.cashier, true).encode())
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_CREATE_INVOICE,
        body,
        () => {
          store.cashier.submittingTicket = false
          success('Invoice Created', 'Invoice saved successfully!')
          resetCashier()
        },
        (text) => {
          store.cashier.submittingTicket = false
          error('Invoice Error', text)
        },
      )
    },

    API_CONVERT_QUOTE(quoteId: number, ok?: (reply: SFSObject) => void, fail?: (error: string) => void): number {
      const body = new SFSObject()
      body.putLong('invoiceId', quoteId)
      return sendRequest(store, MessageCode.MESSAGE_POS_CONVERT_QUOTE, body, (reply) => ok?.(reply), (text) => fail?.(text))
    },

    /**
     * Saves an edited ticket. Like a sale, a save already in flight sends
     * nothing: its cash-drawer entry would be recorded twice.
     */
    API_UPDATE_TICKET(ticketId: number, copy: EditingTicket, cashDrawer: CashDrawerEntry | null = null, done?: ReplyDone): number {
      if (store.ticketsEditor.savingTicket) return 0
      store.ticketsEditor.savingTicket = true
      const body = new SFSObject()
      body.putSFSObject('ticket', buildEditedTicket(ticketId, copy).encode())
      putCashDrawer(body, cashDrawer)
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_UPDATE_TICKET,
        body,
        (reply) => {
          store.ticketsEditor.savingTicket = false
          success('Ticket Updated', 'Ticket updated successfully!')
          for (const [key, title] of [
            ['drawerError', 'Cash Drawer'],
            ['receiptError', 'Receipt Print'],
            ['agentError', 'Receipt Print'],
          ] as const) {
            const text = replyText(reply, key)
            if (text !== '') error(title, text)
          }
          printUnlessAgentPrinted(reply)
          done?.(reply)
        },
        (text) => {
          store.ticketsEditor.savingTicket = false
          error('Ticket Update Error', text)
        },
      )
    },

    API_REPRINT_TICKET(ticketId: number): number {
      const body = new SFSObject()
      body.putLong('ticketId', ticketId)
      return reprint(body, 'Ticket Reprint', 'Ticket reprinted successfully!', 'Ticket Reprint Error')
    },

    /** One bill for several tickets, its reply read like a single reprint's. */
    API_REPRINT_COMBINED_TICKETS(ticketIds: readonly number[]): number {
      if (ticketIds.length === 0) return 0
      const combined = buildCombinedTicket(ticketIds, store.tickets)
      if (!combined) {
        error('Combined Print', 'First ticket not found')
        return 0
      }
      const body = new SFSObject()
      body.putSFSObject('combinedTicket', combined)
      const n = ticketIds.length
      return reprint(body, 'Combined Receipt', `Combined receipt for ${n} tickets printed successfully!`, 'Combined Print Error')
    },
  }
}
