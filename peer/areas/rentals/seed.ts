// The demo rental business (Riverside Apartments, business 3): three
// buildings (Nairobi, Kiambu, Mombasa), unit types, units with their rent
// history, tenants in every standing (paid, overdue, under notice, vacated),
// a month of M-Pesa rent payments with one not yet assigned, penalties (one
// deleted), repairs and SMS templates. Grace Atieno, who left unit A3 on
// 20 March 2024, is the statement everyone checks by hand: rent 10,000 from
// December 2023 and 12,000 from 5 March 2024, two payments, one fine, and
// KES 22,500 still due.
//
// Tenant ids 4, 7, 9, 10 and 12 are the portal's demo tenants (same names and
// login phones), so that portal accounts synced from these records stay the
// ones the portal seed made.
import { formatDateTime } from '../../../web/foundation/format/date'
import { SmsTemplate } from '../../../web/foundation/records/foundation'
import { RentPayment, RentalBuilding, RentalTenant, RentalUnit, RepairRequest, TenantPenalty, UnitRent, UnitType } from '../../../web/rentals/records'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import { recomputeAll } from './ledger'
import { PaymentStatus } from '../../../web/payments/enums'
import { PAYBILL, demoTransactions } from '../payments/index'

/** The service's time for "not set". */
export const NOT_SET = '1970-01-01 03:00:00'

const BUILDINGS: Partial<RentalBuilding>[] = [
  { id: 1, name: 'Block A', location: 'Kilimani, Nairobi', identifier: 'RA-A' },
  { id: 2, name: 'Block B', location: 'Ruaka, Kiambu', identifier: 'RA-B' },
  { id: 3, name: 'Block C', location: 'Nyali, Mombasa', identifier: 'RA-C' },
]

const TYPES = ['Bedsitter', 'One Bedroom', 'Two Bedroom']

// [id, building, name, type, rent]
const UNITS: [number, number, string, number, number][] = [
  [11, 1, 'A1', 1, 12_000], [12, 1, 'A2', 2, 15_000], [13, 1, 'A3', 2, 12_000], [14, 1, 'A4', 3, 18_000],
  [15, 1, 'A5', 1, 12_000], [16, 1, 'A6', 2, 15_000], [17, 1, 'A7', 2, 15_000], [18, 1, 'A8', 2, 15_000],
  [21, 2, 'B1', 2, 20_000], [22, 2, 'B2', 3, 22_000], [23, 2, 'B3', 3, 22_000], [24, 2, 'B10', 1, 14_000],
  [31, 3, 'C1', 2, 16_000], [32, 3, 'C2', 1, 11_000],
]

interface DemoTenant {
  id: number
  first: string
  last: string
  phone: string
  unit: number
  kid: number
  /** Months before the company was made that the tenant moved in. */
  since: number
  /** Paid both months, one month, or nothing this month. */
  pays: 'all' | 'one' | 'none'
  opening?: number
  relief?: number
  notice?: { inDays: number; reason: string }
  occupation: string
  /** Next of kin's first name. */
  kin: string
}

const TENANTS: DemoTenant[] = [
  { id: 4, first: 'Peter', last: 'Kamau', phone: '0711222333', unit: 14, kid: 23456781, since: 7, pays: 'one', opening: 2400, occupation: 'Accountant', kin: 'Jane' },
  { id: 7, first: 'Mary', last: 'Achieng', phone: '0711444555', unit: 22, kid: 23456782, since: 14, pays: 'all', occupation: 'Nurse', kin: 'Grace' },
  { id: 9, first: 'James', last: 'Mwangi', phone: '0722555666', unit: 17, kid: 23456783, since: 4, pays: 'all', notice: { inDays: 24, reason: 'Transferred to Kisumu for work' }, occupation: 'Engineer', kin: 'Ruth' },
  { id: 10, first: 'Lucy', last: 'Wanjiru', phone: '0722555666', unit: 18, kid: 23456784, since: 4, pays: 'none', occupation: 'Designer', kin: 'Tom' },
  { id: 12, first: 'Hassan', last: 'Ali', phone: '', unit: 31, kid: 23456785, since: 12, pays: 'all', relief: 1000, occupation: 'Trader', kin: 'Amina' },
  { id: 16, first: 'Anne', last: 'Wambui', phone: '0722100200', unit: 21, kid: 23456786, since: 9, pays: 'all', occupation: 'Teacher', kin: 'Joseph' },
  { id: 17, first: 'Brian', last: 'Otieno', phone: '0733100300', unit: 12, kid: 23456787, since: 3, pays: 'one', occupation: 'Driver', kin: 'Faith' },
  { id: 18, first: 'Carol', last: 'Njoki', phone: '0700722400', unit: 24, kid: 23456788, since: 2, pays: 'all', opening: -500, occupation: 'Tailor', kin: 'Samuel' },
  { id: 19, first: 'Daniel', last: 'Kiprop', phone: '0110500600', unit: 15, kid: 23456789, since: 5, pays: 'none', occupation: 'Mechanic', kin: 'Esther' },
]

