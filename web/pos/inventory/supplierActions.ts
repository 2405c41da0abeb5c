// The point-of-sale store's delivery actions: choosing a day, a session, a
// stored delivery or a supplier; the working copy of a delivery with its
// decoded details, edited row by row; saving it; the day's sessions; the
// order sheet and delivery note; and the supplier and supplier payment
// editors' page steps. The working copy stays until the service confirms a
// save, so a failed one can be sent again.
import { crudMessage, type BusinessStore } from '../../foundation/business/store'
import { StoreOp } from '../../foundation/business/types'
import type { CrudNotifier } from '../../foundation/editor/index'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { isOnDay } from '../../foundation/format/date'
import { Delivery, DeliveryDetails, SupplierPayment, type PosProduct, type PosSession, type PosSupplier } from '../core/records/index'
import type { SupplierState } from '../core/state/inventory'
import { loadSessionsForDay } from '../core/rangeRequests'
import {
  deliveryRowsOf,
  deliveryAmountOf,
  deliveryDetailsOf,
  deliveryTotalsOf,
  newDeliveryItem,
  pageOfRows,
  priceListOf,
  shownBuy,
  typedNumber,
  type DeliveryRow,
  type DeliveryTotals,
  type DeliveryView,
} from './deliveryRows'
import { deliveryFileName, deliveryPrintData, type DeliveryMode } from './deliveryPrint'
import { sendWithOutcome } from '../../foundation/business/requestOutcome'
import { MessageCode } from '../../foundation/messageCodes'

export interface SupplierStore extends Pick<BusinessStore, 'GLOBAL_REQUEST' | 'storeMap'> {
  supplier: SupplierState
  products: Map<number, PosProduct>
  suppliers: Map<number, PosSupplier>
  deliveries: Map<number, Delivery>
  sessions: Map<number, PosSession>
  supplierPayments: Map<number, SupplierPayment>
  invoiceSettings: { companyName: string; tagline: string }
  API_CREATE_UPDATE_DELIVERY(): number
  OPEN_SUPPLIER_EDITOR_CREATE(): void
  OPEN_SUPPLIER_EDITOR_EDIT(key: number | string): void
  CLOSE_SUPPLIER_EDITOR(): void
}

export interface SupplierActionsEnvironment {
  notifier(): CrudNotifier
  printDocument(name: string, filename: string, pageSize: PageSize, orientation: PageOrientation, data: unknown): void
}

type Ok = () => void
type Fail = (error: string) => void

export const DELIVERY_JOBS: Record<DeliveryMode, string> = { order: 'delivery-order', full: 'delivery-note' }

