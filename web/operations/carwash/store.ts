// The car-wash business: the washes, price list and washers as the service
// syncs them, the new-wash form with its photo (kept in the store so that a
// half-filled wash survives navigation), the dashboard's date range, the
// editors of services and washers, and the requests that record a wash,
// correct it, send its receipt and set its payment status.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStoreContext } from '../../foundation/business/types'
import { defineBusinessStore, recordCollection } from '../../foundation/business/store'
import { makeCrudEditor, newEditorState, type CrudEditorState } from '../../foundation/editor/index'
import { uploadImage } from '../../foundation/format/media'
import type { DateRangeFilter } from '../../foundation/format/date'
import { browserOperationsEnvironment, sendWithOutcome, type OperationsEnvironment } from '../requests'
import { WashEntry, WashService, Washer } from './records'
import { dataUrlBytes } from './photo'
import { washReady, washReceiptData, type WashEntryView, type WashLetterhead } from './washes'
import letterheads from './letterheads.json'
import { CARWASH_ADMIN_ROUTES } from '../sidebars'

export const WASH_PHOTO_PREFIX = 'wash'
export const FORM_INCOMPLETE = 'Please fill all fields correctly and upload the photo'
export const NAME_FOR_RECEIPT = 'Please enter a name for the receipt'
export const UPLOAD_FAILED = 'Photo upload failed. Please try again.'

export interface CarwashEnvironment extends OperationsEnvironment {
  /** Uploads a WebP image of a business and gives its stored path; the foundation's upload by default. */
  upload?(businessId: number, prefix: string, image: Uint8Array): Promise<string>
}

export function carwashCollections() {
  return {
    washManual: recordCollection(() => new WashEntry()),
    washServices: recordCollection(() => new WashService()),
    washWashers: recordCollection(() => new Washer()),
  }
}

export interface CarwashState {
  carWashForm: WashEntry
  /** Data address of the scaled photo; "" when none. */
  photoPreview: string
  cameraActive: boolean
  isUploadingPhoto: boolean
  submittingCreateWash: boolean
  submittingUpdateWash: boolean
  submittingPrintReceipt: boolean
  submittingUpdatePayment: boolean
  customDateRange: DateRangeFilter
  washServiceEditor: CrudEditorState<WashService>
  washWasherEditor: CrudEditorState<Washer>
  isSavingWashService: boolean
  isDeletingWashService: boolean
  isSavingWashWasher: boolean
  isDeletingWashWasher: boolean
}

export function newCarwashState(): CarwashState {
  return {
    carWashForm: new WashEntry(),
    photoPreview: '',
    cameraActive: false,
    isUploadingPhoto: false,
    submittingCreateWash: false,
    submittingUpdateWash: false,
    submittingPrintReceipt: false,
    submittingUpdatePayment: false,
    customDateRange: { timeFilter: 'today', startDate: '', endDate: '' },
    washServiceEditor: newEditorState(),
    washWasherEditor: newEditorState(),
    isSavingWashService: false,
    isDeletingWashService: false,
    isSavingWashWasher: false,
    isDeletingWashWasher: false,
  }
}

/** The letterhead of a car-wash business: its name, and the address and phone the deployment sets for it. */
export function carwashLetterhead(businessId: number, name: string, table: Readonly<Record<string, { address?: string; phone?: string }>> = letterheads): WashLetterhead {
  const set = Object.hasOwn(table, String(businessId)) ? table[String(businessId)] : {}
  return { businessName: name, businessAddress: set.address ?? '', businessPhone: set.phone ?? '' }
}

