// The tenant statement: rows and running balances from the unit's rent
// history, payments and penalties; the figures; the print job; file names.
import { describe, expect, it } from 'vitest'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { RentPayment, RentalBuilding, RentalTenant, RentalUnit, TenantPenalty, UnitRent } from '../records'
import {
  daysRemaining,
  printTenantStatement,
  rentForMonth,
  statementFileName,
  tenancyDuration,
  tenantFigures,
  tenantStatementJob,
  tenantStatementRows,
  type TenantLedger,
} from './statement'
import { kshTitleWholeMoney as formatKsh } from '../../foundation/format/money'

const NOW = new Date(2024, 2, 20, 12, 0, 0)

function tenant(over: Partial<RentalTenant> = {}): RentalTenant {
  return Object.assign(new RentalTenant(), {
    id: 5, hid: 9, bid: 2, firstname: 'Anne', lastname: 'Njeri', username: '0722000111',
    rstart: '2024-01-10 00:00:00', created: '2024-01-08 10:00:00', exited: '1970-01-01 03:00:00', rdeposit: 0, registration: 1000,
  }, over)
}

const rent = (id: number, cost: number, started: string, enabled = true, hid = 9) => Object.assign(new UnitRent(), { id, hid, cost, started, enabled })
const pay = (id: number, amount: number, received: string, uid = 5) => Object.assign(new RentPayment(), { id, uid, amount, received, code: id === 1 ? 'SKA1' : '' })
const fine = (id: number, amount: number, created: string, status = 0, uid = 5) => Object.assign(new TenantPenalty(), { id, uid, amount, created, status, category: 2 })

/** The March 2024 example: two rents, two payments, one fine. */
function example(over: Partial<TenantLedger> = {}): TenantLedger {
  return {
    unitRents: [rent(1, 10_000, '2023-12-01 00:00:00'), rent(2, 12_000, '2024-03-05 00:00:00')],
    payments: [pay(1, 11_000, '2024-01-05 09:00:00'), pay(2, 10_000, '2024-02-03 09:00:00'), pay(3, 999, '2024-02-03', 6)],
    penalties: [fine(1, 500, '2024-02-20 10:00:00')],
    ...over,
  }
}

const brief = (rows: ReturnType<typeof tenantStatementRows>) => rows.map((r) => [r.monthLabel, r.days, r.rentDue, r.cumulativeBalance])

