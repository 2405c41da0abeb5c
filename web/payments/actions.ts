// The payment commands pages send through the payments store. Each builds a
// typed object, sends it stamped with the store's business, and on the reply
// clears its busy flag and reports the outcome in a toast. Nothing changes in
// the store here: the service pushes what changed.
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { putTextField } from '../foundation/records/wire'
import type { BusinessStore } from '../foundation/business/store'
import { TempTransaction } from './records'
import { newWhatsappPageState, type ProviderBusyFlag, type ProviderPageState, type WhatsappPageState } from './pageState'
import { sendWithOutcome, type OutcomeNotifier, type RequestOutcome } from '../foundation/business/requestOutcome'


/** What the actions need of the payments store. */
export interface PaymentActionsStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  providerObjects: Map<number, ProviderPageState>
  whatsappObjects: Map<number, WhatsappPageState>
}

export const INVALID_PIN_ERROR = 'Enter a PIN of digits only.'
export const INVALID_AMOUNT_ERROR = 'Enter an amount greater than zero.'
export const NO_FORM_ERROR = 'This payment method is not loaded yet.'

type Outcome = RequestOutcome

const isPin = (pin: number) => Number.isSafeInteger(pin) && pin >= 0
const isAmount = (amount: number) => Number.isFinite(amount) && amount > 0