/** The store of a business of module type `SUITE_USER_CARWASH`. */
export function createCarwashBusiness(ctx: BusinessStoreContext, env: CarwashEnvironment = browserOperationsEnvironment()) {
  const business = defineBusinessStore(ctx, {
    collections: carwashCollections(),
    extend: (base) => {
      const state = newCarwashState()
      // The editors look their state up on the store, so it is there before they are made.
      Object.assign(base, state)
      const store = base as typeof base & CarwashState
      const notifier = env.notifier

      const own = {
        makeAdminRoutes(): void {
          store.adminRoutes = CARWASH_ADMIN_ROUTES.map((r) => ({ ...r, children: 'children' in r ? r.children.map((c) => ({ ...c })) : undefined }))
        },

        setPhotoPreview(dataUrl: string): void {
          store.photoPreview = dataUrl
          store.cameraActive = false
        },

        clearPhotoPreview(): void {
          store.photoPreview = ''
        },

        /** Uploads the preview; the form keeps the stored path. A failure keeps the preview for another try. */
        async UPLOAD_WASH_PHOTO(businessId: number): Promise<void> {
          const preview = store.photoPreview
          if (preview === '' || store.isUploadingPhoto) return
          store.isUploadingPhoto = true
          const upload = env.upload ?? ((id, prefix, image) => uploadImage({ businessId: id, prefix, image }))
          try {
            if (!preview.startsWith('data:image/webp;')) throw new Error('not a WebP picture')
            const path = await upload(businessId, WASH_PHOTO_PREFIX, dataUrlBytes(preview))
            store.carWashForm.photo = path
            notifier().postNotificationSuccess('Upload Photo', 'Photo uploaded successfully')
          } catch {
            notifier().postNotificationError('Upload Photo', UPLOAD_FAILED)
          } finally {
            store.isUploadingPhoto = false
          }
        },

        /** Both the preview and the uploaded path go, so another photo can be taken. */
        changePhoto(): void {
          store.photoPreview = ''
          store.carWashForm.photo = ''
        },

        /** Records the form's wash; a refusal keeps the form and its uploaded photo. */
        API_CREATE_WASH(): number {
          const form = store.carWashForm
          if (!washReady(form)) {
            notifier().postNotificationError('Submit Entry', FORM_INCOMPLETE)
            return 0
          }
          const body = new SFSObject()
          body.putSFSObject('model', form.encode())
          store.submittingCreateWash = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL, body, {
            title: 'Submit Entry',
            success: 'Wash entry created successfully',
            done: () => void (store.submittingCreateWash = false),
            succeeded: () => {
              store.carWashForm = new WashEntry()
              store.photoPreview = ''
            },
          })
        },

        /** Sends a corrected wash; `saved` runs only once the service has taken it. */
        API_UPDATE_WASH(entry: WashEntry, saved: () => void = () => {}): number {
          const body = new SFSObject()
          body.putSFSObject('model', entry.encode())
          store.submittingUpdateWash = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL, body, {
            title: 'Update Entry',
            success: 'Wash entry updated successfully',
            done: () => void (store.submittingUpdateWash = false),
            succeeded: saved,
          })
        },

        /** Sends the receipt of a wash for the customer named. */
        API_PRINT_RECEIPT(entry: WashEntryView | null, customerName: string): number {
          if (!entry || customerName.trim() === '') {
            notifier().postNotificationError('Print Receipt', NAME_FOR_RECEIPT)
            return 0
          }
          const head = carwashLetterhead(store.model.id, store.model.name)
          const data = washReceiptData(entry, customerName, head, store.washServices, store.washWashers)
          const body = new SFSObject()
          body.putLong('wid', Number(entry.id))
          body.putUtfString('data', JSON.stringify(data))
          store.submittingPrintReceipt = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_CARWASH_USER_RECEIPT, body, {
            title: 'Print Receipt',
            success: 'Receipt printed successfully',
            done: () => void (store.submittingPrintReceipt = false),
          })
        },

        /** Sets the wash's payment status to the opposite of what it shows. */
        API_UPDATE_PAYMENT(entry: WashEntryView): number {
          const body = new SFSObject()
          body.putLong('wid', Number(entry.id))
          body.putBool('isPaid', !entry.isPaid)
          store.submittingUpdatePayment = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_CARWASH_PAYMENT_UPDATE, body, {
            title: 'Payment Status',
            success: 'Payment status updated successfully',
            done: () => void (store.submittingUpdatePayment = false),
          })
        },

        processMessage(): void {},
      }

      const editors = {
        ...makeCrudEditor(store, {
          entityName: 'washServices',
          stateKey: 'washServices',
          editorKey: 'washServiceEditor',
          displayName: 'Wash Service',
          displayProperty: 'name',
          newFunc: () => new WashService(),
        }, notifier),
        ...makeCrudEditor(store, {
          entityName: 'washWashers',
          stateKey: 'washWashers',
          editorKey: 'washWasherEditor',
          displayName: 'Washer',
          displayProperty: 'name',
          newFunc: () => new Washer(),
        }, notifier),
      }
      return { ...state, ...editors, ...own }
    },
  })
  // The editor sets its flags under the collection's names; these read them
  // under the names of the editors' forms.
  for (const [alias, flag] of [
    ['isSavingWASH_SERVICE', 'isSavingWashService'],
    ['isDeletingWASH_SERVICE', 'isDeletingWashService'],
    ['isSavingWASH_WASHER', 'isSavingWashWasher'],
    ['isDeletingWASH_WASHER', 'isDeletingWashWasher'],
  ] as const) {
    Object.defineProperty(business, alias, { get: () => business[flag], enumerable: false, configurable: true })
  }
  return business as typeof business & { readonly isSavingWASH_SERVICE: boolean; readonly isDeletingWASH_SERVICE: boolean; readonly isSavingWASH_WASHER: boolean; readonly isDeletingWASH_WASHER: boolean }
}

export type CarwashBusiness = ReturnType<typeof createCarwashBusiness>
