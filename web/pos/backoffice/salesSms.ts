// The sales page's daily report by SMS: one press of Send texts every chosen
// customer their own report, one request each, and counts as one bulk send.
// The busy flag is set once and cleared only when the last request has
// answered, so the buttons stay disabled throughout and a second press
// cannot text anyone twice; the store's single-request action would clear
// it at the first reply and toast every success.
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import { bulkSmsBody } from '../core/backOfficeActions'
import { type OutcomeNotifier, sendRequest } from '../../foundation/business/requestOutcome'

export const BULK_SMS_TITLE = 'Bulk SMS'
export const BULK_SMS_QUEUED = 'SMS queued successfully!'

export interface BulkSmsStore extends Pick<BusinessStore, 'GLOBAL_REQUEST'> {
  submittingBulkSms: boolean
}

/** One customer's report. */
export interface DailyReport {
  customer: number
  message: string
}

/**
 * Texts each report to its customer alone. Nothing is sent while a bulk
 * send is in flight, or when there is nothing to send (returns false).
 * `settled` learns, once, whether every report was queued.
 */
export function sendDailyReports(
  store: BulkSmsStore,
  notifier: () => OutcomeNotifier,
  reports: readonly DailyReport[],
  settled?: (allQueued: boolean) => void,
): boolean {
  const valid = reports.filter((r) => Number.isSafeInteger(r.customer) && r.customer > 0)
  if (store.submittingBulkSms || valid.length === 0) return false
  store.submittingBulkSms = true
  // Counted up front: a request that cannot leave answers at once, before
  // the rest are sent, and must not end the send early.
  let outstanding = valid.length
  let failures = 0
  const answered = (): void => {
    outstanding -= 1
    if (outstanding > 0) return
    store.submittingBulkSms = false
    if (failures === 0) notifier().postNotificationSuccess(BULK_SMS_TITLE, BULK_SMS_QUEUED)
    settled?.(failures === 0)
  }
  for (const r of valid) {
    sendRequest(
      store,
      MessageCode.MESSAGE_POS_BULK_SMS,
      bulkSmsBody([r.customer], r.message),
      () => answered(),
      (text) => {
        failures += 1
        notifier().postNotificationError(BULK_SMS_TITLE, text)
        answered()
      },
    )
  }
  return true
}

/** The Send button's text. */
export const sendButtonText = (submitting: boolean, selected: number): string => (submitting ? 'Sending...' : `Send (${selected})`)
