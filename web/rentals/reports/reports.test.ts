// The reports page's figures from a small business: periods under a fixed
// clock, rent by month and building within the period only, and the summary.
import { describe, expect, it } from 'vitest'
import { RentPayment, RentalBuilding, RentalUnit } from '../records'
import { buildingReports, periodRange, reportSummary, revenueByMonth } from './reports'

const NOW = new Date(2026, 2, 15, 10, 0)
const pay = (id: number, bid: number, amount: number, received: string) => Object.assign(new RentPayment(), { id, bid, amount, received })
const PAYMENTS = [
  pay(1, 1, 19.99, '2026-03-02 09:00:00'),
  pay(2, 1, 0.29, '2026-02-03 09:00:00'),
  pay(3, 2, 20_000, '2026-03-05 09:00:00'),
  pay(4, 0, 7_500, '2026-03-10 09:00:00'), // not yet assigned
  pay(5, 1, 99_000, '2025-08-01 09:00:00'), // before six months
  pay(6, 1, 5_000, '1970-01-01 03:00:00'),
]
const BUILDINGS = [Object.assign(new RentalBuilding(), { id: 1, name: 'Block A' }), Object.assign(new RentalBuilding(), { id: 2, name: 'Block B' })]
const unit = (id: number, bid: number, tenant: number, cost: number) => Object.assign(new RentalUnit(), { id, bid, tenant, cost })
const UNITS = [unit(11, 1, 4, 10_000), unit(12, 1, 0, 12_000), unit(21, 2, 7, 20_000)]

describe('periods', () => {
  it.each([
    ['30days', new Date(2026, 1, 14)],
    ['3months', new Date(2025, 11, 16)],
    ['6months', new Date(2025, 8, 16)],
    ['year', new Date(2025, 2, 16)],
    ['ytd', new Date(2026, 0, 1)],
  ])('%s starts %s', (period, start) => {
    expect(periodRange(period, NOW)).toEqual({ start, end: new Date(2026, 2, 15, 23, 59, 59, 999) })
  })
})

describe('figures of the period', () => {
  it('sums rent by month over the months the period touches, in cents', () => {
    const months = revenueByMonth(PAYMENTS, periodRange('3months', NOW))
    expect(months.map((m) => [m.label, m.cents])).toEqual([['Dec 25', 0], ['Jan 26', 0], ['Feb 26', 29], ['Mar 26', 2_751_999]])
  })

  it('reports each building and the summary from the records alone', () => {
    const r = periodRange('30days', NOW)
    const rows = buildingReports({ buildings: BUILDINGS, units: UNITS, payments: PAYMENTS }, r)
    expect(rows.map((b) => [b.name, b.units, b.occupied, b.receivedCents, b.monthlyRentCents])).toEqual([
      ['Block A', 2, 1, 1_999, 1_000_000],
      ['Block B', 1, 1, 2_000_000, 2_000_000],
    ])
    // One month expected: 30,000; received from tenants' units: 20,019.99, 67 per cent of it.
    expect(reportSummary(rows, PAYMENTS, r)).toEqual({ revenueCents: 2_751_999, occupancy: 66.7, collectionRate: 67, units: 3 })
  })

  it('has no rates for a business without units', () => {
    expect(reportSummary(buildingReports({ buildings: [], units: [], payments: [] }, periodRange('ytd', NOW)), [], periodRange('ytd', NOW))).toEqual({
      revenueCents: 0, occupancy: null, collectionRate: null, units: 0,
    })
  })
})
