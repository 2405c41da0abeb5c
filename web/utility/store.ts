// The store of a water utility business: its synced collections, the page
// state of its pages, and the actions of each concern composed from their
// modules (record editors, meter photo, print, bulk SMS, range requests).
// What it needs of the page (toasts, the clock, the print pipeline, the
// upload) comes in as an environment, so that tests run it against fakes.
import type { BusinessStoreContext } from '../foundation/business/types'
import { defineBusinessStore, type BusinessStore } from '../foundation/business/store'
import type { CrudNotifier } from '../foundation/editor/index'
import { useTlrState } from '../foundation/state/tlrState'
import { utilityCollections } from './collections'
import { newUtilityPageState, type UtilityPageState } from './pageState'
import { createUtilityEditors, newEditorFields, type EditorFields } from './editors'
import { createReadingPhotoActions, newReadingPhotoState, type ImageUpload, type ReadingPhotoState } from './readingPhoto'
import { createPrintActions, type PrintDocument } from './printActions'
import { createBulkSmsActions, newBulkSmsState, type BulkSmsState } from './bulkSms'
import { createRangeRequests } from './rangeRequests'
import { UTILITY_ADMIN_ROUTES } from './sidebar'

/** What the store needs of the page and the rest of the client. */
export interface UtilityEnvironment {
  notifier(): CrudNotifier
  now(): Date
  /** The print pipeline's queue. */
  printDocument: PrintDocument
  /** Uploads a WebP image of a business and gives its stored path; the foundation's upload by default. */
  upload?: ImageUpload
}

export function browserUtilityEnvironment(): UtilityEnvironment {
  return {
    notifier: () => useTlrState().comm,
    now: () => new Date(),
    printDocument: (...args) => useTlrState().printer.printDocument(...args),
  }
}

/** The store of a business of module type `SUITE_USER_UTILITY`. */
export function createUtilityBusiness(ctx: BusinessStoreContext, env: UtilityEnvironment = browserUtilityEnvironment()) {
  return defineBusinessStore(ctx, {
    collections: utilityCollections(),
    extend: (base) => {
      const state = { ...newUtilityPageState(env.now()), ...newEditorFields(), ...newReadingPhotoState(), ...newBulkSmsState() }
      // The editor states are on the store before the editors are made: they look theirs up there.
      Object.assign(base, state)
      const store = base as typeof base & UtilityPageState & EditorFields & ReadingPhotoState & BulkSmsState
      const notifier = env.notifier

      const own = {
        makeAdminRoutes(): void {
          store.adminRoutes = UTILITY_ADMIN_ROUTES.map((r) => ({ ...r }))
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

        processMessage(): void {},
      }

      return {
        ...state,
        ...createUtilityEditors(store, notifier, env.now),
        ...own,
        ...createReadingPhotoActions(store, notifier, env),
        ...createPrintActions(store, notifier, env.printDocument),
        ...createBulkSmsActions(store, notifier),
        ...createRangeRequests(store, env.now),
      }
    },
  })
}

export type UtilityBusiness = ReturnType<typeof createUtilityBusiness>
export type { BusinessStore }
