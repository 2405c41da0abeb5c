// The demo payments business: the method categories, three payment methods
// (cash, the supermarket's till and the apartments' paybill), the till's and
// the paybill's configuration, a month of payments on them with two older
// months that only range requests bring, a few payment requests still in
// progress, and the two SMS gateway phones with their messages. Everything
// is dated back from when the company was made.
import { formatDateTime } from '../../../web/foundation/format/date'
import {
  BUILT_IN_CATEGORY_NAMES,
  PaymentCategory,
  PaymentMethodCategory,
  PaymentProvider,
  ProviderConfig,
  TempTransaction,
} from '../../../web/payments/records'
import { MpesaSubtype, PaymentStatus } from '../../../web/payments/enums'
import { transactionTime } from './transactionTime'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'
import { MONTH_DAYS, PAYBILL, TILL, dayAt, demoTransactions } from './transactions'
import { OFFICE_PHONE, TILL_PHONE, gatewayMessages, gatewayPhones } from './gatewayPhones'
import { REQUEST_PROVIDERS, demoRequests, grantRequestRights, inboxMessages, spareGatewayPhone } from './requestSeed'

export { PAYBILL, TILL } from './transactions'
export const CASH = 1

const PROVIDERS: Partial<PaymentProvider>[] = [
  { id: CASH, category: PaymentMethodCategory.METHOD_CASH, name: 'Cash', credit: true, debit: true },
  // account1 is the name the messages match, account2 and account3 the paybill and till (or account) numbers.
  {
    id: TILL, category: PaymentMethodCategory.METHOD_MPESA_TILL, name: 'Duka Kuu Till', credit: true, device: TILL_PHONE, sim: 1,
    account1: 'DUKA KUU', account2: 'tillaspaybill', account3: '5123456',
  },
  {
    id: PAYBILL, category: PaymentMethodCategory.METHOD_MPESA_PABYILL, name: 'Riverside Paybill', credit: true, debit: true, device: OFFICE_PHONE, sim: 1,
    account1: 'RIVERSIDE', account2: '400200',
  },
]

export function seedPayments(business: DemoBusiness, company: DemoCompany): void {
  const madeAt = company.createdAt
  const at = (days: number, hours: number, minutes: number) => formatDateTime(dayAt(madeAt, days, hours, minutes))
  const ago = (minutes: number) => formatDateTime(new Date(madeAt.getTime() - minutes * 60_000))
  const collections = company.collectionsOf(business.id)

  collections.set(
    'categories',
    records([...BUILT_IN_CATEGORY_NAMES].map(([id, name]) => [id, Object.assign(new PaymentCategory(), { id, name, created: SEED_TIME }).encode()])),
  )
  collections.set('providerModels', records([...PROVIDERS, ...REQUEST_PROVIDERS].map((p) => [p.id!, Object.assign(new PaymentProvider(), p, { created: SEED_TIME }).encode()])))

  // The configuration's pin and pin2 are the service's own: they stay empty here and on the wire.
  const config = (c: Partial<ProviderConfig>) => Object.assign(new ProviderConfig(), { status: 1, sim: 1, hasBalance: true }, c).encode()
  collections.set(
    'providerConfigs',
    records([
      [TILL, config({ id: TILL, disableDebit: true, balance: 48_250, lastSeen: ago(1), lastBalanceUpdate: ago(35) })],
      [PAYBILL, config({ id: PAYBILL, pending: 1, balance: 212_640.5, lastSeen: ago(4), lastBalanceUpdate: at(1, 18, 6) })],
    ]),
  )

  // The last month is the business's own; the two before it wait for range requests.
  const all = demoTransactions(madeAt)
  const monthStart = formatDateTime(dayAt(madeAt, MONTH_DAYS, 0, 0))
  const recent = all.filter((t) => transactionTime(t) >= monthStart)
  collections.set('transactions', records(recent.map((t) => [t.id, t.encode()])))
  const older = company.historyOf(business.id, 'transactions')
  for (const t of all) if (transactionTime(t) < monthStart) older.set(String(t.id), t.encode())

  // Payment requests sent from the tills and the office, as the service reports their progress.
  const request = (t: Partial<TempTransaction>) => Object.assign(new TempTransaction(), { bid: 2, subtype: MpesaSubtype.MPESA_TILL, till: '5123456' }, t)
  const requests: TempTransaction[] = [
    request({ id: 1, provider: TILL, uid: 3, status: PaymentStatus.PAYMENT_PROCESSING, amount: 640, phone: '0722415903', created: ago(6) }),
    request({ id: 2, provider: TILL, uid: 3, status: PaymentStatus.PAYMENT_CONFIRMING, amount: 2_350, phone: '0711308842', name: 'FAITH NJOROGE', created: ago(9), processed: ago(8) }),
    request({
      id: 3, provider: TILL, uid: 3, status: PaymentStatus.PAYMENT_FAILED, amount: 1_180, phone: '0798116620', created: ago(52), processed: ago(51),
      remarks: 'The customer did not enter the PIN in time.',
    }),
    request({
      id: 4, provider: PAYBILL, uid: 2, bid: 3, subtype: MpesaSubtype.MPESA_PAYBILL, till: '', paybill: '400200', account: 'B2',
      status: PaymentStatus.PAYMENT_PENDING, amount: 18_500, phone: '0733027714', created: ago(15),
    }),
  ]
  requests.push(...demoRequests(madeAt, requests.length + 1))
  collections.set('tempTransactions', records(requests.map((t) => [t.id, t.encode()])))

  collections.set('devices', records([...gatewayPhones(madeAt), spareGatewayPhone(madeAt)].map((d) => [d.id, d.encode()])))
  const sms = gatewayMessages(madeAt, recent)
  let nextSms = sms.length
  for (const m of inboxMessages(madeAt)) sms.push([`${m.deviceId}-${(m.id = ++nextSms)}`, m])
  collections.set('smsMessages', records(sms.map(([key, m]) => [key, m.encode()])))
  grantRequestRights(company, business.id)
}
