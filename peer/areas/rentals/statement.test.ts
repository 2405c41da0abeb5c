// The service's own reading of rental times and its tenant statement: record
// times at the ends of months and of the epoch era, the rent in force by
// month, the month a tenant leaves (before the 15th and on it), payments at
// the last moment of a month, and the deposit row; then every seeded
// tenant's statement beside the one the tenant page works out.
import { describe, expect, it } from 'vitest'
import { PenaltyStatus, RentPayment, RentalTenant, TenantPenalty, UnitRent } from '../../../web/rentals/records'
import { tenantStatementRows } from '../../../web/rentals/tenants/statement'
import { seedDemoCompany } from '../../seed'
import { ledgerOf } from './ledger'
import { seedRentals } from './seed'
import { readRecordTime, stillTenant, timeIsSet } from './time'
import { rentInMonth, statementMonths } from './statement'
import { toCentsHalfAwayFromZero } from '../../../web/foundation/format/money'

describe('record times', () => {
  it.each([
    ['2026-02-28', new Date(2026, 1, 28)],
    ['2026-02-29', null],
    ['2024-02-29', new Date(2024, 1, 29)],
    ['2026-04-30 23:59:59', new Date(2026, 3, 30, 23, 59, 59)],
    ['2026-04-31 00:00:00', null],
    ['2026-03-15T10:05', new Date(2026, 2, 15, 10, 5)],
    ['2026-03-15 10:05:06.7', new Date(2026, 2, 15, 10, 5, 6, 700)],
    [' 2026-03-15 ', new Date(2026, 2, 15)],
    ['', null],
    ['not a time', null],
  ])('%j reads as %s', (text, at) => {
    expect(readRecordTime(text)).toEqual(at)
  })

  it.each([
    ['1970-01-01 03:00:00', false, true],
    ['1980-12-31 23:59:59', false, true],
    ['1981-01-01 00:00:00', true, false],
    ['2026-03-01 09:00:00', true, false],
    ['', false, false],
  ])('%j: set %s; a tenant who left then is still a tenant: %s', (text, set, still) => {
    expect(timeIsSet(text)).toBe(set)
    expect(stillTenant({ exited: text })).toBe(still)
  })
})

const rentOf = (hid: number, cost: number, started: string, enabled = true) => Object.assign(new UnitRent(), { hid, cost, started, enabled })

describe('the rent in force', () => {
  const rents = [rentOf(1, 10_000, '2026-01-20 00:00:00'), rentOf(1, 12_000, '2026-03-31 23:59:59'), rentOf(1, 99_000, '2026-02-01 00:00:00', false), rentOf(2, 5_000, '2025-01-01 00:00:00')]
  it.each([
    ['before the first rent', new Date(2025, 11, 31), 0],
    ['in the month the first started, before its day', new Date(2026, 0, 1), 10_000],
    ['a month a disabled rent would start', new Date(2026, 1, 15), 10_000],
    ['the month the second starts, on its first day', new Date(2026, 2, 1), 12_000],
    ['after both', new Date(2026, 5, 1), 12_000],
  ])('%s', (_name, date, cost) => {
    expect(rentInMonth(rents, 1, date)).toBe(cost)
  })
})

describe('the statement', () => {
  const tenant = (fields: Partial<RentalTenant>) =>
    Object.assign(new RentalTenant(), { id: 4, hid: 1, rstart: '2026-01-10 00:00:00', exited: '1970-01-01 03:00:00', rdeposit: 1, opening: 0, registration: 0, ...fields })
  const rents = [rentOf(1, 10_000, '2026-01-01 00:00:00')]
  const pay = (amount: number, received: string) => Object.assign(new RentPayment(), { uid: 4, amount, received })
  const now = new Date(2026, 2, 20, 12, 0)

  it.each([
    ['a tenant still there: three months', {}, [], now, ['2026-3', '2026-2', '2026-1'], 30_000],
    ['one who left on the 14th: that month not charged', { exited: '2026-03-14 10:00:00' }, [], now, ['2026-2', '2026-1'], 20_000],
    ['one who left on the 15th: that month charged', { exited: '2026-03-15 10:00:00' }, [], now, ['2026-3', '2026-2', '2026-1'], 30_000],
    ['a payment at the last moment of the month', {}, [pay(5_000, '2026-01-31 23:59:59.999')], new Date(2026, 0, 31, 23, 59), ['2026-1'], 5_000],
    ['a payment a moment into the next month', {}, [pay(5_000, '2026-02-01 00:00:00')], new Date(2026, 0, 31, 23, 59), ['2026-1'], 10_000],
    ['no deposit paid: a deposit row of a month\'s rent and the fee', { rdeposit: 0, registration: 500 }, [], new Date(2026, 0, 20), ['2026-1', 'deposit'], 20_500],
    ['an opening balance and a penalty-free overpayment', { opening: 250.5 }, [pay(10_300.25, '2026-01-15 09:00:00')], new Date(2026, 0, 20), ['2026-1'], -49.75],
  ])('%s', (_name, fields, payments, at, keys, balance) => {
    const rows = statementMonths(tenant(fields), { payments, penalties: [], unitRents: rents }, at)
    expect(rows.map((r) => r.key)).toEqual(keys)
    expect(toCentsHalfAwayFromZero(rows[0].balance)).toBe(toCentsHalfAwayFromZero(balance))
  })

  it('counts penalties in force, not waived ones', () => {
    const penalty = (status: number) => Object.assign(new TenantPenalty(), { uid: 4, status, amount: 1_000, created: '2026-01-12 00:00:00' })
    const rows = statementMonths(tenant({}), { payments: [], penalties: [penalty(PenaltyStatus.ACTIVE), penalty(PenaltyStatus.ACTIVE + 1)], unitRents: rents }, new Date(2026, 0, 20))
    expect(rows[0].balance).toBe(11_000)
  })

  it('without a readable rent start there is no statement', () => {
    expect(statementMonths(tenant({ rstart: '' }), { payments: [], penalties: [], unitRents: rents }, now)).toEqual([])
  })

  it('every seeded tenant\'s statement agrees with the one the tenant page works out', () => {
    const company = seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0))
    const rentals = company.businesses.get(3)!
    seedRentals(rentals, company)
    const ledger = ledgerOf(company.collectionsOf(rentals.id))
    expect(ledger.tenants.length).toBeGreaterThan(5)
    for (const t of ledger.tenants) {
      const page = tenantStatementRows(t, ledger, company.createdAt)
      const service = statementMonths(t, ledger, company.createdAt)
      expect(service.map((r) => [r.key, toCentsHalfAwayFromZero(r.rentDue), toCentsHalfAwayFromZero(r.balance)]), t.name).toEqual(page.map((r) => [r.key, toCentsHalfAwayFromZero(r.rentDue), toCentsHalfAwayFromZero(r.cumulativeBalance)]))
    }
  })
})