export function createPaymentActions(store: PaymentActionsStore, notifier: () => OutcomeNotifier) {
  const send = (code: number, body: SFSObject, outcome: Outcome): number => sendWithOutcome(store, notifier, code, body, outcome)

  /** A refusal found here, before anything is sent: reported like the service's. */
  function fail(outcome: Outcome, error: string): void {
    outcome.done?.()
    notifier().postNotificationError(outcome.failureTitle ?? outcome.title, error)
  }

  const clearFlag = (provider: number, flag: ProviderBusyFlag) => () => {
    const state = store.providerObjects.get(provider)
    if (state) state[flag] = false
  }

  /** A provider command of code 610: `provider`, then the fields `fill` writes. */
  function command(provider: number, flag: ProviderBusyFlag, title: string, success: string, fill: (o: SFSObject) => void, succeeded?: () => void): number {
    const body = new SFSObject()
    body.putLong('provider', provider)
    fill(body)
    return send(MessageCode.MESSAGE_ADMIN_PAYMENT_COMMAND_REQUEST, body, { title, success, done: clearFlag(provider, flag), succeeded })
  }

  function transactionRequest(code: number, provider: number, tId: number, outcome: Outcome): number {
    const body = new SFSObject()
    body.putLong('provider', provider)
    body.putLong('tId', tId)
    return send(code, body, outcome)
  }

  /** A device's chat state, created when a request names a device the page has not opened yet. */
  function whatsappState(device: number): WhatsappPageState {
    let state = store.whatsappObjects.get(device)
    if (!state) {
      store.whatsappObjects.set(device, newWhatsappPageState())
      state = store.whatsappObjects.get(device)!
    }
    return state
  }

  function whatsappLoading(device: number): () => void {
    whatsappState(device).loading = true
    return () => {
      whatsappState(device).loading = false
    }
  }

  return {
    API_BALANCE_REFRESH(provider: number): number {
      return command(provider, 'submittingRefreshBalance', 'Balance Refresh', 'Balance request started succesfully!', (o) =>
        o.putUtfString('command', 'balance'),
      )
    },

    API_CONFIRM_TRANSACTION(provider: number, tId: number, tStatus: number): number {
      return command(provider, 'submittingConfirmTransaction', 'Confirm Transaction', 'Transaction updated succesfully!', (o) => {
        o.putUtfString('command', 'confirmTransaction')
        o.putInt('tStatus', tStatus)
        o.putLong('tId', tId)
      })
    },

    API_RETRY_TRANSACTION(provider: number, tId: number): number {
      return transactionRequest(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_RETRY, provider, tId, {
        title: 'Retry Transaction',
        success: 'Transaction started retry succesfully!',
        done: clearFlag(provider, 'submittingRetryTransaction'),
      })
    },

    API_CANCEL_TRANSACTION(provider: number, tId: number): number {
      return transactionRequest(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_CANCEL, provider, tId, {
        title: 'Cancel Transaction',
        success: 'Transaction canceled succesfully!',
        done: clearFlag(provider, 'submittingCancelTransaction'),
      })
    },

    /**
     * Sends the provider's page-state form as a new transaction, authorised
     * by the user's PIN. The form gives way to a new one only when the
     * service took it, so that a refused form can be corrected and sent again.
     */
    API_SUBMIT_TRANSACTION(provider: number, uPin: number): number {
      const outcome = {
        title: 'Create Transaction',
        success: 'Transaction created succesfully!',
        done: clearFlag(provider, 'submittingTransaction'),
        succeeded: () => {
          const state = store.providerObjects.get(provider)
          if (state) state.editForm = Object.assign(new TempTransaction(), { provider })
        },
      }
      const state = store.providerObjects.get(provider)
      const refused = !state ? NO_FORM_ERROR : !isPin(uPin) ? INVALID_PIN_ERROR : null
      if (!state || refused) {
        fail(outcome, refused ?? NO_FORM_ERROR)
        return 0
      }
      const body = new SFSObject()
      body.putSFSObject('model', state.editForm.encode())
      body.putInt('uPin', uPin)
      return send(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_MANUAL_CREATE, body, outcome)
    },

    API_MOVE_FLOAT(provider: number, amount: number): number {
      if (!isAmount(amount)) {
        fail({ title: 'Move Float', done: clearFlag(provider, 'submittingMoveFloat') }, INVALID_AMOUNT_ERROR)
        return 0
      }
      return command(provider, 'submittingMoveFloat', 'Move Float', 'Move float started succesfully!', (o) => {
        o.putUtfString('command', 'moveFloat')
        o.putDouble('amount', amount)
      })
    },

    /**
     * `changed` runs only once the service took the new PIN: the PINs stay
     * with the page, which keeps them for another try after a refusal.
     */
    API_CHANGE_PIN(provider: number, oldPin: number, newPin: number, changed?: () => void): number {
      if (!isPin(oldPin) || !isPin(newPin)) {
        fail({ title: 'Change PIN', done: clearFlag(provider, 'submittingChangePin') }, INVALID_PIN_ERROR)
        return 0
      }
      return command(
        provider,
        'submittingChangePin',
        'Change PIN',
        'MPESA PIN changed successfully!',
        (o) => {
          o.putInt('oldPin', oldPin)
          o.putInt('newPin', newPin)
          o.putUtfString('command', 'changeAgentPin')
        },
        changed,
      )
    },

    API_REMOVE_TRANSACTION(provider: number, tId: number): number {
      return transactionRequest(MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_REMOVE, provider, tId, {
        title: 'Remove Transaction',
        success: 'Transaction removed successfully!',
      })
    },

    /** The body is built by the claim dialog. */
    API_CLAIM_PAYMENT(body: SFSObject): number {
      return send(MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM, body, {
        title: 'Payment Claim',
        success: 'Payment claimed successfully!',
        failureTitle: 'Payment Claim Error',
      })
    },

    API_REMOVE_CLAIM(body: SFSObject): number {
      return send(MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE, body, {
        title: 'Remove Claim',
        success: 'Claim removed successfully!',
        failureTitle: 'Remove Claim Error',
      })
    },

    API_WHATSAPP_SEND_MESSAGE(device: number, phone: string, content: string): number {
      const body = new SFSObject()
      body.putLong('device', device)
      putTextField(body, 'phone', phone)
      putTextField(body, 'content', content)
      return send(MessageCode.MESSAGE_WHATSAPP_SEND_MESSAGE, body, { title: 'WhatsApp', success: 'Message sent successfully!' })
    },

    API_WHATSAPP_SEND_MEDIA(device: number, phone: string, content: string, media: string, mime: string): number {
      const body = new SFSObject()
      body.putLong('device', device)
      putTextField(body, 'phone', phone)
      putTextField(body, 'content', content)
      putTextField(body, 'media', media)
      putTextField(body, 'mime', mime)
      return send(MessageCode.MESSAGE_WHATSAPP_SEND_MEDIA, body, { title: 'WhatsApp', success: 'Media sent successfully!' })
    },

    API_WHATSAPP_GET_HISTORY(device: number, phone: string): number {
      const body = new SFSObject()
      body.putLong('device', device)
      putTextField(body, 'phone', phone)
      return send(MessageCode.MESSAGE_WHATSAPP_GET_HISTORY, body, { title: 'WhatsApp', done: whatsappLoading(device) })
    },

    API_WHATSAPP_MARK_READ(device: number, contact: number): number {
      const body = new SFSObject()
      body.putLong('device', device)
      body.putLong('contact', contact)
      return send(MessageCode.MESSAGE_WHATSAPP_MARK_READ, body, { title: 'WhatsApp' })
    },

    API_WHATSAPP_REFRESH_CONTACTS(device: number): number {
      const body = new SFSObject()
      body.putLong('device', device)
      return send(MessageCode.MESSAGE_WHATSAPP_REFRESH_CONTACTS, body, {
        title: 'WhatsApp',
        success: 'Contacts refreshed successfully!',
        done: whatsappLoading(device),
      })
    },
  }
}

export type PaymentActions = ReturnType<typeof createPaymentActions>
