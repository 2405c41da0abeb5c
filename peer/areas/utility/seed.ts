// The demo water utility, Maji Safi Water in Kitengela: forty-four metered
// customers (accounts MS-0001…) on the estates off Namanga Road, some
// disabled, some in debt and some in credit; two months of meter readings,
// each with a photo of the meter; paybill and cash payments (one deleted);
// and two SMS templates. Customers 42 to 44 are the water customers of the
// portal's demo accounts. Everything is dated back from when the company was
// made and comes from a fixed sequence, so every stand-in starts alike.
import { createHash } from 'node:crypto'
import { formatDateTime, formatLocalDate } from '../../../web/foundation/format/date'
import { uploadFileName, uploadStoredPath } from '../../../web/foundation/format/uploadPaths'
import { SmsTemplate, UtilityCustomer, UtilityCustomerPayment, UtilityReading } from '../../../web/utility/records'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import { customerBalance } from './balances'
import { randomSequence } from '../../randomSequence'
import { MAJI_PAYBILL, MAJI_PAYBILL_NUMBER, seedUtilityPaybill } from './paybill'

/** Payment methods of the payments business the utility's payments use. */
export const CASH_METHOD = 1
export const PAYBILL_METHOD = MAJI_PAYBILL

const FIRST = ['Grace', 'John', 'Mary', 'Peter', 'Faith', 'Samuel', 'Esther', 'David', 'Ann', 'Joseph', 'Lucy', 'Daniel', 'Mercy', 'Kevin', 'Ruth', 'Brian', 'Janet', 'Dennis', 'Agnes', 'Moses', 'Caroline', 'Stephen']
const LAST = ['Wanjiru', 'Otieno', 'Kamau', 'Njeri', 'Mutua', 'Chebet', 'Ochieng', 'Wambui', 'Kiprop', 'Achieng', 'Mwangi', 'Nduta', 'Koech', 'Muthoni', 'Odhiambo', 'Saitoti', 'Naserian', 'Kilonzo', 'Wekesa', 'Nyambura', 'Langat']
const ESTATES = ['Milimani Estate', 'Acacia Estate', 'Chuna Estate', 'Noonkopir', 'Kobil Estate', 'New Valley', 'Yukos', 'EPZ Road', "Kyang'ombe", 'Muigai Estate']

/** The portal's water customers keep their names and login phones here. */
const PORTAL_CUSTOMERS: Record<number, { name: string; phone: string; enabled: boolean }> = {
  42: { name: 'Grace Wambui', phone: '+254722000111', enabled: true },
  43: { name: 'Samuel Kiprop', phone: '+254722000222', enabled: false },
  44: { name: 'Faith Njeri', phone: '+254722000333', enabled: true },
}

export const CUSTOMER_COUNT = 44

const fixedHex = (seed: string) => () => createHash('sha256').update(seed).digest('hex').slice(0, 32)

const CODE_LETTERS = 'ABCDEFGHJKLMNPQRSTUVWXYZ0123456789'

export interface SeededMeterPhoto {
  businessId: number
  fileName: string
  /** Which of the demo meter pictures it shows. */
  picture: number
}

