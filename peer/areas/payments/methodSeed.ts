// The demo payment methods beyond the till and the paybill: a bank account
// whose payments come from Co-operative and Family banks, a Pochi and a card
// terminal, so that every category that takes an SMS phone has a method and
// every demo phone feeds one (the agent on SIM 2). The PINs the phones need
// are sealed apart from the records. The paybill's list gets payments stuck
// in every way (failed with and without a reference, cancelled, pending,
// processing) and the M-Pesa client account a payment of every subtype, all
// on the company's last day. Payment requests are numbered apart from
// recorded payments, so that one id names one of them.
import { formatDateTime } from '../../../web/foundation/format/date'
import { Bank, BankSubtype, MpesaSubtype, PaymentMode, PaymentStatus } from '../../../web/payments/enums'
import { PaymentMethodCategory, PaymentProvider, PaymentTransaction, ProviderConfig, TempTransaction } from '../../../web/payments/records'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'
import { PAYBILL, TILL } from './transactions'
import { TILL_PHONE } from './gatewayPhones'
import { AGENT, CLIENT, SPARE_PHONE } from './requestSeed'
import { FIRST_REQUEST_ID } from './requests'
import { sealMethodSecret } from './methodSecrets'

export const BANK_ACCOUNT = 20
export const POCHI = 21
export const CARD = 22

const METHODS: Partial<PaymentProvider>[] = [
  {
    id: BANK_ACCOUNT, category: PaymentMethodCategory.METHOD_BANK, name: 'Duka Kuu Bank Account', description: 'Transfers and cheques from customers',
    credit: true, debit: true, device: TILL_PHONE, sim: 1, account1: 'DUKA KUU LTD', account2: 'COOPBANK', account3: '01109 8812 6600',
  },
  {
    id: POCHI, category: PaymentMethodCategory.METHOD_MPESA_POCHI, name: 'Sparkle Pochi', description: 'Tips and small payments at the car wash',
    credit: true, device: SPARE_PHONE, sim: 1, account1: 'SPARKLE', account2: 'phoneaspaybill', account3: '0722601335',
  },
  { id: CARD, category: PaymentMethodCategory.METHOD_VISA, name: 'Card terminal', description: 'Visa and Mastercard at the counter', credit: true },
]

/** The PINs the demo phones use, sealed; none of them is a staff PIN. */
const SECRETS: [number, 'account3' | 'account4', string][] = [
  [TILL, 'account4', '5309'],
  [PAYBILL, 'account4', '8812'],
  [AGENT, 'account4', '6021'],
  [AGENT, 'account3', '7093'],
  [CLIENT, 'account4', '4418'],
  [POCHI, 'account4', '3307'],
]

function maxKey(...maps: Map<string, unknown>[]): number {
  let max = 0
  for (const m of maps) for (const k of m.keys()) max = Math.max(max, Number(k) || 0)
  return max
}