describe('statement rows', () => {
  it.each([
    ['still there on 20 March', {}, [['Mar 2024', 19, 12_000, 22_500], ['Feb 2024', 29, 10_000, 10_500], ['Jan 2024', 31, 10_000, 10_000], ['Deposit', 0, 11_000, 0]]],
    ['left on 10 March: no March row', { exited: '2024-03-10 00:00:00' }, [['Feb 2024', 29, 10_000, 10_500], ['Jan 2024', 31, 10_000, 10_000], ['Deposit', 0, 11_000, 0]]],
    ['left on 1 March: no March row', { exited: '2024-03-01 00:00:00' }, [['Feb 2024', 29, 10_000, 10_500], ['Jan 2024', 31, 10_000, 10_000], ['Deposit', 0, 11_000, 0]]],
    ['left on 14 March: no March row', { exited: '2024-03-14 23:00:00' }, [['Feb 2024', 29, 10_000, 10_500], ['Jan 2024', 31, 10_000, 10_000], ['Deposit', 0, 11_000, 0]]],
    ['left on 15 March: March charged in full for 14 days', { exited: '2024-03-15 00:00:00' }, [['Mar 2024', 14, 12_000, 22_500], ['Feb 2024', 29, 10_000, 10_500], ['Jan 2024', 31, 10_000, 10_000], ['Deposit', 0, 11_000, 0]]],
    ['left on 20 March: March charged in full for 19 days', { exited: '2024-03-20 00:00:00' }, [['Mar 2024', 19, 12_000, 22_500], ['Feb 2024', 29, 10_000, 10_500], ['Jan 2024', 31, 10_000, 10_000], ['Deposit', 0, 11_000, 0]]],
    ['no deposit, opening 5,000: cumulative rent starts from it', { rdeposit: 1, opening: 5000 }, [['Mar 2024', 19, 12_000, 16_500], ['Feb 2024', 29, 10_000, 4_500], ['Jan 2024', 31, 10_000, 4_000]]],
    ['a credit opening lowers every balance', { opening: -2500 }, [['Mar 2024', 19, 12_000, 20_000], ['Feb 2024', 29, 10_000, 8_000], ['Jan 2024', 31, 10_000, 7_500], ['Deposit', 0, 11_000, -2_500]]],
  ])('%s', (_name, over, rows) => {
    expect(brief(tenantStatementRows(tenant(over), example(), NOW))).toEqual(rows)
  })

  it('charges the month a tenant still there is in from its first moment: 0 days, the full rent', () => {
    const rows = tenantStatementRows(tenant(), example(), new Date(2024, 2, 1, 0, 0, 0))
    expect(brief(rows)).toEqual([['Mar 2024', 0, 12_000, 22_500], ['Feb 2024', 29, 10_000, 10_500], ['Jan 2024', 31, 10_000, 10_000], ['Deposit', 0, 11_000, 0]])
  })

  it('labels the months by short name and year, with an empty note; the deposit row carries its own', () => {
    const rows = tenantStatementRows(tenant({ rstart: '2023-11-30 00:00:00' }), example(), NOW)
    expect(rows.map((r) => [r.key, r.monthLabel, r.note])).toEqual([
      ['2024-3', 'Mar 2024', ''],
      ['2024-2', 'Feb 2024', ''],
      ['2024-1', 'Jan 2024', ''],
      ['2023-12', 'Dec 2023', ''],
      ['2023-11', 'Nov 2023', ''],
      ['deposit', 'Deposit', '(security deposit + registration fee)'],
    ])
  })

  it('keeps the deposit row\'s sums and the opening in the cumulative rent', () => {
    const [deposit] = tenantStatementRows(tenant({ opening: 1000 }), example(), NOW).slice(-1)
    expect(deposit).toMatchObject({ note: '(security deposit + registration fee)', cumulativeRent: 12_000, cumulativePaid: 11_000, cumulativeBalance: 1_000 })
  })

  it('ignores disabled rents, and charges 0 without an enabled one', () => {
    const disabled = example({ unitRents: [rent(1, 10_000, '2023-12-01'), rent(2, 12_000, '2024-03-05', false), rent(3, 50_000, '2023-01-01', true, 77)] })
    expect(brief(tenantStatementRows(tenant(), disabled, NOW))[0]).toEqual(['Mar 2024', 19, 10_000, 20_500])
    const none = tenantStatementRows(tenant({ registration: 0 }), example({ unitRents: [rent(1, 10_000, '2023-12-01', false)] }), NOW)
    expect(none.map((r) => r.rentDue)).toEqual([0, 0, 0, 0])
  })

  it('puts a fine before the rent start in the deposit row, and a payment at a month\'s first second in that month', () => {
    const ledger = example({ payments: [pay(1, 11_000, '2024-01-05 09:00:00'), pay(2, 19.99, '2024-02-01 00:00:00')], penalties: [fine(1, 0.29, '2024-01-02 10:00:00')] })
    const rows = tenantStatementRows(tenant(), ledger, NOW)
    expect(rows.map((r) => [r.monthLabel, r.cumulativePaid, r.cumulativeBalance])).toEqual([
      ['Mar 2024', 11_019.99, 31_980.3],
      ['Feb 2024', 11_019.99, 19_980.3],
      ['Jan 2024', 11_000, 10_000.29],
      ['Deposit', 11_000, 0.29],
    ])
  })

  it('counts a payment and a fine at a month\'s last millisecond in that month', () => {
    const ledger = example({ payments: [pay(1, 11_000, '2024-01-05 09:00:00'), pay(2, 19.99, '2024-01-31 23:59:59.999')], penalties: [fine(1, 0.29, '2024-02-29 23:59:59.999')] })
    const rows = tenantStatementRows(tenant(), ledger, NOW)
    expect(rows.map((r) => [r.monthLabel, r.cumulativePaid, r.cumulativeBalance])).toEqual([
      ['Mar 2024', 11_019.99, 31_980.3],
      ['Feb 2024', 11_019.99, 19_980.3],
      ['Jan 2024', 11_019.99, 9_980.01],
      ['Deposit', 11_000, 0],
    ])
  })

  it('counts a payment and a fine made at the very moment the rent starts in its first month, not in the deposit row', () => {
    // The rent starts at 2024-01-10 00:00:00.
    const ledger = example({ payments: [pay(1, 10_999.99, '2024-01-09 23:59:59'), pay(2, 0.29, '2024-01-10 00:00:00')], penalties: [fine(1, 19.99, '2024-01-10 00:00:00')] })
    const rows = tenantStatementRows(tenant(), ledger, NOW)
    expect(rows.slice(-2).map((r) => [r.monthLabel, r.cumulativePaid, r.cumulativeBalance])).toEqual([
      ['Jan 2024', 11_000.28, 10_019.71],
      ['Deposit', 10_999.99, 0.01],
    ])
  })

  it('leaves deleted penalties out', () => {
    const rows = tenantStatementRows(tenant(), example({ penalties: [fine(1, 500, '2024-02-20', 1)] }), NOW)
    expect(rows[0].cumulativeBalance).toBe(22_000)
  })

  it('adds 0.10 and 0.20 to exactly 0.30', () => {
    const ledger = example({ unitRents: [], payments: [], penalties: [fine(1, 0.1, '2024-01-15'), fine(2, 0.2, '2024-01-16')] })
    const t = tenant({ rdeposit: 1 })
    expect(tenantStatementRows(t, ledger, NOW)[0].cumulativeBalance).toBe(0.3)
    expect(tenantFigures(t, [], ledger, NOW).penalties).toBe(0.3)
  })

  it('sums amounts a double holds inexactly to the cent: rows, figures and the printed totals', () => {
    // 10,999.99 paid before the rent start, 9,999.71 in February, a fine of 500.29 and a relief of 0.29
    const ledger = example({ payments: [pay(1, 10_999.99, '2024-01-05 09:00:00'), pay(2, 9_999.71, '2024-02-03 09:00:00')], penalties: [fine(1, 500.29, '2024-02-20 10:00:00')] })
    const t = tenant({ relief: 0.29, balance: 22_500.3 })
    const rows = tenantStatementRows(t, ledger, NOW)
    expect(brief(rows)).toEqual([['Mar 2024', 19, 12_000, 22_500.59], ['Feb 2024', 29, 10_000, 10_500.59], ['Jan 2024', 31, 10_000, 10_000.01], ['Deposit', 0, 11_000, 0.01]])
    expect(rows.map((r) => r.cumulativePaid)).toEqual([20_999.7, 20_999.7, 10_999.99, 10_999.99])
    expect(tenantFigures(t, rows, ledger, NOW)).toMatchObject({ totalPaid: 20_999.99, rentDue: 43_000, penalties: 500.29, relief: 0.29, totalDue: 43_500.29, balance: 22_500.3, balanceSuffix: 'DR' })
    const sources = { ...ledger, units: new Map<number, RentalUnit>(), buildings: new Map<number, RentalBuilding>() }
    const letterhead = { companyName: '', companyTagline: '', companyAddress: '', companyPhone: '' }
    expect(tenantStatementJob(t, sources, letterhead, NOW).totals).toEqual({ rentDue: 43_000, penalties: 500.29, relief: 0.29, totalRent: 43_500.29, totalPaid: 20_999.99, closingBalance: -22_500.3 })
  })

  it('has no rows without a tenant or a readable rent start', () => {
    expect(tenantStatementRows(undefined, example(), NOW)).toEqual([])
    expect(tenantStatementRows(tenant({ rstart: 'soon' }), example(), NOW)).toEqual([])
    expect(tenancyDuration(tenant({ rstart: '' }), NOW)).toEqual({ months: 0, days: 0 })
  })
})

