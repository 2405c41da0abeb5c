// The store's requests of the invoices and quotes pages: a record sent by
// WhatsApp, an edited quote saved, and the records of a date range fetched.
// The changed collections come back by store sync; the pages choose the
// toasts, since the two pages word them differently.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStore } from '../../foundation/business/store'
import { DataRequest, sendStoreDataRequest } from '../../foundation/business/dataRequest'
import type { PosTicket } from '../core/records/index'
import { sendRequest } from '../../foundation/business/requestOutcome'

type Ok = () => void
type Fail = (error: string) => void

export function createInvoiceActions(store: Pick<BusinessStore, 'GLOBAL_REQUEST'>) {
  return {
    API_SEND_INVOICE_WHATSAPP(invoiceId: number, phoneNumber: string, ok?: Ok, fail?: Fail): number {
      const body = new SFSObject()
      body.putLong('invoiceId', invoiceId)
      body.putUtfString('phoneNumber', phoneNumber)
      return sendRequest(store, MessageCode.MESSAGE_POS_SEND_INVOICE_WHATSAPP, body, () => ok?.(), (text) => fail?.(text))
    },

    API_UPDATE_INVOICE(invoice: PosTicket, ok?: Ok, fail?: Fail): number {
      const body = new SFSObject()
      body.putSFSObject('invoice', invoice.encode())
      return sendRequest(store, MessageCode.MESSAGE_POS_UPDATE_INVOICE, body, () => ok?.(), (text) => fail?.(text))
    },

    /** Fetches the `key` records of a range, leaving out those held; `settled` runs on either outcome. */
    INVOICES_SEND_RANGE_REQUEST(key: 'tickets' | 'invoices', existingKeys: number[], startDate: string, endDate: string, settled?: () => void): number {
      const request = new DataRequest()
      request.keys = [key]
      request.existingKeys = existingKeys
      request.startDate = startDate
      request.endDate = endDate
      const id = sendStoreDataRequest(store, request, () => settled?.())
      if (id === 0) settled?.()
      return id
    },
  }
}
