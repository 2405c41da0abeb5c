// The store of a point-of-sale business: the shop's synced collections, the
// page state of every point-of-sale page, the actions through which pages
// write (one typed request each), and the sidebar. What the store needs of
// the page and the client (toasts, web storage, the device, the clock, the
// print pipeline, the receipt printer) comes in as an environment, so that
// tests run it against fakes.
import type { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import { PaymentProvider, SmsTemplate } from '../../foundation/records/index'
import type { BusinessStoreContext } from '../../foundation/business/types'
import { defineBusinessStore, dictCollection, recordCollection, type BusinessStore } from '../../foundation/business/store'
import { makeCrudEditor, type CrudNotifier } from '../../foundation/editor/index'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { ACTIVITY_EVENT } from '../../foundation/print/printHost'
import type { SafeStorage } from '../../foundation/boot/storage'
import { DeviceType } from '../../foundation/device/deviceType'
import { KemvarPlugin } from '../../foundation/native/kemvarPlugin'
import { useTlrState } from '../../foundation/state/tlrState'
import {
  ActiveSession,
  CustomerDeposit,
  CustomerHold,
  Delivery,
  HoldMovement,
  PosCategory,
  PosCustomer,
  PosProduct,
  PosSession,
  PosSettings,
  PosSupplier,
  PosTicket,
  StockSheet,
  SupplierPayment,
} from './records/index'
import { newPosPageState, type PosPageState } from './posState'
import { todayDate } from '../../foundation/format/index'
import { posAdminRoutes } from './sidebar'
import { invoiceSettingsFrom } from './letterhead'
import { decodeDeliveryDetails, decodeTicketDetails } from './ticketBuilding'
import { processReceiptPrint, type ReceiptPrintHost } from './receipts/receiptPrint'
import { createSaleActions } from './saleActions'
import { createBackOfficeActions } from './backOfficeActions'
import { createDeviceActions } from './deviceActions'
import { createRangeRequests } from './rangeRequests'
import { createInventoryActions, type InventoryStore } from '../inventory/inventoryActions'
import { createSupplierActions, type SupplierStore } from '../inventory/supplierActions'
import { invoicePrintData, INVOICE_JOB, type InvoiceInput } from './print/invoiceModel'
import { createInvoiceActions } from '../backoffice/invoiceActions'

/** What the store needs of the page and the rest of the client. */
export interface PosEnvironment {
  /** The toast queue (and its confirmations, for the record editors). */
  notifier(): CrudNotifier
  /** Web storage (the phone's receipt printer is kept there per business). */
  storage(): Pick<SafeStorage, 'get' | 'set'>
  deviceType(): DeviceType
  now(): Date
  /** The print pipeline's queue. */
  printDocument(name: string, filename: string, pageSize: PageSize, orientation: PageOrientation, data: unknown): void
  /** The page, the plug-in and timers the receipts print with. */
  receiptHost(): Pick<ReceiptPrintHost, 'document' | 'announceActivity' | 'sendToPrinter' | 'setTimeout'>
}

/** The environment of the running client, looked up when first used. */
export function browserPosEnvironment(): PosEnvironment {
  return {
    notifier: () => useTlrState().comm,
    storage: () => useTlrState().storage,
    deviceType: () => useTlrState().device.deviceType,
    now: () => new Date(),
    printDocument: (...args) => useTlrState().printer.printDocument(...args),
    receiptHost: () => ({
      document: globalThis.document,
      announceActivity: () => globalThis.dispatchEvent?.(new Event(ACTIVITY_EVENT)),
      sendToPrinter: (options) => KemvarPlugin.sendToPrinter(options),
      setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
    }),
  }
}

/** Web storage key of the phone's receipt printer of a business. */
export const localPrinterKey = (businessId: number): string => `localPrinter_${businessId}`

type LetterheadStore = BusinessStore & { posSettings: PosSettings; paymentProviders: Map<number, PaymentProvider>; invoiceSettings: PosPageState['invoiceSettings'] }

/** Rebuilds the invoice letterhead from the settings and the payment methods. */
function refreshLetterhead(store: BusinessStore): void {
  const s = store as LetterheadStore
  s.invoiceSettings = invoiceSettingsFrom(s.posSettings, s.paymentProviders, s.model.name)
}

/** The synced collections of a point-of-sale business, declared once. */
export function posCollections() {
  return {
    activeSession: dictCollection(() => new ActiveSession()),
    posSettings: dictCollection(
      () => new PosSettings(),
      (_op, store) => {
        store.makeAdminRoutes()
        refreshLetterhead(store)
      },
    ),
    paymentProviders: recordCollection(() => new PaymentProvider(), (_op, store) => refreshLetterhead(store)),
    categories: recordCollection(() => new PosCategory()),
    customers: recordCollection(() => new PosCustomer()),
    products: recordCollection(() => new PosProduct()),
    sessions: recordCollection(() => new PosSession()),
    stocksheets: recordCollection(() => new StockSheet()),
    suppliers: recordCollection(() => new PosSupplier()),
    deliveries: recordCollection(() => new Delivery()),
    tickets: recordCollection(() => new PosTicket()),
    invoices: recordCollection(() => new PosTicket()),
    customerDeposits: recordCollection(() => new CustomerDeposit()),
    customerHolds: recordCollection(() => new CustomerHold()),
    customerHoldMovements: recordCollection(() => new HoldMovement()),
    supplierPayments: recordCollection(() => new SupplierPayment()),
    smsTemplates: recordCollection(() => new SmsTemplate()),
  }
}

/** The store of a business of module type `SUITE_USER_POS`. */
export function createPosBusiness(ctx: BusinessStoreContext, env: PosEnvironment = browserPosEnvironment()) {
  return defineBusinessStore(ctx, {
    collections: posCollections(),
    extend: (base) => {
      const state = newPosPageState(env.now())
      // The slices are on the store before the actions are made: the record
      // editors look theirs up there.
      Object.assign(base, state)
      const store = base as typeof base & PosPageState & { processReceiptPrint(receipts: unknown): Promise<void> }
      const notifier = env.notifier

      const own = {
        makeAdminRoutes(): void {
          store.adminRoutes = posAdminRoutes(store.posSettings.stockTranferEnabled)
        },

        processMessage(code: number, _message: SFSObject): void {
          if (code === MessageCode.MESSAGE_INIT_ADMIN) store.selectedLocalPrinter = env.storage().get(localPrinterKey(store.model.id)) ?? ''
        },

        /** Prints a reply's receipts (JSON texts); never throws or rejects. */
        processReceiptPrint(receipts: unknown): Promise<void> {
          let host: ReceiptPrintHost
          try {
            host = { ...env.receiptHost(), deviceType: env.deviceType(), localPrinter: store.selectedLocalPrinter, now: env.now }
          } catch {
            return Promise.resolve()
          }
          return processReceiptPrint(receipts, host)
        },

        DECODE_TICKET_DETAILS: decodeTicketDetails,
        DECODE_DELIVERY_DETAILS: decodeDeliveryDetails,

        /** Queues an invoice or quote for printing on Letter paper, with the business's letterhead. */
        PRINT_INVOICE(data: InvoiceInput): void {
          const printData = invoicePrintData(data, store.invoiceSettings)
          env.printDocument(INVOICE_JOB, `${printData.invoiceNumber || 'invoice'}.pdf`, PageSize.LETTER, PageOrientation.Portrait, printData)
        },

        /** Today's local date, YYYY-MM-DD. */
        todayDate: (): string => todayDate(env.now()),
      }

      const editors = {
        ...makeCrudEditor(store, {
          entityName: 'suppliers',
          stateKey: 'suppliers',
          editorKey: 'supplierEditor',
          displayName: 'Supplier',
          displayProperty: 'name',
          newFunc: () => new PosSupplier(),
        }, notifier),
        ...makeCrudEditor(store, {
          entityName: 'categories',
          stateKey: 'categories',
          editorKey: 'categoryEditor',
          displayName: 'Category',
          displayProperty: 'name',
          newFunc: () => new PosCategory(),
        }, notifier),
        ...makeCrudEditor(store, {
          entityName: 'supplierPayments',
          stateKey: 'supplierPayments',
          editorKey: 'supplierPaymentEditor',
          displayName: 'Supplier Payment',
          displayProperty: 'supplier',
          newFunc: () => new SupplierPayment(),
        }, notifier),
        ...makeCrudEditor(store, {
          entityName: 'smsTemplates',
          stateKey: 'smsTemplates',
          editorKey: 'smsTemplateEditor',
          displayName: 'SMS Template',
          displayProperty: 'name',
          newFunc: () => new SmsTemplate(),
        }, notifier),
      }

      return {
        ...state,
        ...own,
        ...editors,
        ...createSaleActions(store, notifier),
        ...createBackOfficeActions(store, notifier),
        ...createDeviceActions(store, notifier, env.now),
        ...createRangeRequests(store),
        ...createInvoiceActions(store),
        ...createInventoryActions(store as unknown as InventoryStore, env),
        // Its calls of the editors and the delivery request go to the finished store.
        ...createSupplierActions(store as unknown as SupplierStore, { notifier, printDocument: env.printDocument }),
      }
    },
  })
}

export type PosBusiness = ReturnType<typeof createPosBusiness>
