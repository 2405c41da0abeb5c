// The store of a water utility business: its customers, meter readings,
// customer payments and SMS templates as the service syncs them, the page
// state of every utility page, the record editors, the meter photo and
// camera state of the reading form, the print actions and the bulk SMS
// requests. What it needs of the page (toasts, the clock, the print
// pipeline) comes in as an environment, so that tests run it against fakes.
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import type { BusinessStoreContext } from '../foundation/business/types'
import { defineBusinessStore, recordCollection, type BusinessStore } from '../foundation/business/store'
import { DataRequest, sendStoreDataRequest } from '../foundation/business/dataRequest'
import { makeCrudEditor, newEditorState, type CrudEditorState, type CrudNotifier } from '../foundation/editor/index'
import type { PageOrientation, PageSize } from '../foundation/print/printerState'
import { formatDateTime, formatLocalDate } from '../foundation/format/date'
import { useTlrState } from '../foundation/state/tlrState'
import { SmsTemplate, UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { newUtilityPageState, type UtilityPageState } from './pageState'
import { letterheadSettingsOf, utilityLetterhead, type UtilityLetterhead } from './letterhead'
import { paymentReceiptJob, waterBillJob, type PaymentReceipt, type PrintJobRequest, type WaterBill } from './printing'

export const NOT_SENT_ERROR = 'Not connected to the service.'
export const NO_RECIPIENTS_ERROR = 'No customers to send to'
/** The day customer records are fetched from when one customer is opened. */
export const HISTORY_START = '2020-01-01'

/** What the store needs of the page and the rest of the client. */
export interface UtilityEnvironment {
  notifier(): CrudNotifier
  now(): Date
  /** The print pipeline's queue. */
  printDocument(name: string, filename: string, pageSize: PageSize, orientation: PageOrientation, data: unknown): void
}

export function browserUtilityEnvironment(): UtilityEnvironment {
  return {
    notifier: () => useTlrState().comm,
    now: () => new Date(),
    printDocument: (...args) => useTlrState().printer.printDocument(...args),
  }
}

/** The synced collections of a utility business, declared once. */
export function utilityCollections() {
  return {
    utilityCustomers: recordCollection(() => new UtilityCustomer()),
    utilityReadings: recordCollection(() => new UtilityReading()),
    utilityCustomerPayments: recordCollection(() => new UtilityCustomerPayment()),
    smsTemplates: recordCollection(() => new SmsTemplate()),
  }
}

export const UTILITY_ADMIN_ROUTES = [
  { id: 'dashboard', icon: '📊', label: 'Dashboard', active: true },
  { id: 'customers', icon: '👥', label: 'Customers', active: true },
  { id: 'readings', icon: '📄', label: 'Invoices', active: true },
  { id: 'payments', icon: '💰', label: 'Payments', active: true },
  { id: 'paybills', icon: '🏦', label: 'Paybills', active: true },
  { id: 'chat', icon: '📨', label: 'AI Chat', active: true },
  { id: 'sms', icon: '📩', label: 'SMS Center', active: true },
] as const

interface EditorFields {
  utilityCustomerEditor: CrudEditorState<UtilityCustomer>
  utilityReadingEditor: CrudEditorState<UtilityReading>
  utilityCustomerPaymentEditor: CrudEditorState<UtilityCustomerPayment>
  smsTemplateEditor: CrudEditorState<SmsTemplate>
  isSavingUtilityCustomer: boolean
  isDeletingUtilityCustomer: boolean
  isSavingUtilityReading: boolean
  isDeletingUtilityReading: boolean
  isSavingUtilityCustomerPayment: boolean
  isDeletingUtilityCustomerPayment: boolean
  isSavingSmsTemplate: boolean
  isDeletingSmsTemplate: boolean
}

function newEditorFields(): EditorFields {
  return {
    utilityCustomerEditor: newEditorState(),
    utilityReadingEditor: newEditorState(),
    utilityCustomerPaymentEditor: newEditorState(),
    smsTemplateEditor: newEditorState(),
    isSavingUtilityCustomer: false,
    isDeletingUtilityCustomer: false,
    isSavingUtilityReading: false,
    isDeletingUtilityReading: false,
    isSavingUtilityCustomerPayment: false,
    isDeletingUtilityCustomerPayment: false,
    isSavingSmsTemplate: false,
    isDeletingSmsTemplate: false,
  }
}

/** The store of a business of module type `SUITE_USER_UTILITY`. */
export function createUtilityBusiness(ctx: BusinessStoreContext, env: UtilityEnvironment = browserUtilityEnvironment()) {
  return defineBusinessStore(ctx, {
    collections: utilityCollections(),
    extend: (base) => {
      const state = { ...newUtilityPageState(env.now()), ...newEditorFields() }
      // The editor states are on the store before the editors are made: they look theirs up there.
      Object.assign(base, state)
      const store = base as typeof base & UtilityPageState & EditorFields
      const notifier = env.notifier
      const queue = (job: PrintJobRequest) => env.printDocument(job.name, job.filename, job.pageSize, job.orientation, job.data)

      function bulkSms(type: 'custom' | 'billing', message: string, customerIds: readonly number[], title: string, success: string): void {
        store.isSendingUtilityBulkSms = true
        const o = new SFSObject()
        o.putLongArray('customers', [...customerIds])
        o.putUtfString('message', message)
        o.putUtfString('type', type)
        const fail = (error: string | null) => {
          store.isSendingUtilityBulkSms = false
          notifier().postNotificationError(title, error ?? '')
        }
        const id = store.GLOBAL_REQUEST(
          MessageCode.MESSAGE_UTILITY_BULK_SMS,
          o,
          () => {
            store.isSendingUtilityBulkSms = false
            notifier().postNotificationSuccess(title, success)
          },
          fail,
        )
        if (id === 0) fail(NOT_SENT_ERROR)
      }

      const own = {
        makeAdminRoutes(): void {
          store.adminRoutes = UTILITY_ADMIN_ROUTES.map((r) => ({ ...r }))
        },

        /** The letterhead of this business for its printouts. */
        letterhead(): UtilityLetterhead {
          return utilityLetterhead(store.model.name, letterheadSettingsOf(store.model.id))
        },

        /** A new reading: today's local date at midnight, no customer. */
        OPEN_UTILITY_READING_EDITOR_CREATE(): void {
          const reading = new UtilityReading()
          reading.rdate = `${formatLocalDate(env.now())} 00:00:00`
          store.utilityReadingEditor.isVisible = true
          store.utilityReadingEditor.isEditing = false
          store.utilityReadingEditor.editingItem = reading
        },

        /** Keeps a photo just taken and closes the camera. */
        setReadingPhotoPreview(dataUrl: string): void {
          store.readingPhotoPreview = dataUrl
          store.cameraActive = false
          store.videoConstraints = null
        },

        clearReadingPhotoPreview(): void {
          store.readingPhotoPreview = ''
        },

        /** Opens the camera facing the given way (the back camera unless "user"), or closes it. */
        toggleReadingCamera(facing: 'user' | 'environment' = 'environment'): void {
          if (store.cameraActive) {
            store.cameraActive = false
            store.videoConstraints = null
            return
          }
          store.cameraActive = true
          store.videoConstraints = facing === 'user' ? { facingMode: 'user' } : { facingMode: { exact: 'environment' } }
        },

        PRINT_WATER_BILL(bill: WaterBill): void {
          queue(waterBillJob(bill, own.letterhead()))
          notifier().postNotificationSuccess('Print Queued', 'Water bill sent to printer')
        },

        PRINT_PAYMENT_RECEIPT(receipt: PaymentReceipt): void {
          queue(paymentReceiptJob(receipt, own.letterhead()))
          notifier().postNotificationSuccess('Print Queued', 'Payment receipt sent to printer')
        },

        API_BULK_UTILITY_SMS(message: string, customerIds: readonly number[]): void {
          bulkSms('custom', message, customerIds, 'Utility Bulk SMS', 'SMS queued successfully!')
        },

        /** The billing SMS to these customers; with none, says so and sends nothing. */
        API_BULK_UTILITY_BILLING_SMS(customerIds: readonly number[]): void {
          if (customerIds.length === 0) {
            notifier().postNotificationError('Billing SMS', NO_RECIPIENTS_ERROR)
            return
          }
          bulkSms('billing', '', customerIds, 'Billing SMS', 'Billing SMS queued successfully!')
        },

        /** Shows one customer's account, from its first tab and pages. */
        OPEN_UTILITY_CUSTOMER_DETAIL(customerId: number): void {
          Object.assign(store.actions.customerDetail, { selectedCustomerId: customerId, activeTab: 'invoices', invoicesCurrentPage: 1, paymentsCurrentPage: 1 })
          store.actions.customerView = 'detail'
        },

        CLOSE_UTILITY_CUSTOMER_DETAIL(): void {
          store.actions.customerView = 'list'
          store.actions.customerDetail.selectedCustomerId = null
        },

        /**
         * Fetches one customer's readings and payments since 2020 that are
         * not held yet; `done` runs for each collection when its request
         * ends, whatever the outcome (the tabs then show what is held).
         */
        LOAD_CUSTOMER_HISTORY(customerId: number, done: (collection: 'utilityReadings' | 'utilityCustomerPayments') => void): void {
          const now = formatDateTime(env.now())
          const held = { utilityReadings: store.utilityReadings, utilityCustomerPayments: store.utilityCustomerPayments } as const
          for (const name of ['utilityReadings', 'utilityCustomerPayments'] as const) {
            const request = new DataRequest()
            request.keys = [name]
            request.filters = [customerId]
            request.existingKeys = [...held[name].values()].filter((r) => r.cid === customerId).map((r) => r.id)
            request.startDate = `${HISTORY_START} 00:00:00`
            request.endDate = now
            if (sendStoreDataRequest(store, request, () => done(name)) === 0) done(name)
          }
        },

        processMessage(): void {},
      }

      const editors = {
        ...makeCrudEditor(store, {
          entityName: 'utilityCustomers',
          stateKey: 'utilityCustomers',
          editorKey: 'utilityCustomerEditor',
          displayName: 'Utility Customer',
          displayProperty: 'name',
          newFunc: () => new UtilityCustomer(),
        }, notifier),
        ...makeCrudEditor(store, {
          entityName: 'utilityReadings',
          stateKey: 'utilityReadings',
          editorKey: 'utilityReadingEditor',
          displayName: 'Utility Reading',
          displayProperty: 'readingDate',
          newFunc: () => new UtilityReading(),
        }, notifier),
        ...makeCrudEditor(store, {
          entityName: 'utilityCustomerPayments',
          stateKey: 'utilityCustomerPayments',
          editorKey: 'utilityCustomerPaymentEditor',
          displayName: 'Utility Customer Payment',
          displayProperty: 'amount',
          newFunc: () => new UtilityCustomerPayment(),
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

      return { ...state, ...editors, ...own }
    },
  })
}

export type UtilityBusiness = ReturnType<typeof createUtilityBusiness>
export type { BusinessStore }
