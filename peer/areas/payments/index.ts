// The payments area of the stand-in: the payments business of the demo
// company (module type SUITE_USER_PAYMENTS) with its methods, their
// configuration, a month of transactions (two older months come only by
// range), payment requests in progress and the SMS gateway phones.
//
// Every area registers the same way, with one `installArea` call in its
// install function (peer/areas/area.ts):
//   - `seed`: fills each business of the area's type in a fresh stand-in;
//   - `collections`: how range requests (MESSAGE_STORE_DATA_REQUEST) select
//     from each collection: its date (`dateField`, or `dateOf` when one field
//     does not say it) and the field its `filters` match (`filterField`);
//   - `requests`: handlers by message code, called only for a live session
//     that may open a business of the area's type. Keep them short, change
//     records through `ctx.save` / `ctx.remove` (pushed before the reply) and
//     refuse with `ReplyError` and a text exported from here.
import { ModuleType } from '../../../web/foundation/business/types'
import { installArea, type AreaHost } from '../area'
import { seedPayments } from './seed'
import { PaymentTransaction } from '../../../web/payments/records'
import { transactionTime } from './transactionTime'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { claimPayment, removeClaim } from './claims'
import { removeTransaction, submitTransaction } from './requests'
import { cancelPayment, retryPayment } from './paybillRows'
import { savePaymentMethod } from './methods'
import { seedPaymentMethods } from './methodSeed'
import { createPhone, phoneConnection, smsQuery, smsReply, updatePhone } from './phones'
import { providerCommand, seedAgency } from './agency'
import { idOf } from '../../requestFields'

export { pushPayment, pushSms } from './hooks'
export { paymentMethodName } from './methodNames'
export { AGENT, CLIENT } from './requestSeed'
export { PAYBILL, TILL, dayAt, demoTransactions, withoutPin } from './transactions'

export function installPaymentsArea(peer: AreaHost): void {
  installArea(peer, {
    moduleType: ModuleType.SUITE_USER_PAYMENTS,
    seed: (business, company) => {
      seedPayments(business, company)
      seedPaymentMethods(business, company)
      seedAgency(company, business.id)
    },
    collections: {
      // A provider's page asks for its transactions of a date range.
      transactions: { filterField: 'provider', dateOf: (record) => transactionTime(new PaymentTransaction().decode(record)) },
    },
    requests: {
      [MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM]: claimPayment(peer.company),
      [MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE]: removeClaim,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_MANUAL_CREATE]: submitTransaction,
      // Both act on a pending request or on a recorded payment, by the id.
      [MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_RETRY]: retryPayment(peer.company),
      [MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_CANCEL]: cancelPayment(peer.company),
      [MessageCode.MESSAGE_ADMIN_PAYMENT_PROVIDER_SAVE]: savePaymentMethod,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_TRANSACTION_REMOVE]: removeTransaction,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_CREATE]: createPhone,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_UPDATE]: updatePhone,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_DEVICE_CONNECTION]: phoneConnection,
      [MessageCode.MESSAGE_ADMIN_PAYMENTS_SMS_QUERY]: smsQuery,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_SMS_REPLY]: smsReply,
      [MessageCode.MESSAGE_ADMIN_PAYMENT_COMMAND_REQUEST]: providerCommand(peer.company),
    },
    // Staff bound to a shop or another business claim the payments made to that business's own methods.
    reachable: {
      [MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM]: (req, methods) => methods.has(idOf(req, 'providerId')),
      [MessageCode.MESSAGE_ADMIN_PAYMENT_CLAIM_REMOVE]: (req, methods) => methods.has(idOf(req, 'providerId')),
    },
  })
}