describe('rent, duration and figures', () => {
  it('takes the latest rent started in or before the month, whatever its day', () => {
    const rents = example().unitRents
    expect([new Date(2023, 10, 30), new Date(2024, 1, 29), new Date(2024, 2, 1), new Date(2025, 0, 1)].map((d) => rentForMonth(rents, 9, d))).toEqual([0, 10_000, 12_000, 12_000])
  })

  it('takes the rent by its start, whatever order the rents are held in, and skips one with no readable start', () => {
    const rents = [rent(2, 12_000.29, '2024-03-05 00:00:00'), rent(3, 19.99, 'soon'), rent(1, 9_999.99, '2023-12-01 00:00:00')]
    expect([new Date(2023, 10, 30), new Date(2024, 1, 29), new Date(2024, 2, 1), new Date(2025, 0, 1)].map((d) => rentForMonth(rents, 9, d))).toEqual([0, 9_999.99, 12_000.29, 12_000.29])
  })

  // Once moved out, the move-out time ends the stay, not the day the statement is made.
  const LATER = new Date(2026, 0, 1)
  it.each([
    ['still there on 20 March', {}, NOW, { months: 2, days: 19 }],
    ['left on 10 March', { exited: '2024-03-10 00:00:00' }, LATER, { months: 2, days: 9 }],
    ['left on 15 March', { exited: '2024-03-15 00:00:00' }, LATER, { months: 2, days: 14 }],
    ['left at the first moment of 1 March', { exited: '2024-03-01 00:00:00' }, LATER, { months: 2, days: 0 }],
    ['left in the last hour of February', { exited: '2024-02-29 23:00:00' }, LATER, { months: 1, days: 28 }],
    ['started and left on the first of a month', { rstart: '2024-01-01 00:00:00', exited: '2024-02-01 00:00:00' }, LATER, { months: 1, days: 0 }],
    ['left in the rent-start month', { exited: '2024-01-20 00:00:00' }, LATER, { months: 0, days: 19 }],
    ['asked on the first of a month', {}, new Date(2024, 2, 1), { months: 2, days: 0 }],
  ] as [string, Partial<RentalTenant>, Date, { months: number; days: number }][])('counts whole months from the rent-start month, then the days after: %s', (_name, over, now, duration) => {
    expect(tenancyDuration(tenant(over), now)).toEqual(duration)
  })

  it('gives the example\'s figures with a relief of 1,500 counted as paid, the balance suffix only beyond 10 cents', () => {
    const t = tenant({ balance: 21_000, relief: 1_500 })
    const rows = tenantStatementRows(t, example(), NOW)
    expect(tenantFigures(t, rows, example(), NOW)).toMatchObject({ totalPaid: 22_500, rentDue: 43_000, penalties: 500, relief: 1_500, totalDue: 43_500, balance: 21_000, balanceSuffix: 'DR', monthsStayed: 2 })
    const marks = (balance: number) => {
      const f = tenantFigures(tenant({ balance }), [], example(), NOW)
      return [f.balanceSuffix, f.balanceOwed]
    }
    expect([0.29, 0.1, 0, -0.11, -250].map(marks)).toEqual([['DR', true], ['', true], ['', false], ['CR', false], ['CR', false]])
  })

  it.each([
    ['2024-03-25 00:00:00', 5],
    ['2024-03-20 23:00:00', 0],
    ['2024-03-01 00:00:00', 0],
    ['not a date', 0],
  ])('days remaining until %s: %i', (nexpiry, days) => {
    expect(daysRemaining(nexpiry, NOW)).toBe(days)
  })
})