export function createSupplierActions(store: SupplierStore, env: SupplierActionsEnvironment) {
  const state = (): SupplierState => store.supplier

  function clearWorkingCopy(): void {
    state().tempDelivery = null
    state().tempDeliveryDetails = null
  }

  /** The working copy's rows that pass the editor's search and filter, by product name. */
  function shownRows(): DeliveryRow[] {
    const s = state()
    return deliveryRowsOf(store.products.values(), s.tempDeliveryDetails, priceListOf(store.suppliers.get(s.activeSupplier)), s.searchQuery, s.filterStatus)
  }

  function totals(): DeliveryTotals {
    const s = state()
    return deliveryTotalsOf(store.products, s.tempDeliveryDetails, priceListOf(store.suppliers.get(s.activeSupplier)))
  }

  /** The price a product's row shows while the delivery has no item of it. */
  function shownRowBuy(productId: number): number {
    const listed = priceListOf(store.suppliers.get(state().activeSupplier)).items.get(productId)?.buy
    return shownBuy(undefined, listed, store.products.get(productId))
  }

  const actions = {
    SUPPLIER_HANDLE_DATE_CHANGE(): void {
      const s = state()
      s.selectedSessionId = 0
      s.selectedDeliveryId = 0
      s.activeSupplier = 0
      clearWorkingCopy()
    },

    SUPPLIER_HANDLE_SESSION_CHANGE(): void {
      const s = state()
      s.selectedDeliveryId = 0
      s.activeSupplier = 0
      clearWorkingCopy()
    },

    SUPPLIER_HANDLE_DELIVERY_CHANGE(): void {
      state().activeSupplier = 0
      actions.SUPPLIER_LOAD_DELIVERY()
    },

    SUPPLIER_HANDLE_SUPPLIER_CHANGE(): void {
      const s = state()
      if (s.activeSupplier && !s.selectedDeliveryId) actions.SUPPLIER_LOAD_DELIVERY()
    },

    /** Loads the working copy: of the stored delivery chosen, or a new one for the session and supplier chosen. */
    SUPPLIER_LOAD_DELIVERY(): void {
      const s = state()
      clearWorkingCopy()
      if (s.selectedDeliveryId) {
        const stored = store.deliveries.get(s.selectedDeliveryId)
        if (!stored) return
        const copy = new Delivery().decode(stored.encode())
        s.activeSupplier = copy.supplier
        s.tempDelivery = copy
        s.tempDeliveryDetails = deliveryDetailsOf(copy)
        return
      }
      if (!s.selectedSessionId || !s.activeSupplier) return
      const details = new DeliveryDetails()
      s.tempDelivery = Object.assign(new Delivery(), { id: 0, session: s.selectedSessionId, supplier: s.activeSupplier, details: details.toBytes() })
      s.tempDeliveryDetails = details
    },

    SUPPLIER_UPDATE_ITEM_QUANTITY(productId: number, quantity: string | number): void {
      const details = state().tempDeliveryDetails
      if (!details) return
      const value = typedNumber(quantity)
      const item = details.items.get(productId)
      if (item) item.quantity = value
      else details.items.set(productId, newDeliveryItem(productId, value, shownRowBuy(productId)))
    },

    SUPPLIER_UPDATE_ITEM_BUY(productId: number, price: string | number): void {
      const details = state().tempDeliveryDetails
      if (!details) return
      const value = typedNumber(price)
      const item = details.items.get(productId)
      if (item) item.buy = value
      else details.items.set(productId, newDeliveryItem(productId, 0, value))
    },

    /** Sends the working copy with its details; nothing without one or while a save is in flight. */
    SUPPLIER_HANDLE_SAVE(): number {
      const s = state()
      if (!s.tempDelivery || !s.tempDeliveryDetails || s.submitting) return 0
      s.tempDelivery.details = s.tempDeliveryDetails.toBytes()
      return store.API_CREATE_UPDATE_DELIVERY()
    },

    /** Fetches the sessions of the selected day that are not held yet. */
    SUPPLIER_SEND_DATA_REQUEST(ok?: Ok, fail?: Fail): number {
      const s = state()
      const day = s.selectedDate
      const held = [...store.sessions.values()].filter((x) => isOnDay(x.started, day)).map((x) => x.id)
      s.isRefreshing = true
      return loadSessionsForDay(
        store,
        day,
        held,
        () => {
          s.isRefreshing = false
          ok?.()
        },
        (error) => {
          s.isRefreshing = false
          fail?.(error)
        },
      )
    },

    SHOW_SUPPLIER_LIST(): void {
      store.CLOSE_SUPPLIER_EDITOR()
    },
    SHOW_SUPPLIER_CREATE(): void {
      store.OPEN_SUPPLIER_EDITOR_CREATE()
    },
    SHOW_SUPPLIER_EDIT(id: number): void {
      store.OPEN_SUPPLIER_EDITOR_EDIT(id)
    },

    /** The editor's rows of the page shown, after the search and filter. */
    deliveryRows(): DeliveryView {
      const s = state()
      return pageOfRows(shownRows(), s.currentPage, s.pageSize)
    },

    /** The working copy's figures over all its rows. */
    deliveryTotals(): DeliveryTotals {
      return totals()
    },

    /** A stored delivery's amount (0 when its details cannot be read). */
    deliveryAmount(delivery: Pick<Delivery, 'details'> | null | undefined): number {
      return deliveryAmountOf(delivery)
    },

    /**
     * Queues the order sheet ("order", no prices) or the delivery note
     * ("full") of the lines shown with a quantity; nothing without a supplier.
     */
    SUPPLIER_PRINT_DELIVERY(mode: DeliveryMode): void {
      const s = state()
      if (!s.activeSupplier) return
      const lines = shownRows().filter((r) => r.quantity > 0)
      if (lines.length === 0) {
        env.notifier().postNotificationError('Print', 'No items to print')
        return
      }
      const supplier = store.suppliers.get(s.activeSupplier)
      const name = supplier?.name ?? `Supplier ${s.activeSupplier}`
      const data = deliveryPrintData({
        mode,
        letterhead: store.invoiceSettings,
        supplier: { id: s.activeSupplier, name },
        date: s.selectedDate,
        deliveryId: s.selectedDeliveryId || null,
        sessionId: s.selectedSessionId,
        lines,
        totals: totals(),
      })
      env.printDocument(DELIVERY_JOBS[mode], deliveryFileName(mode, name, s.selectedDate), PageSize.A4, PageOrientation.Portrait, data)
    },

    /** Marks a supplier payment deleted (after a confirmation) or restores it; the record changes when the service pushes it. */
    SUPPLIER_PAYMENT_SET_DELETED(id: number, deleted: boolean): void {
      const held = store.supplierPayments.get(id)
      if (!held) {
        env.notifier().postNotificationError('Error', 'Payment not found')
        return
      }
      const send = () => {
        const copy = new SupplierPayment().decode(held.encode())
        copy.deleted = deleted
        sendWithOutcome(store, env.notifier, MessageCode.MESSAGE_STORE_CRUD_REQUEST, crudMessage(store, StoreOp.STORE_UPSERT, 'supplierPayments', copy), {
          title: deleted ? 'Payment Deleted' : 'Payment Restored',
          success: deleted ? 'Payment has been marked as deleted.' : 'Payment has been restored.',
          failureTitle: deleted ? 'Delete Error' : 'Restore Error',
        })
      }
      if (!deleted) return send()
      env.notifier().postConfirmNotification(
        'warning',
        'Delete Payment?',
        'This will mark the payment as deleted. You can restore it later if needed.',
        send,
        () => {},
      )
    },
  }
  return actions
}
