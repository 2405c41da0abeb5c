// What the utility's pages print: a water bill or a payment receipt, given
// or looked up in the store, queued on the print pipeline with the
// business's letterhead.
import type { PageOrientation, PageSize } from '../foundation/print/printerState'
import type { BusinessStore } from '../foundation/business/store'
import type { OutcomeNotifier } from '../foundation/business/requestOutcome'
import type { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { letterheadSettingsOf, utilityLetterhead, type UtilityLetterhead } from './letterhead'
import { paymentReceiptJob, waterBillJob, type PaymentReceipt, type PrintJobRequest, type WaterBill } from './printing'
import { waterBillFor } from './readings'
import { receiptFor } from './paymentList'

/** The print pipeline's queue. */
export type PrintDocument = (name: string, filename: string, pageSize: PageSize, orientation: PageOrientation, data: unknown) => void

export interface UtilityPrintStore extends Pick<BusinessStore, 'model'> {
  utilityCustomers: Map<number, UtilityCustomer>
  utilityReadings: Map<number, UtilityReading>
  utilityCustomerPayments: Map<number, UtilityCustomerPayment>
}

export function createPrintActions(store: UtilityPrintStore, notifier: () => OutcomeNotifier, printDocument: PrintDocument) {
  const queue = (job: PrintJobRequest) => printDocument(job.name, job.filename, job.pageSize, job.orientation, job.data)

  const actions = {
    /** The letterhead of this business for its printouts. */
    letterhead(): UtilityLetterhead {
      return utilityLetterhead(store.model.name, letterheadSettingsOf(store.model.id))
    },

    PRINT_WATER_BILL(bill: WaterBill): void {
      queue(waterBillJob(bill, actions.letterhead()))
      notifier().postNotificationSuccess('Print Queued', 'Water bill sent to printer')
    },

    PRINT_PAYMENT_RECEIPT(receipt: PaymentReceipt): void {
      queue(paymentReceiptJob(receipt, actions.letterhead()))
      notifier().postNotificationSuccess('Print Queued', 'Payment receipt sent to printer')
    },

    /** The water bill of a reading held in the store. */
    PRINT_READING_BILL(readingId: number): void {
      const r = store.utilityReadings.get(readingId)
      if (!r) return notifier().postNotificationError('Error', 'Invoice not found')
      const c = store.utilityCustomers.get(r.cid)
      if (!c) return notifier().postNotificationError('Error', 'Customer not found')
      actions.PRINT_WATER_BILL(waterBillFor(r, c))
    },

    /** The receipt of a payment held in the store, paid by the method named. */
    PRINT_RECEIPT_FOR(paymentId: number, method: string): void {
      const p = store.utilityCustomerPayments.get(paymentId)
      if (!p) return notifier().postNotificationError('Error', 'Payment not found')
      const c = store.utilityCustomers.get(p.cid)
      if (!c) return notifier().postNotificationError('Error', 'Customer not found')
      actions.PRINT_PAYMENT_RECEIPT(receiptFor(p, c, method))
    },
  }
  return actions
}
