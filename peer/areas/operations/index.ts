// The operations areas of the stand-in: the expenses business (module type
// SUITE_USER_EXPENSES) and the payroll business (SUITE_USER_PAYROLL), each
// installed with its own `installArea` call (peer/areas/area.ts). Both read
// the company's payments business for the methods that pay out; neither
// changes a payment record. Further operations businesses join here the
// same way.
import { ModuleType } from '../../../web/foundation/business/types'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { installArea, type AreaHost } from '../area'
import { createExpense, createFavorite, editFavorite, seedExpenses } from './expenses'
import { bulkDisburse, saveEmployee, seedPayroll, sendPayments } from './payroll'
import { installCarwash } from './carwash'

export { washBooks, itemKey, type WashBooksEntry } from './washBooks'

export function installOperationsArea(peer: AreaHost): void {
  const { company } = peer
  installArea(peer, {
    moduleType: ModuleType.SUITE_USER_EXPENSES,
    seed: seedExpenses,
    collections: { expenses: { dateField: 'created' } },
    requests: {
      [MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE]: createExpense(company),
      [MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_CREATE]: createFavorite(company),
      [MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_EDIT]: editFavorite(company),
    },
  })
  installArea(peer, {
    moduleType: ModuleType.SUITE_USER_PAYROLL,
    seed: seedPayroll,
    requests: {
      [MessageCode.MESSAGE_ADMIN_PAYROLL_CREATE_UPDATE_EMPLOYEE]: saveEmployee,
      [MessageCode.MESSAGE_ADMIN_PAYROLL_SEND_PAYMENTS]: sendPayments(company),
      [MessageCode.MESSAGE_ADMIN_PAYROLL_BULK_DISBURSE]: bulkDisburse(company),
    },
  })
  installCarwash(peer)
}