/** The statement example, who left on 20 March 2024. */
export const FORMER_TENANT = { id: 15, first: 'Grace', last: 'Atieno', phone: '0722900800', unit: 13 }

const firstOfMonthsAgo = (from: Date, months: number) => new Date(from.getFullYear(), from.getMonth() - months, 1)

export function seedRentals(business: DemoBusiness, company: DemoCompany): void {
  const made = company.createdAt
  const at = (d: Date) => formatDateTime(d)
  const daysAgo = (days: number, hour = 10) => new Date(made.getFullYear(), made.getMonth(), made.getDate() - days, hour, 15)
  const cols = company.collectionsOf(business.id)
  const enc = <T extends { id: number; encode(): import('../../../web/foundation/sfs/index').SFSObject }>(list: T[]) => records(list.map((r) => [r.id, r.encode()]))

  const unitById = new Map(UNITS.map(([id, bid, name, category, cost]) => [id, Object.assign(new RentalUnit(), {
    id, bid, name, identifier: name, category, type: TYPES[category - 1], cost, enabled: true, status: 'vacant',
    created: '2023-06-01 09:00:00', entered: NOT_SET, exited: NOT_SET, lastPayment: NOT_SET,
  })]))

  const rents: UnitRent[] = []
  for (const [id, , , , cost] of UNITS) {
    rents.push(Object.assign(new UnitRent(), { id: rents.length + 1, hid: id, cost: id === 13 ? 10_000 : cost - 1000, started: '2023-12-01 00:00:00', created: '2023-11-20 09:00:00', enabled: true }))
    rents.push(Object.assign(new UnitRent(), { id: rents.length + 1, hid: id, cost, started: id === 13 ? '2024-03-05 00:00:00' : '2025-01-01 00:00:00', created: '2024-02-25 09:00:00', enabled: true }))
  }
  // A rent entered by mistake and switched off: it counts nowhere.
  rents.push(Object.assign(new UnitRent(), { id: rents.length + 1, hid: 14, cost: 99_000, started: '2024-06-01 00:00:00', created: '2024-05-20 09:00:00', enabled: false }))

  const tenants: RentalTenant[] = []
  const payments: RentPayment[] = []
  let paymentId = 100
  // Rent arrives on the Riverside paybill: the payments carry its completed
  // transactions' references as codes, newest first, while they last.
  const paybill = demoTransactions(made)
    .filter((t) => t.provider === PAYBILL && t.status === PaymentStatus.PAYMENT_COMPLETED)
    .sort((a, b) => (a.completed < b.completed ? 1 : a.completed > b.completed ? -1 : 0))
  const code = (n: number) => paybill.shift()?.reference ?? `S${String.fromCharCode(65 + (n % 26))}K${(n * 7919).toString(36).toUpperCase().padStart(6, '0')}`
  for (const t of TENANTS) {
    const unit = unitById.get(t.unit)!
    const movedIn = firstOfMonthsAgo(made, t.since)
    // Rent before last month is settled in the demo (what is still owed from
    // then stands in the opening balance), so rent starts last month.
    const rstart = at(firstOfMonthsAgo(made, 1))
    tenants.push(Object.assign(new RentalTenant(), {
      id: t.id, kid: t.kid, bid: unit.bid, hid: unit.id, rdeposit: 1, rdate: 5, opening: t.opening ?? 0, relief: t.relief ?? 0, registration: 0,
      username: t.phone, firstname: t.first, lastname: t.last, name: `${t.first} ${t.last}`, phone: '', occupation: t.occupation,
      nok: `${t.kin} ${t.last}`, noc: '0711000999', created: at(new Date(movedIn.getFullYear(), movedIn.getMonth(), 1, 10)), entered: at(movedIn), rstart,
      signature: t.id === 7 ? '2025-11-20 14:32:00' : NOT_SET,
      nissue: t.notice ? at(daysAgo(6)) : NOT_SET, nexpiry: t.notice ? at(daysAgo(-t.notice.inDays, 0)) : NOT_SET, nreason: t.notice?.reason ?? '',
      exited: NOT_SET, status: 'active', building: BUILDINGS.find((b) => b.id === unit.bid)!.name!, address: unit.name,
    }))
    unit.tenant = t.id
    unit.status = 'occupied'
    unit.entered = at(movedIn)
    const monthly = unit.cost
    const months = t.pays === 'all' ? 2 : t.pays === 'one' ? 1 : 0
    for (let m = 0; m < months; m++) {
      const when = daysAgo(m === 0 ? 3 + (t.id % 5) : 28 - (t.id % 4), 8 + (t.id % 9))
      payments.push(Object.assign(new RentPayment(), { id: ++paymentId, pid: 3, bid: unit.bid, hid: unit.id, uid: t.id, amount: monthly, created: at(when), received: at(when), name: `${t.first} ${t.last}`.toUpperCase(), code: code(paymentId) }))
    }
  }
  // Paybill money saved as a payment but not yet given a tenant: it is that
  // transaction's, with its payer, amount and time, as " Assign " saves one.
  const loose = paybill.shift()
  if (loose) payments.push(Object.assign(new RentPayment(), { id: ++paymentId, pid: 3, bid: 0, hid: 0, uid: 0, amount: loose.amount, created: loose.completed, received: loose.completed, name: loose.name, code: loose.reference }))
  // And one saved without a tenant whose code reached no paybill.
  const stray = daysAgo(4, 11)
  payments.push(Object.assign(new RentPayment(), { id: ++paymentId, pid: 3, bid: 0, hid: 0, uid: 0, amount: 3_000, created: at(stray), received: at(stray), name: 'KEVIN OMONDI', code: 'SXQ0NOPAY1' }))

  const f = FORMER_TENANT
  tenants.push(Object.assign(new RentalTenant(), {
    id: f.id, kid: 23456790, bid: 1, hid: f.unit, rdeposit: 0, rdate: 10, registration: 1000, username: f.phone, firstname: f.first, lastname: f.last,
    name: `${f.first} ${f.last}`, occupation: 'Pharmacist', nok: 'Tom Atieno', noc: '0722900801', created: '2024-01-08 11:00:00', entered: '2024-01-08 00:00:00',
    rstart: '2024-01-10 00:00:00', signature: '2024-01-08 11:30:00', nissue: '2024-02-20 09:00:00', nexpiry: '2024-03-20 00:00:00', nreason: 'Bought a house',
    exited: '2024-03-20 00:00:00', status: 'vacated', building: 'Block A', address: 'A3',
  }))
  payments.push(
    Object.assign(new RentPayment(), { id: 1, pid: 3, bid: 1, hid: f.unit, uid: f.id, amount: 11_000, created: '2024-01-05 09:12:00', received: '2024-01-05 09:12:00', name: 'GRACE ATIENO', code: 'SA51KQ7XY2' }),
    Object.assign(new RentPayment(), { id: 2, pid: 3, bid: 1, hid: f.unit, uid: f.id, amount: 10_000, created: '2024-02-03 18:40:00', received: '2024-02-03 18:40:00', name: 'GRACE ATIENO', code: 'SB32MN8PQ4' }),
  )

  const penalties = [
    Object.assign(new TenantPenalty(), { id: 1, uid: f.id, status: 0, category: 2, amount: 500, created: '2024-02-20 10:00:00', remarks: 'Broken window latch' }),
    Object.assign(new TenantPenalty(), { id: 2, uid: 10, status: 0, category: 0, amount: 500, created: at(daysAgo(20)), remarks: 'Rent paid after the 5th' }),
    Object.assign(new TenantPenalty(), { id: 3, uid: 4, status: 1, category: 1, amount: 1000, created: at(daysAgo(40)), remarks: 'Withdrawn after review' }),
    Object.assign(new TenantPenalty(), { id: 4, uid: 19, status: 0, category: 3, amount: 750, created: at(daysAgo(12)), remarks: 'Parking in the driveway' }),
  ]
  const repairs = [
    Object.assign(new RepairRequest(), { id: 1, uid: 4, status: 0, priority: 2, category: 0, title: 'Kitchen sink leaking', description: 'Water pools under the sink after every use.', created: at(daysAgo(2)), resolved: NOT_SET }),
    Object.assign(new RepairRequest(), { id: 2, uid: 7, status: 2, priority: 1, category: 1, cost: 1_800, title: 'Bedroom socket dead', description: 'No power at the socket by the bed.', created: at(daysAgo(25)), resolved: at(daysAgo(22)) }),
    Object.assign(new RepairRequest(), { id: 3, uid: 16, status: 1, priority: 3, category: 3, title: 'Cracked balcony slab', description: 'A crack runs across the balcony floor.', created: at(daysAgo(5)), resolved: NOT_SET }),
    Object.assign(new RepairRequest(), { id: 4, uid: 9, status: 0, priority: 0, category: 4, title: 'Gate hinge squeaks', description: 'The compound gate squeaks when opened.', created: at(daysAgo(12)), resolved: NOT_SET }),
  ]
  const templates = [
    Object.assign(new SmsTemplate(), { id: 1, name: 'Rent reminder', message: 'Dear {name}, your rent of KES {rent} is due on the {day}th. Pay through paybill 400200, account {unit}.' }),
    Object.assign(new SmsTemplate(), { id: 2, name: 'Overdue rent', message: 'Dear {name}, your balance of KES {balance} is overdue. Kindly clear it to avoid a late fee.' }),
    Object.assign(new SmsTemplate(), { id: 3, name: 'Welcome', message: 'Karibu {name}! Welcome to Riverside Apartments, unit {unit}.' }),
  ]

  cols.set('buildings', enc(BUILDINGS.map((b) => Object.assign(new RentalBuilding(), b, { enabled: true }))))
  cols.set('unitTypes', enc(TYPES.map((name, i) => Object.assign(new UnitType(), { id: i + 1, name }))))
  cols.set('units', enc([...unitById.values()]))
  cols.set('unitRents', enc(rents))
  cols.set('tenants', enc(tenants))
  cols.set('payments', enc(payments))
  cols.set('penalties', enc(penalties))
  cols.set('repairs', enc(repairs))
  cols.set('smsTemplates', enc(templates))
  recomputeAll(cols, made)
}
