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
import { effectiveDate } from '../../../web/payments/transactionList'

export function installPaymentsArea(peer: AreaHost): void {
  installArea(peer, {
    moduleType: ModuleType.SUITE_USER_PAYMENTS,
    seed: seedPayments,
    collections: {
      // A provider's page asks for its transactions of a date range.
      transactions: { filterField: 'provider', dateOf: (record) => effectiveDate(new PaymentTransaction().decode(record)) },
    },
    requests: {},
  })
}