export function seedUtility(business: DemoBusiness, company: DemoCompany): SeededMeterPhoto[] {
  const random = randomSequence(4013)
  const pick = <T>(list: readonly T[]) => list[Math.floor(random() * list.length)]
  const madeAt = company.createdAt
  const dayAt = (daysAgo: number, hour: number, minute: number) =>
    new Date(madeAt.getFullYear(), madeAt.getMonth(), madeAt.getDate() - daysAgo, hour, minute, 0)
  const mpesaCode = () => 'S' + Array.from({ length: 9 }, () => pick([...CODE_LETTERS])).join('')

  const customers = new Map<number, UtilityCustomer>()
  const readings = new Map<number, UtilityReading>()
  const payments = new Map<number, UtilityCustomerPayment>()
  const photos: SeededMeterPhoto[] = []
  let readingId = 0
  let paymentId = 0

  for (let id = 1; id <= CUSTOMER_COUNT; id++) {
    const known = PORTAL_CUSTOMERS[id]
    const name = known?.name ?? `${pick(FIRST)} ${pick(LAST)}`
    const c = Object.assign(new UtilityCustomer(), {
      id,
      name,
      account: `MS-${String(id).padStart(4, '0')}`,
      address: `Plot ${1 + Math.floor(random() * 120)}, ${pick(ESTATES)}, off Namanga Road`,
      phone: known?.phone ?? `+2547${String(10_000_000 + Math.floor(random() * 89_999_999)).slice(0, 8)}`,
      // One customer in nine has left the service.
      enabled: known?.enabled ?? id % 9 !== 0,
      debt: id % 6 === 0 ? 500 + 250 * (id % 4) : 0,
      opening: 100 + Math.floor(random() * 900),
      rate: 120 + 5 * Math.floor(random() * 7),
      created: formatDateTime(dayAt(70 + (id % 20), 9, 0)),
    })
    customers.set(id, c)

    // Readings a month apart; a disabled customer only has the older one.
    let prev = c.opening
    const months = c.enabled ? [58, 28] : [58]
    let billed = 0
    for (const daysAgo of months) {
      const units = 8 + Math.floor(random() * 18)
      const when = dayAt(daysAgo - (id % 3), 7, 30 + (id % 25))
      readingId++
      const fileName = uploadFileName('reading', when.getTime(), fixedHex(`maji-reading-${readingId}`))
      photos.push({ businessId: business.id, fileName, picture: readingId % 2 })
      const r = Object.assign(new UtilityReading(), {
        id: readingId,
        cid: id,
        prev,
        reading: prev + units,
        units,
        rate: c.rate,
        amount: units * c.rate,
        photo: uploadStoredPath(business.id, fileName),
        notes: '',
        rdate: `${formatLocalDate(when)} 00:00:00`,
        created: formatDateTime(when),
      })
      readings.set(r.id, r)
      prev = r.reading
      billed += r.amount
    }

    // Who pays what: everything, all but the last bill, a round sum ahead, or part.
    const plan = id % 5
    const owed = billed + c.debt
    const paid = plan === 0 ? owed : plan === 1 ? owed - readings.get(readingId)!.amount : plan === 2 ? Math.ceil(owed / 500) * 500 + 500 : plan === 3 ? Math.round(owed / 2) : billed
    if (paid > 0) {
      const halves = plan === 0 || plan === 2 ? [Math.round(paid / 2), paid - Math.round(paid / 2)] : [paid]
      halves.forEach((amount, i) => {
        const when = dayAt(50 - 25 * i - (id % 4), 12 + (id % 6), (id * 7) % 60)
        const cash = (id + i) % 4 === 0
        paymentId++
        payments.set(
          paymentId,
          Object.assign(new UtilityCustomerPayment(), {
            id: paymentId,
            cid: id,
            amount,
            method: cash ? CASH_METHOD : PAYBILL_METHOD,
            notes: '',
            reference: cash ? `PAY-${formatLocalDate(when).replace(/-/g, '')}-${String(paymentId).padStart(4, '0')}` : mpesaCode(),
            deleted: false,
            completed: formatDateTime(when),
            created: formatDateTime(when),
          }),
        )
      })
    }
  }
  // A payment entered twice by mistake, deleted and kept for the record.
  const twice = payments.get(3)!
  paymentId++
  payments.set(paymentId, Object.assign(new UtilityCustomerPayment(), { ...twice, id: paymentId, deleted: true, notes: 'Entered twice' }))

  for (const c of customers.values()) {
    c.balance = customerBalance(c.id, c.debt, readings.values(), payments.values())
  }

  const templates = [
    Object.assign(new SmsTemplate(), { id: 1, name: 'Bill reminder', message: `Dear {name}, your Maji Safi account {account} balance is KES {balance} as at {date}. Pay via paybill ${MAJI_PAYBILL_NUMBER}.` }),
    Object.assign(new SmsTemplate(), { id: 2, name: 'Supply interruption', message: 'Dear {name}, water supply to your area will be interrupted on {date} for maintenance. We regret any inconvenience.' }),
  ]

  const collections = company.collectionsOf(business.id)
  collections.set('utilityCustomers', records([...customers].map(([k, v]) => [k, v.encode()])))
  collections.set('utilityReadings', records([...readings].map(([k, v]) => [k, v.encode()])))
  collections.set('utilityCustomerPayments', records([...payments].map(([k, v]) => [k, v.encode()])))
  collections.set('smsTemplates', records(templates.map((t) => [t.id, t.encode()])))
  seedUtilityPaybill(business, company, customers, payments.values())
  return photos
}
