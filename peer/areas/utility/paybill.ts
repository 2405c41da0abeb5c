// The utility's own paybill in the payments business: the method
// "Maji Safi Paybill" and its M-Pesa payments. Most are the seeded paybill
// payments of the utility (same code, amount and time); three are still to
// be assigned to a customer, one is pending, and one carries the code of a
// payment that was entered twice and deleted. The newest month is the
// payments business's own; older ones come only with range requests, as the
// payments area keeps its own.
import { formatDateTime } from '../../../web/foundation/format/date'
import { ModuleType } from '../../../web/foundation/business/types'
import { MpesaSubtype, PaymentMode, PaymentStatus } from '../../../web/payments/enums'
import { PaymentMethodCategory, PaymentProvider, PaymentTransaction, ProviderConfig } from '../../../web/payments/records'
import type { UtilityCustomer, UtilityCustomerPayment } from '../../../web/utility/records'
import type { DemoBusiness, DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'

/** The provider id of the utility's paybill in the payments business. */
export const MAJI_PAYBILL = 30
export const MAJI_PAYBILL_NUMBER = '522533'
/** Days of transactions the payments business holds; older ones wait for range requests. */
const MONTH_DAYS = 30

/** Payments to the paybill that no utility payment records yet: days ago, hour, customer id, amount, code. */
export const UNASSIGNED: readonly [number, number, number, number, string][] = [
  [1, 9, 5, 1500, 'SLM4W7Q2ZA'],
  [3, 17, 12, 2350, 'SLJ8D3K5XB'],
  [6, 11, 27, 800, 'SLE2R9T6YC'],
]
export const PENDING_CODE = 'SLN5H1P8VD'

const mpesaPhone = (phone: string) => (phone.startsWith('+254') ? `0${phone.slice(4)}` : phone)

export function seedUtilityPaybill(
  utility: DemoBusiness,
  company: DemoCompany,
  customers: ReadonlyMap<number, UtilityCustomer>,
  payments: Iterable<UtilityCustomerPayment>,
): void {
  const bank = [...company.businesses.values()].find((b) => b.type === ModuleType.SUITE_USER_PAYMENTS)
  if (!bank) return
  const collections = company.collectionsOf(bank.id)
  const providers = collections.get('providerModels')
  if (providers?.kind !== 'records') return
  providers.records.set(
    String(MAJI_PAYBILL),
    Object.assign(new PaymentProvider(), {
      id: MAJI_PAYBILL, category: PaymentMethodCategory.METHOD_MPESA_PABYILL, name: 'Maji Safi Paybill', credit: true,
      account1: 'MAJI SAFI', account2: MAJI_PAYBILL_NUMBER, created: SEED_TIME,
    }).encode(),
  )
  const configs = collections.get('providerConfigs')
  if (configs?.kind === 'records') configs.records.set(String(MAJI_PAYBILL), Object.assign(new ProviderConfig(), { id: MAJI_PAYBILL, status: 1, sim: 1 }).encode())

  const madeAt = company.createdAt
  const held = collections.get('transactions')
  const recent = held?.kind === 'records' ? held.records : new Map()
  if (held?.kind !== 'records') collections.set('transactions', { kind: 'records', records: recent })
  const older = company.historyOf(bank.id, 'transactions')
  let id = Math.max(0, ...[...recent.keys(), ...older.keys()].map(Number))
  const monthStart = formatDateTime(new Date(madeAt.getFullYear(), madeAt.getMonth(), madeAt.getDate() - MONTH_DAYS))

  const add = (c: UtilityCustomer | undefined, fields: Partial<PaymentTransaction>) => {
    const t = Object.assign(new PaymentTransaction(), {
      id: ++id, provider: MAJI_PAYBILL, mode: PaymentMode.PAYMENT_MODE_CREDIT, subtype: MpesaSubtype.MPESA_PAYBILL, bid: utility.id,
      name: (c?.name ?? '').toUpperCase(), phone: mpesaPhone(c?.phone ?? ''), account: c?.account ?? '', paybill: MAJI_PAYBILL_NUMBER,
    }, fields)
    const when = t.status === PaymentStatus.PAYMENT_COMPLETED ? t.completed : t.created
    ;(when >= monthStart ? recent : older).set(String(t.id), t.encode())
  }
  // The seeded payments' times, as the seed wrote them ("YYYY-MM-DD HH:MM:SS").
  const writtenAt = (text: string) => {
    const [y, mo, d, h = 0, mi = 0, sec = 0] = text.split(/[- :]/).map(Number)
    return new Date(y, mo - 1, d, h, mi, sec)
  }
  const at = (days: number, hour: number, minute = 0) => new Date(madeAt.getFullYear(), madeAt.getMonth(), madeAt.getDate() - days, hour, minute, 0)
  const completed = (when: Date) => ({ status: PaymentStatus.PAYMENT_COMPLETED, created: formatDateTime(new Date(when.getTime() - 20_000)), processed: formatDateTime(when), completed: formatDateTime(when) })

  const seen = new Set<string>()
  const assigned = [...payments].filter((p) => p.method === MAJI_PAYBILL && !seen.has(p.reference) && seen.add(p.reference))
  assigned.sort((a, b) => (a.completed < b.completed ? -1 : a.completed > b.completed ? 1 : 0))
  for (const p of assigned) add(customers.get(p.cid), { amount: p.amount, reference: p.reference, ...completed(writtenAt(p.completed)) })
  for (const [days, hour, cid, amount, reference] of UNASSIGNED) add(customers.get(cid), { amount, reference, ...completed(at(days, hour, 12)) })
  add(customers.get(9), { amount: 1200, reference: PENDING_CODE, status: PaymentStatus.PAYMENT_PENDING, created: formatDateTime(new Date(madeAt.getTime() - 65 * 60_000)) })
}
