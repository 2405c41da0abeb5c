// The back office's requests: sessions, staged products and stock counts,
// stock sheets, deliveries, customers, bulk SMS and goods kept for
// customers. Each sets its busy flag before sending and clears it on either
// outcome; the changed records come back by store sync.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import { PosCustomer, type ActiveSession } from './records/index'
import type { CustomersState } from './state/customers'
import type { InventoryState, ReconciliationState, StocksheetState, SupplierState } from './state/inventory'
import type { SessionPageState } from './state/sessions'
import { type OutcomeNotifier, sendRequest } from '../../foundation/business/requestOutcome'

export interface BackOfficeStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  activeSession: ActiveSession
  sessionState: SessionPageState
  inventory: InventoryState
  reconciliation: ReconciliationState
  stocksheet: StocksheetState
  supplier: SupplierState
  customersState: CustomersState
  submittingBulkSms: boolean
}

/** A line of goods to keep for a customer. */
export interface HoldLine {
  /** Product id. */
  id: number
  quantity: number
}

type BusyFlag = [object, string]

/** The body of a text to customers: the ids (whole numbers only) and the message as typed. */
export function bulkSmsBody(customerIds: readonly number[], message: string): SFSObject {
  const body = new SFSObject()
  body.putLongArray('customers', customerIds.filter((id) => Number.isSafeInteger(id)))
  body.putUtfString('message', message)
  return body
}

