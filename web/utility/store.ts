// The store of a water utility business: its customers, meter readings,
// customer payments and SMS templates as the service syncs them, the page
// state of every utility page, the record editors, the meter photo and
// camera state of the reading form, the print actions and the bulk SMS
// requests. What it needs of the page (toasts, the clock, the print
// pipeline) comes in as an environment, so that tests run it against fakes.
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import type { BusinessStoreContext } from '../foundation/business/types'
import { crudMessage, defineBusinessStore, recordCollection, type BusinessStore } from '../foundation/business/store'
import { DataRequest, sendStoreDataRequest } from '../foundation/business/dataRequest'
import { makeCrudEditor, newEditorState, type CrudEditorState, type CrudNotifier } from '../foundation/editor/index'
import type { PageOrientation, PageSize } from '../foundation/print/printerState'
import { formatDateTime, formatLocalDate } from '../foundation/format/date'
import { useTlrState } from '../foundation/state/tlrState'
import { SmsTemplate, UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { newUtilityPageState, type UtilityPageState } from './pageState'
import { letterheadSettingsOf, utilityLetterhead, type UtilityLetterhead } from './letterhead'
import { paymentReceiptJob, waterBillJob, type PaymentReceipt, type PrintJobRequest, type WaterBill } from './printing'
import { uploadImage } from '../foundation/format/media'
import { copyRecord } from '../foundation/records/wire'
import { StoreOp } from '../foundation/business/types'
import { recompute, waterBillFor } from './readings'
import { generatedReference, receiptFor } from './paymentList'
import { dataUrlBytes } from './meterPhoto'
import { UTILITY_ADMIN_ROUTES } from './sidebar'
import { sendWithOutcome } from '../foundation/business/requestOutcome'

export const NO_RECIPIENTS_ERROR = 'No customers to send to'
/** The day customer records are fetched from when one customer is opened. */
export const HISTORY_START = '2020-01-01'
export const PHOTO_MISSING = 'Take or select a photo of the meter, and upload it, before saving.'
export const METHOD_MISSING = 'Select a payment method.'
/** The upload prefix of meter photos. */
export const READING_PHOTO_PREFIX = 'reading'

/** What the store needs of the page and the rest of the client. */
export interface UtilityEnvironment {
  notifier(): CrudNotifier
  now(): Date
  /** The print pipeline's queue. */
  printDocument(name: string, filename: string, pageSize: PageSize, orientation: PageOrientation, data: unknown): void
  /** Uploads a WebP image of a business and gives its stored path; the foundation's upload by default. */
  upload?(businessId: number, prefix: string, image: Uint8Array): Promise<string>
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

      function bulkSms(
        type: 'custom' | 'billing',
        message: string,
        customerIds: readonly number[],
        title: string,
        success: string,
        settled?: (ok: boolean) => void,
      ): void {
        store.isSendingUtilityBulkSms = true
        const o = new SFSObject()
        o.putLongArray('customers', [...customerIds])
        o.putUtfString('message', message)
        o.putUtfString('type', type)
        sendWithOutcome(store, notifier, MessageCode.MESSAGE_UTILITY_BULK_SMS, o, {
          title,
          success,
          done: () => (store.isSendingUtilityBulkSms = false),
          succeeded: () => settled?.(true),
          failed: () => settled?.(false),
        })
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

        /** Sends one message to the customers; `settled` hears whether the service took it. */
        API_BULK_UTILITY_SMS(message: string, customerIds: readonly number[], settled?: (ok: boolean) => void): void {
          bulkSms('custom', message, customerIds, 'Utility Bulk SMS', 'SMS queued successfully!', settled)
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

        /**
         * Sends range requests; `done` runs once, when every one of them has
         * ended, whatever the outcome (a request not sent counts as ended).
         */
        RANGE_REQUESTS(requests: readonly DataRequest[], done: () => void = () => {}): void {
          let open = requests.length
          const ended = () => {
            if (--open === 0) done()
          }
          if (open === 0) return done()
          for (const r of requests) if (sendStoreDataRequest(store, r, ended) === 0) ended()
        },

        /** Fetches the readings of one customer since 2020 not held yet, for the reading form's previous reading. */
        LOAD_READING_CUSTOMER(customerId: number, done: () => void): void {
          const request = new DataRequest()
          request.keys = ['utilityReadings']
          request.filters = [customerId]
          request.existingKeys = [...store.utilityReadings.values()].filter((r) => r.cid === customerId).map((r) => r.id)
          request.startDate = `${HISTORY_START} 00:00:00`
          request.endDate = formatDateTime(env.now())
          if (sendStoreDataRequest(store, request, done) === 0) done()
        },

        /** Uploads the preview of the meter photo; on success it becomes the reading's photo. */
        async UPLOAD_READING_PHOTO(businessId: number): Promise<void> {
          const preview = store.readingPhotoPreview
          if (preview === '' || store.isUploadingReadingPhoto) return
          store.isUploadingReadingPhoto = true
          const upload = env.upload ?? ((id, prefix, image) => uploadImage({ businessId: id, prefix, image }))
          try {
            const path = await upload(businessId, READING_PHOTO_PREFIX, dataUrlBytes(preview))
            const item = store.utilityReadingEditor.editingItem
            if (item) item.photo = path
            if (store.readingPhotoPreview === preview) store.readingPhotoPreview = ''
            notifier().postNotificationSuccess('Upload Photo', 'Photo uploaded successfully')
          } catch {
            notifier().postNotificationError('Upload Photo', 'Photo upload failed. Please try again.')
          } finally {
            store.isUploadingReadingPhoto = false
          }
        },

        /** Saves the reading in the editor; one without a photo is never sent. */
        SAVE_UTILITY_READING(): void {
          const item = store.utilityReadingEditor.editingItem
          if (!item) return
          if (item.photo.trim() === '') {
            notifier().postNotificationError('Meter Photo', PHOTO_MISSING)
            return
          }
          recompute(item)
          if (item.id === 0 && item.created === '') item.created = formatDateTime(env.now())
          editors.API_SAVE_UTILITY_READING()
        },

        /** Saves the payment in the editor: a blank reference is generated, a blank time is now. */
        SAVE_UTILITY_CUSTOMER_PAYMENT(): void {
          const item = store.utilityCustomerPaymentEditor.editingItem
          if (!item) return
          if (item.method === 0) {
            notifier().postNotificationError('Payment Method', METHOD_MISSING)
            return
          }
          const now = env.now()
          if (item.reference.trim() === '') item.reference = generatedReference(now.getTime())
          if (item.completed.trim() === '') item.completed = formatDateTime(now)
          if (item.id === 0 && item.created === '') item.created = item.completed
          editors.API_SAVE_UTILITY_CUSTOMER_PAYMENT()
        },

        /** The water bill of a reading held in the store. */
        PRINT_READING_BILL(readingId: number): void {
          const r = store.utilityReadings.get(readingId)
          if (!r) return notifier().postNotificationError('Error', 'Invoice not found')
          const c = store.utilityCustomers.get(r.cid)
          if (!c) return notifier().postNotificationError('Error', 'Customer not found')
          own.PRINT_WATER_BILL(waterBillFor(r, c))
        },

        /** The receipt of a payment held in the store, paid by the method named. */
        PRINT_RECEIPT_FOR(paymentId: number, method: string): void {
          const p = store.utilityCustomerPayments.get(paymentId)
          if (!p) return notifier().postNotificationError('Error', 'Payment not found')
          const c = store.utilityCustomers.get(p.cid)
          if (!c) return notifier().postNotificationError('Error', 'Customer not found')
          own.PRINT_PAYMENT_RECEIPT(receiptFor(p, c, method))
        },

        /** Marks a payment deleted (after a confirmation) or restores it; the record stays either way. */
        SET_PAYMENT_DELETED(paymentId: number, deleted: boolean): void {
          const send = () => {
            const held = store.utilityCustomerPayments.get(paymentId)
            if (!held) return notifier().postNotificationError('Error', 'Payment not found')
            const copy = copyRecord(held, () => new UtilityCustomerPayment())
            copy.deleted = deleted
            sendWithOutcome(store, notifier, MessageCode.MESSAGE_STORE_CRUD_REQUEST, crudMessage(store, StoreOp.STORE_UPSERT, 'utilityCustomerPayments', copy), {
              title: deleted ? 'Payment Deleted' : 'Payment Restored',
              success: deleted ? 'Payment has been marked as deleted.' : 'Payment has been restored.',
              failureTitle: deleted ? 'Delete Error' : 'Restore Error',
            })
          }
          if (!store.utilityCustomerPayments.has(paymentId)) return notifier().postNotificationError('Error', 'Payment not found')
          if (!deleted) return send()
          notifier().postConfirmNotification(
            'warning',
            'Delete Payment?',
            'This will mark the payment as deleted. You can restore it later if needed.',
            send,
            () => {},
          )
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
          displayProperty: 'rdate',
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
