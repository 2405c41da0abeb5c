// The bulk SMS requests of the utility: one message to the customers chosen,
// or their billing SMS, with the flag the SMS centre shows while one is out.
import { SFSObject } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { sendWithOutcome, type OutcomeNotifier, type RequestStore } from '../foundation/business/requestOutcome'

export const NO_RECIPIENTS_ERROR = 'No customers to send to'

export interface BulkSmsState {
  isSendingUtilityBulkSms: boolean
}

export function newBulkSmsState(): BulkSmsState {
  return { isSendingUtilityBulkSms: false }
}

export function createBulkSmsActions(store: RequestStore & BulkSmsState, notifier: () => OutcomeNotifier) {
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

  return {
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
  }
}