describe('printed statement', () => {
  const sources = {
    ...example(),
    units: new Map([[9, Object.assign(new RentalUnit(), { id: 9, bid: 2, name: 'B4' })]]),
    buildings: new Map([[2, Object.assign(new RentalBuilding(), { id: 2, name: 'Block B' })]]),
  }
  const letterhead = { companyName: 'Riverside Apartments', companyTagline: 'Rentals', companyAddress: '', companyPhone: '' }

  it('agrees with the screen: "Total Due" includes the opening, the closing balance is what is due', () => {
    const job = tenantStatementJob(tenant({ exited: '2024-03-20 00:00:00', opening: 1000, relief: 1_500 }), sources, letterhead, new Date(2026, 5, 1))
    // 21,000 paid and 1,500 of relief
    expect(job.totals).toEqual({ rentDue: 43_000, penalties: 500, relief: 1_500, totalRent: 44_500, totalPaid: 22_500, closingBalance: -22_000 })
    expect(job.entries[0]).toMatchObject({ monthLabel: 'Mar 2024', balance: 23_500, amountPaid: 0 })
    expect(job).toMatchObject({ unit: { address: 'Block B - B4' }, monthsStayed: 2, daysInCurrentMonth: 19, openingBalance: 1000 })
    expect(job.tenant).toMatchObject({ name: 'Anne Njeri', phone: '0722000111', exitedYear: 2024, monthlyRent: 12_000 })
    expect(job.paymentDetails.map((p) => p.reference)).toEqual(['PAY-2', 'MPESA-SKA1'])
    expect(job.penalties).toEqual([{ key: 'penalty-1', date: '2024-02-20 10:00:00', category: 'Damage Fine', amount: 500 }])
  })

  it('lists payments and fines latest first whatever order they are held in, a payment with no readable date last', () => {
    const held = {
      ...sources,
      payments: [pay(2, 19.99, '2024-02-03 09:00:00'), pay(1, 11_000, '2024-01-05 09:00:00'), pay(7, 0.29, 'unknown'), pay(4, 1.005, '2024-03-02 08:00:00')],
      penalties: [fine(3, 2.675, '2024-02-20 10:00:00'), fine(1, 500, '2024-01-20 10:00:00'), fine(4, 0.1, '2024-03-01 10:00:00')],
    }
    const job = tenantStatementJob(tenant(), held, letterhead, NOW)
    expect(job.paymentDetails.map((p) => [p.key, p.reference, p.amount])).toEqual([
      ['payment-4', 'PAY-4', 1.005],
      ['payment-2', 'PAY-2', 19.99],
      ['payment-1', 'MPESA-SKA1', 11_000],
      ['payment-7', 'PAY-7', 0.29],
    ])
    expect(job.penalties.map((p) => [p.key, p.amount])).toEqual([['penalty-4', 0.1], ['penalty-3', 2.675], ['penalty-1', 500]])
  })

  it.each([
    ['Anne', 'Njeri', 'Anne Njeri'],
    ['Anne', '', 'Anne'],
    ['', 'Njeri', 'Njeri'],
  ])('prints the tenant %j %j as %j', (firstname, lastname, name) => {
    expect(tenantStatementJob(tenant({ firstname, lastname }), sources, letterhead, NOW).tenant.name).toBe(name)
  })

  it.each([
    [22_500, 'Ksh 22,500'],
    [1_234_567, 'Ksh 1,234,567'],
    [0, 'Ksh 0'],
  ])('writes %d as %j', (amount, text) => {
    expect(formatKsh(amount)).toBe(text)
  })

  it('prints a missing unit as "Unknown Unit" and a fine of no known category as "General Fine"', () => {
    expect(tenantStatementJob(tenant({ hid: 404 }), sources, letterhead, NOW).unit.address).toBe('Unknown Unit')
    const odd = { ...sources, penalties: [Object.assign(fine(2, 300, '2024-03-02 10:00:00'), { category: 9 })] }
    expect(tenantStatementJob(tenant(), odd, letterhead, NOW).penalties.map((p) => p.category)).toEqual(['General Fine'])
  })

  it('queues one A4 portrait job named for the tenant, carrying the statement', () => {
    const jobs: unknown[][] = []
    printTenantStatement({ printDocument: (...args: unknown[]) => void jobs.push(args) }, tenant(), sources, letterhead, NOW)
    expect(jobs).toHaveLength(1)
    expect(jobs[0].slice(0, 4)).toEqual(['tenant-statement', 'TenantStatement_Anne_Njeri_2024-03-20.pdf', PageSize.A4, PageOrientation.Portrait])
    // The example's 21,000 paid against 43,000 of rent and a fine of 500.
    expect((jobs[0][4] as { totals: unknown }).totals).toEqual({ rentDue: 43_000, penalties: 500, relief: 0, totalRent: 43_500, totalPaid: 21_000, closingBalance: -22_500 })
  })

  it.each([
    ['Anne-Marie', "O'Neil Wanjiku", 'TenantStatement_Anne_Marie_O_Neil_Wa_2024-03-20.pdf'],
    ['Zoë', 'K', 'TenantStatement_Zo__K_2024-03-20.pdf'],
  ])('names the file of %s %s by today\'s local date', (firstname, lastname, name) => {
    // 00:30 in Nairobi is still the previous day in UTC: the local date is used.
    expect(statementFileName({ firstname, lastname }, new Date(2024, 2, 20, 0, 30))).toBe(name)
  })
})
