// The payments business: the company's payment methods, their live
// configuration, the transactions the service records, pending requests,
// the SMS gateway phones and their messages, with one page state per method
// so that every transaction page keeps its filters while the user moves
// about. All updates arrive as store syncs.
import type { BusinessStoreContext } from '../foundation/business/types'
import { StoreOp } from '../foundation/business/types'
import { defineBusinessStore, recordCollection, recordCollectionByText, type BusinessStore } from '../foundation/business/store'
import { useTlrState } from '../foundation/state/tlrState'
import {
  PaymentCategory,
  PaymentProvider,
  PaymentTransaction,
  ProviderConfig,
  SmsGatewayDevice,
  SmsMessage,
  TempTransaction,
} from './records'
import { newProviderPageState, newWhatsappPageState, type ProviderPageState, type WhatsappPageState } from './pageState'
import { createPaymentActions } from './actions'
import type { WhatsAppContact, WhatsAppDevice, WhatsAppMessage } from './whatsapp'
import { PAYMENTS_SIDEBAR } from './sidebars'
import type { OutcomeNotifier } from '../foundation/business/requestOutcome'

/** A page state for every provider that has none; existing ones (and those of removed providers) stay. */
function addPageStates(store: BusinessStore): void {
  const { providerModels, providerObjects } = store as unknown as {
    providerModels: Map<number, PaymentProvider>
    providerObjects: Map<number, ProviderPageState>
  }
  for (const id of providerModels.keys()) {
    if (!providerObjects.has(id)) providerObjects.set(id, newProviderPageState())
  }
}

/** The synced collections of the payments business. */
export function paymentsCollections() {
  return {
    categories: recordCollection(() => new PaymentCategory()),
    providerModels: recordCollection(
      () => new PaymentProvider(),
      (op, store) => {
        if (op === StoreOp.STORE_UPSERT) addPageStates(store)
      },
    ),
    providerConfigs: recordCollection(() => new ProviderConfig()),
    transactions: recordCollection(() => new PaymentTransaction()),
    tempTransactions: recordCollection(() => new TempTransaction()),
    devices: recordCollection(() => new SmsGatewayDevice()),
    smsMessages: recordCollectionByText(() => new SmsMessage()),
  }
}

/** The store of a business of module type `SUITE_USER_PAYMENTS`. */
export function createPaymentsBusiness(ctx: BusinessStoreContext, notifier: () => OutcomeNotifier = () => useTlrState().comm) {
  return defineBusinessStore(ctx, {
    collections: paymentsCollections(),
    extend: (store) => {
      const members = {
        /** Provider id → its page state; entries are never removed. */
        providerObjects: new Map<number, ProviderPageState>(),
        whatsappDevices: new Map<number, WhatsAppDevice>(),
        whatsappContacts: new Map<number, WhatsAppContact>(),
        whatsappMessages: new Map<number, WhatsAppMessage>(),
        /** Device id → its chat state. */
        whatsappObjects: new Map<number, WhatsappPageState>([[1, newWhatsappPageState()]]),
        makeAdminRoutes() {
          store.adminRoutes = PAYMENTS_SIDEBAR.map((r) => ({ ...r }))
        },
      }
      // The actions read the maps through the finished (reactive) store.
      const actions = createPaymentActions(store as typeof store & typeof members, notifier)
      return { ...members, ...actions }
    },
  })
}

export type PaymentsBusiness = ReturnType<typeof createPaymentsBusiness>
