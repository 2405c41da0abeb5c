// A customer's deposits as the customers page changes them: added, deleted
// after the user confirms, and restored, each one request to the service
// with its toast. The balance and the deposit come back by store sync.
import { fixedCents, kshTightMoney } from '../../foundation/format/money'
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import type { CrudNotifier } from '../../foundation/editor/index'
import { sendRequest } from '../../foundation/business/requestOutcome'

export const MAX_DEPOSIT_NOTES = 128
export const DELETE_DEPOSIT_TITLE = 'Delete Deposit?'
export const DELETE_DEPOSIT_MESSAGE = 'This will mark the deposit as deleted. You can restore it later if needed.'

export interface DepositForm {
  amount: number
  method: number
  notes: string
}

/** The add button's rule: an amount above zero and a method chosen. */
export const canAddDeposit = (f: DepositForm): boolean => Number.isFinite(f.amount) && f.amount > 0 && Number.isSafeInteger(f.method) && f.method > 0

export const depositAddedText = (amount: number): string => `Successfully added deposit of ${kshTightMoney(amount, fixedCents)}`

type Settled = (ok: boolean) => void

export function createDepositRequests(store: Pick<BusinessStore, 'GLOBAL_REQUEST'>, notifier: () => CrudNotifier) {
  function flip(id: number, deleted: boolean, settled?: Settled): number {
    const body = new SFSObject()
    body.putLong('id', id)
    body.putBool('deleted', deleted)
    return sendRequest(
      store,
      MessageCode.MESSAGE_POS_TOPUP_CUSTOMER,
      body,
      () => {
        settled?.(true)
        if (deleted) notifier().postNotificationSuccess('Deposit Deleted', 'Deposit has been marked as deleted.')
        else notifier().postNotificationSuccess('Deposit Restored', 'Deposit has been restored.')
      },
      (text) => {
        settled?.(false)
        notifier().postNotificationError(deleted ? 'Delete Error' : 'Restore Error', text)
      },
    )
  }

  return {
    /** Sends a new deposit; nothing when the form is not ready. `settled` learns the outcome (the form closes only after a success). */
    addDeposit(cid: number, form: DepositForm, settled?: Settled): number {
      if (!canAddDeposit(form)) return 0
      const body = new SFSObject()
      body.putLong('cid', cid)
      body.putDouble('amount', form.amount)
      body.putLong('method', form.method)
      body.putUtfString('notes', form.notes.slice(0, MAX_DEPOSIT_NOTES))
      return sendRequest(
        store,
        MessageCode.MESSAGE_POS_TOPUP_CUSTOMER,
        body,
        () => {
          settled?.(true)
          notifier().postNotificationSuccess('Deposit Added', depositAddedText(form.amount))
        },
        (text) => {
          settled?.(false)
          notifier().postNotificationError('Deposit Error', text)
        },
      )
    },

    /** Asks first; the deposit is marked deleted only once the user confirms. */
    deleteDeposit(id: number, settled?: Settled): void {
      notifier().postConfirmNotification('warning', DELETE_DEPOSIT_TITLE, DELETE_DEPOSIT_MESSAGE, () => void flip(id, true, settled), () => {})
    },

    restoreDeposit: (id: number, settled?: Settled): number => flip(id, false, settled),
  }
}
