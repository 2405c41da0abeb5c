// The rental business: buildings, units and their rent history, tenants,
// rent payments, penalties, repair requests, unit types and SMS templates,
// kept by the service's pushes; the forms and views of the rental pages; the
// sidebar; one action per request. Everything outside the store (toasts,
// printing, saving documents) comes in as an environment.
import type { BusinessStoreContext } from '../foundation/business/types'
import { defineBusinessStore, recordCollection } from '../foundation/business/store'
import { makeCrudEditor } from '../foundation/editor/crudEditor'
import { useTlrState } from '../foundation/state/tlrState'
import { saveDocument } from '../foundation/desktop/downloadToast'
import { RentPayment, RentalBuilding, RentalTenant, RentalUnit, RepairRequest, SmsTemplate, TenantPenalty, UnitRent, UnitType } from './records'
import { createRentalActions, type RentalEnv } from './actions'
import { createViewActions, newRentalState } from './state'
import { isActiveTenant } from './time'
import { downloadBytes } from './download'
import { RENTAL_SIDEBAR } from './sidebar'

/** The synced collections of a rental business, all keyed by number. */
export function rentalCollections() {
  return {
    buildings: recordCollection(() => new RentalBuilding()),
    units: recordCollection(() => new RentalUnit()),
    tenants: recordCollection(() => new RentalTenant()),
    payments: recordCollection(() => new RentPayment()),
    penalties: recordCollection(() => new TenantPenalty()),
    repairs: recordCollection(() => new RepairRequest()),
    unitTypes: recordCollection(() => new UnitType()),
    smsTemplates: recordCollection(() => new SmsTemplate()),
    unitRents: recordCollection(() => new UnitRent()),
  }
}

export function browserRentalEnv(): RentalEnv {
  return {
    postNotificationSuccess: (title, message) => useTlrState().comm.postNotificationSuccess(title, message),
    postNotificationError: (title, message) => useTlrState().comm.postNotificationError(title, message),
    printDocument: (...args) => useTlrState().printer.printDocument(...args),
    saveDocument,
    downloadFile: downloadBytes,
  }
}

/** The store of a business of module type `SUITE_USER_TENANT`. */
export function createRentalBusiness(ctx: BusinessStoreContext, env: () => RentalEnv = browserRentalEnv) {
  return defineBusinessStore(ctx, {
    collections: rentalCollections(),
    extend: (store) => {
      const state = newRentalState()
      // The actions and views read the finished (reactive) store.
      const full = store as typeof store & typeof state
      Object.assign(store, state)
      const notifier = () => {
        const e = env()
        return { ...e, postConfirmNotification: useTlrState().comm.postConfirmNotification }
      }
      const editors = {
        ...makeCrudEditor(store, { entityName: 'smsTemplates', stateKey: 'smsTemplates', editorKey: 'smsTemplateEditor', displayName: 'SMS Template', displayProperty: 'name', newFunc: () => new SmsTemplate() }, notifier),
        ...makeCrudEditor(store, { entityName: 'unitTypes', stateKey: 'unitTypes', editorKey: 'unitTypeEditor', displayName: 'Unit Type', displayProperty: 'name', newFunc: () => new UnitType() }, notifier),
        ...makeCrudEditor(store, { entityName: 'unitRents', stateKey: 'unitRents', editorKey: 'unitRentEditor', displayName: 'Unit Rent', displayProperty: 'cost', newFunc: () => new UnitRent() }, notifier),
        ...makeCrudEditor(store, { entityName: 'penalties', stateKey: 'penalties', editorKey: 'penaltyEditor', displayName: 'Penalty', displayProperty: 'amount', newFunc: () => new TenantPenalty() }, notifier),
      }
      return {
        ...state,
        ...editors,
        ...createRentalActions(full, env),
        ...createViewActions(full),
        isActiveTenant,
        processMessage() {},
        makeAdminRoutes() {
          store.adminRoutes = RENTAL_SIDEBAR.map((r) => ({ ...r, children: 'children' in r ? r.children.map((c) => ({ ...c })) : undefined }))
        },
      }
    },
  })
}

export type RentalBusiness = ReturnType<typeof createRentalBusiness>
