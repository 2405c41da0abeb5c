// The demo payments business: the method categories, three payment methods
// (cash, the supermarket's till and the apartments' paybill), the till's and
// the paybill's configuration, and a month of payments on them, dated back
// from when the company was made.
import { formatDateTime } from '../../../web/foundation/format/date'
import {
  BUILT_IN_CATEGORY_NAMES,
  PaymentCategory,
  PaymentMethodCategory,
  PaymentProvider,
  PaymentTransaction,
  ProviderConfig,
} from '../../../web/payments/records'
import { MpesaSubtype, PaymentStatus } from '../../../web/payments/enums'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'

export const CASH = 1
export const TILL = 2
export const PAYBILL = 3

const PROVIDERS: Partial<PaymentProvider>[] = [
  { id: CASH, category: PaymentMethodCategory.METHOD_CASH, name: 'Cash', credit: true, debit: true },
  // account1 is the name the messages match, account2 and account3 the paybill and till (or account) numbers.
  { id: TILL, category: PaymentMethodCategory.METHOD_MPESA_TILL, name: 'Duka Kuu Till', credit: true, account1: 'DUKA KUU', account2: 'tillaspaybill', account3: '5123456' },
  { id: PAYBILL, category: PaymentMethodCategory.METHOD_MPESA_PABYILL, name: 'Riverside Paybill', credit: true, account1: 'RIVERSIDE', account2: '400200' },
]

/** `days` before `from`, at that local time of day. */
function daysBefore(from: Date, days: number, hours: number, minutes: number): string {
  const d = new Date(from)
  d.setDate(d.getDate() - days)
  d.setHours(hours, minutes, 0, 0)
  return formatDateTime(d)
}

export function seedPayments(business: DemoBusiness, company: DemoCompany): void {
  const at = (days: number, hours: number, minutes: number) => daysBefore(company.createdAt, days, hours, minutes)
  const collections = company.collectionsOf(business.id)

  collections.set(
    'categories',
    records([...BUILT_IN_CATEGORY_NAMES].map(([id, name]) => [id, Object.assign(new PaymentCategory(), { id, name, created: SEED_TIME }).encode()])),
  )
  collections.set('providerModels', records(PROVIDERS.map((p) => [p.id!, Object.assign(new PaymentProvider(), p, { created: SEED_TIME }).encode()])))

  // The configuration's pin and pin2 are the service's own: they stay empty here and on the wire.
  const config = (c: Partial<ProviderConfig>) => Object.assign(new ProviderConfig(), { status: 1, sim: 1, disableDebit: true }, c).encode()
  collections.set(
    'providerConfigs',
    records([
      [TILL, config({ id: TILL, hasBalance: true, balance: 48_250, lastSeen: at(0, 8, 0), lastBalanceUpdate: at(0, 8, 0) })],
      [PAYBILL, config({ id: PAYBILL, sim: 2, lastSeen: at(1, 18, 30) })],
    ]),
  )

  const till: Partial<PaymentTransaction> = { provider: TILL, bid: 2, subtype: MpesaSubtype.MPESA_TILL, till: '5123456' }
  const paybill: Partial<PaymentTransaction> = { provider: PAYBILL, bid: 3, subtype: MpesaSubtype.MPESA_PAYBILL, paybill: '400200' }
  const done = (created: string) => ({ status: PaymentStatus.PAYMENT_COMPLETED, created, processed: created, completed: created })
  const payments: Partial<PaymentTransaction>[] = [
    { ...till, id: 1, amount: 1_250, ...done(at(28, 9, 15)), name: 'JANE MUTHONI', reference: 'SAB1K2L3M4', phone: '254712000101', uid: 3 },
    // confirmed the next morning: listed under the day it completed
    { ...paybill, id: 2, amount: 18_000, ...done(at(25, 10, 2)), completed: at(24, 9, 0), name: 'PETER OCHIENG', reference: 'SAC2L3M4N5', phone: '254722000202', account: 'A1' },
    { ...till, id: 3, amount: 430, ...done(at(14, 13, 40)), name: 'AMINA HASSAN', reference: 'SAF5M6N7P8', phone: '254733000303', uid: 3 },
    { ...paybill, id: 4, amount: 18_000, ...done(at(7, 8, 55)), name: 'GRACE WAMBUI', reference: 'SAH7N8P9Q1', phone: '254711000404', account: 'B2' },
    { ...till, id: 5, amount: 2_100, created: at(1, 17, 20), status: PaymentStatus.PAYMENT_FAILED, name: 'KEVIN KIPLAGAT', phone: '254700000505', remarks: 'The customer cancelled the request.' },
    { ...till, id: 6, amount: 760, created: at(0, 7, 45), status: PaymentStatus.PAYMENT_PENDING, name: 'MARY ATIENO', phone: '254799000606' },
  ]
  collections.set('transactions', records(payments.map((t) => [t.id!, Object.assign(new PaymentTransaction(), t).encode()])))
}