export function seedPaymentMethods(business: DemoBusiness, company: DemoCompany): void {
  const collections = company.collectionsOf(business.id)
  const held = (name: string) => {
    const col = collections.get(name)
    if (col?.kind !== 'records') throw new Error(`the payments business has no ${name}`)
    return col.records
  }

  const methods = held('providerModels')
  for (const m of METHODS) methods.set(String(m.id), Object.assign(new PaymentProvider(), m, { created: SEED_TIME }).encode())
  const configs = held('providerConfigs')
  configs.set(String(BANK_ACCOUNT), Object.assign(new ProviderConfig(), { id: BANK_ACCOUNT, status: 1, sim: 1, hasBalance: true, balance: 386_210 }).encode())
  configs.set(String(POCHI), Object.assign(new ProviderConfig(), { id: POCHI, status: 1, sim: 1 }).encode())
  for (const [method, field, pin] of SECRETS) sealMethodSecret(business, method, field, pin)

  // Requests take ids apart from recorded payments.
  const requests = held('tempTransactions')
  const renumbered = [...requests.values()].map((r, i) => {
    const t = new TempTransaction().decode(r)
    t.id = FIRST_REQUEST_ID + i
    return t
  })
  collections.set('tempTransactions', records(renumbered.map((t) => [t.id, t.encode()])))

  const transactions = held('transactions')
  let id = maxKey(transactions, company.historyOf(business.id, 'transactions'))
  const madeAt = company.createdAt
  const dayStart = new Date(madeAt.getFullYear(), madeAt.getMonth(), madeAt.getDate()).getTime()
  // Minutes before the company was made, but never before its last day began.
  const today = (minutes: number) => formatDateTime(new Date(Math.max(dayStart, madeAt.getTime() - minutes * 60_000)))
  const add = (t: Partial<PaymentTransaction>) => {
    const done = t.status === PaymentStatus.PAYMENT_COMPLETED
    const row = Object.assign(new PaymentTransaction(), { id: ++id, mode: PaymentMode.PAYMENT_MODE_CREDIT, uid: 0 }, t)
    if (done && row.completed === '') row.completed = row.processed = row.created
    transactions.set(String(row.id), row.encode())
  }

  const bank = { provider: BANK_ACCOUNT, bid: 2 }
  add({ ...bank, status: PaymentStatus.PAYMENT_COMPLETED, bank: Bank.BANK_COOP, subtype: BankSubtype.BANK_TRANSFER, amount: 42_000, name: 'MAMA NJERI WHOLESALE', phone: '0722118034', reference: 'FT26CO0912', created: today(220) })
  add({ ...bank, status: PaymentStatus.PAYMENT_COMPLETED, bank: Bank.BANK_FAMILY, subtype: BankSubtype.BANK_CHEQUE, amount: 18_350, name: 'KAMAU HARDWARE', account: 'CHQ 000431', reference: 'FB26CQ0431', created: today(150) })
  add({ ...bank, status: PaymentStatus.PAYMENT_PENDING, bank: Bank.BANK_FAMILY, subtype: BankSubtype.BANK_TRANSFER, amount: 7_600, name: 'GRACE ODHIAMBO', phone: '0711092265', created: today(45) })
  add({ ...bank, status: PaymentStatus.PAYMENT_FAILED, bank: Bank.BANK_COOP, subtype: BankSubtype.BANK_CHEQUE, amount: 9_900, name: 'BARAKA TRADERS', account: 'CHQ 000118', remarks: 'The cheque was returned unpaid.', created: today(95) })

  // The paybill's payments that did not go through.
  const paybill = { provider: PAYBILL, bid: 3, subtype: MpesaSubtype.MPESA_PAYBILL, paybill: '400200' }
  add({ ...paybill, status: PaymentStatus.PAYMENT_FAILED, amount: 12_500, name: 'ZAWADI CHERONO', phone: '0722310586', account: 'A3', remarks: 'The customer did not enter the PIN in time.', created: today(70) })
  add({ ...paybill, status: PaymentStatus.PAYMENT_FAILED, amount: 9_000, name: 'HALIMA ABDI', phone: '0711663209', account: 'C1', reference: 'SFA0K2M9QX', remarks: 'The customer has insufficient funds.', created: today(64) })
  add({ ...paybill, status: PaymentStatus.PAYMENT_CANCELLED, amount: 6_500, name: 'TOBIAS WERE', phone: '0798220613', account: 'W-1007', remarks: 'Cancelled at the counter.', created: today(58), cancelled: today(53) })
  add({ ...paybill, status: PaymentStatus.PAYMENT_PENDING, amount: 15_000, name: 'NEEMA KARIUKI', phone: '0733805126', account: 'B4', created: today(12) })
  add({ ...paybill, status: PaymentStatus.PAYMENT_PROCESSING, amount: 3_200, name: 'OSCAR LANGAT', phone: '0700936218', account: 'W-1002', created: today(8), processed: today(7) })

  // The office M-Pesa account is paid every way M-Pesa pays.
  const client = { provider: CLIENT, bid: 2, status: PaymentStatus.PAYMENT_COMPLETED }
  add({ ...client, subtype: MpesaSubtype.MPESA_SEND_MONEY, amount: 3_000, name: 'PETER OTIENO', phone: '0712806634', reference: 'SGC1SM0001', created: today(300) })
  add({ ...client, subtype: MpesaSubtype.MPESA_PAYBILL, amount: 5_250, name: 'RIVERSIDE APARTMENTS', paybill: '400200', account: 'OFFICE', reference: 'SGC2PB0002', created: today(240) })
  add({ ...client, subtype: MpesaSubtype.MPESA_TILL, amount: 880, name: 'DUKA KUU SUPERMARKET', till: '5123456', reference: 'SGC3TL0003', created: today(180) })
  add({ ...client, subtype: MpesaSubtype.MPESA_POCHI, amount: 450, name: 'SPARKLE CAR WASH', phone: '0722601335', reference: 'SGC4PO0004', created: today(120) })
}