export function createBackOfficeActions(store: BackOfficeStore, notifier: () => OutcomeNotifier) {
  const error = (title: string, text: string) => notifier().postNotificationError(title, text)
  const success = (title: string, text: string) => notifier().postNotificationSuccess(title, text)

  /** One request with a busy flag, a success toast (and step) and an error toast. */
  function send(
    code: number,
    body: SFSObject,
    busy: BusyFlag | null,
    ok: { title: string; text: string | ((reply: SFSObject) => string); then?: (reply: SFSObject) => void },
    failTitle: string,
    failed?: () => void,
  ): number {
    const setBusy = (on: boolean) => {
      if (busy) (busy[0] as Record<string, boolean>)[busy[1]] = on
    }
    setBusy(true)
    return sendRequest(
      store,
      code,
      body,
      (reply) => {
        setBusy(false)
        ok.then?.(reply)
        success(ok.title, typeof ok.text === 'function' ? ok.text(reply) : ok.text)
      },
      (text) => {
        setBusy(false)
        failed?.()
        error(failTitle, text)
      },
    )
  }

  return {
    API_STOP_SESSION(): number {
      return send(MessageCode.MESSAGE_POS_STOP_SESSION, new SFSObject(), [store.sessionState, 'stoppingSession'], { title: 'Session Saved', text: 'Session stopped successfully!' }, 'Session Save Error')
    },

    API_RESUME_SESSION(): number {
      return send(MessageCode.MESSAGE_POS_RESUME_SESSION, new SFSObject(), [store.sessionState, 'resumingSession'], { title: 'Session Resume', text: 'Session resumed successfully!' }, 'Session Resume Error')
    },

    API_ROLL_SESSION(): number {
      return send(MessageCode.MESSAGE_POS_ROLLOVER_SESSION, new SFSObject(), [store.sessionState, 'rollingSession'], { title: 'Session Roll', text: 'Session rolled successfully!' }, 'Session Roll Error')
    },

    /** Sends the staged product copies; they are dropped only once the service took them. */
    API_CREATE_UPDATE_PRODUCT(): number {
      const items = new SFSObject()
      for (const [id, product] of store.inventory.tempProducts) items.putSFSObject(String(id), product.encode())
      const body = new SFSObject()
      body.putSFSObject('items', items)
      return send(
        MessageCode.MESSAGE_POS_CREATE_UPDATE_PRODUCT,
        body,
        [store.inventory, 'submittingSaveProducts'],
        { title: 'Products Update', text: 'Products updated successfully!', then: () => store.inventory.tempProducts.clear() },
        'Products Update',
      )
    },

    API_RECONCILE_STOCK(): number {
      const items = new SFSObject()
      for (const [id, count] of store.reconciliation.tempReconciliations) items.putDouble(String(id), count)
      const body = new SFSObject()
      body.putUtfString('mode', store.reconciliation.reconciliationMode)
      body.putSFSObject('items', items)
      return send(
        MessageCode.MESSAGE_POS_RECONCILE_STOCK,
        body,
        [store.reconciliation, 'submittingSave'],
        { title: 'Reconciliation Saved', text: 'Stock reconciliation completed successfully!', then: () => store.reconciliation.tempReconciliations.clear() },
        'Reconciliation Error',
      )
    },

    /** Sends the stock sheet's working copy; nothing without one. `settled` learns the outcome. */
    API_UPDATE_STOCKSHEET(settled?: (ok: boolean) => void): number {
      const sheet = store.stocksheet.tempStocksheet
      if (!sheet) return 0
      const body = new SFSObject()
      body.putSFSObject('stocksheet', sheet.encode())
      return send(
        MessageCode.MESSAGE_POS_UPDATE_STOCKSHEET,
        body,
        [store.stocksheet, 'submitting'],
        { title: 'Stocksheet Saved', text: 'Stocksheet updated successfully!', then: () => settled?.(true) },
        'Stocksheet Error',
        () => settled?.(false),
      )
    },

    /** Sends the delivery's working copy; nothing without one. */
    API_CREATE_UPDATE_DELIVERY(): number {
      const delivery = store.supplier.tempDelivery
      if (!delivery) return 0
      const isNew = delivery.id === 0
      const body = new SFSObject()
      body.putSFSObject('delivery', delivery.encode())
      return send(
        MessageCode.MESSAGE_POS_CREATE_UPDATE_DELIVERY,
        body,
        [store.supplier, 'submitting'],
        {
          title: 'Delivery Saved',
          text: isNew ? 'Delivery created successfully!' : 'Delivery updated successfully!',
          then: () => {
            if (!isNew) return
            store.supplier.selectedDeliveryId = 0
            store.supplier.activeSupplier = 0
          },
        },
        'Delivery Error',
      )
    },

    API_CREATE_USER(): number {
      const body = new SFSObject()
      body.putSFSObject('customer', store.customersState.createForm.encode())
      return send(
        MessageCode.MESSAGE_POS_CREATE_UPDATE_CUSTOMER,
        body,
        [store.customersState, 'saving'],
        { title: 'Create Customer', text: 'Customer created successfully!', then: () => (store.customersState.createForm = new PosCustomer()) },
        'Create Customer Error',
      )
    },

    /** Sends the edit form; `settled` learns the outcome (a page ends editing only after a success). */
    API_UPDATE_USER(settled?: (ok: boolean) => void): number {
      const body = new SFSObject()
      body.putSFSObject('customer', store.customersState.editForm.encode())
      return send(
        MessageCode.MESSAGE_POS_CREATE_UPDATE_CUSTOMER,
        body,
        [store.customersState, 'saving'],
        { title: 'Update Customer', text: 'Customer updated successfully!', then: () => settled?.(true) },
        'Update Customer Error',
        () => settled?.(false),
      )
    },

    /** Queues one text to customers; `settled` learns the outcome (a page keeps its message for a retry after a failure). */
    API_BULK_SMS(message: string, customerIds: readonly number[], settled?: (ok: boolean) => void): number {
      return send(
        MessageCode.MESSAGE_POS_BULK_SMS,
        bulkSmsBody(customerIds, message),
        [store, 'submittingBulkSms'],
        { title: 'Bulk SMS', text: 'SMS queued successfully!', then: () => settled?.(true) },
        'Bulk SMS',
        () => settled?.(false),
      )
    },

    /** Keeps goods of a sold ticket for a customer; lines of 0 or less are left out. */
    HOLDS_CREATE(
      ticketId: number,
      customerId: number,
      lines: readonly HoldLine[],
      note: string | null | undefined,
      ok?: () => void,
      fail?: (error: string) => void,
    ): number {
      const items = new SFSObject()
      for (const line of lines) {
        if (!(line.quantity > 0) || !Number.isSafeInteger(line.id)) continue
        const o = new SFSObject()
        o.putLong('id', line.id)
        o.putDouble('quantity', line.quantity)
        items.putSFSObject(String(line.id), o)
      }
      const body = new SFSObject()
      body.putLong('ticket', ticketId)
      body.putLong('cid', customerId)
      body.putUtfString('note', note ?? '')
      body.putSFSObject('items', items)
      return sendRequest(store, MessageCode.MESSAGE_POS_CREATE_CUSTOMER_HOLD, body, () => ok?.(), (text) => fail?.(text))
    },

    /** Hands over kept goods in the open session. */
    HOLDS_RELEASE(holdId: number, quantity: number, note: string | null | undefined, ok?: () => void, fail?: (error: string) => void): number {
      const body = new SFSObject()
      body.putLong('hold', holdId)
      body.putDouble('quantity', quantity)
      body.putLong('session', store.activeSession.session)
      body.putUtfString('note', note ?? '')
      return sendRequest(store, MessageCode.MESSAGE_POS_RELEASE_CUSTOMER_HOLD, body, () => ok?.(), (text) => fail?.(text))
    },
  }
}
