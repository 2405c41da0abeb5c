// The name of a payment method of the payments business, as other parts of
// the stand-in show it beside a payment (the customer portal's statements).
import { PaymentProvider } from '../../../web/foundation/records/payments'
import type { DemoCompany } from '../../company'

/** The method's name; "" when the payments business holds no such method. */
export function paymentMethodName(company: DemoCompany, methodId: number): string {
  const col = company.collectionsOf(company.paymentBusinessId).get('providerModels')
  const record = col?.kind === 'records' ? col.records.get(String(methodId)) : undefined
  return record ? new PaymentProvider().decode(record).name : ''
}
