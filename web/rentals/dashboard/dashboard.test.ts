// The dashboard's figures: the five cards, the payment standing shares with
// and without active tenants, revenue by local month, the per-building
// series and the two range requests of the page's opening.
import { describe, expect, it } from 'vitest'
import { RentPayment, RentalBuilding, RentalTenant, RentalUnit, RepairRequest } from '../records'
import { buildingSeries, dashboardCards, dashboardRequests, paymentStatusShares, revenueTrends } from './dashboard'
import { paymentStatusChart } from './charts'

const ACTIVE = '1970-01-01 03:00:00'
const tenant = (id: number, over: Partial<RentalTenant> = {}) => Object.assign(new RentalTenant(), { id, exited: ACTIVE, nissue: ACTIVE }, over)
const unit = (id: number, bid: number, tenantId: number, cost: number) => Object.assign(new RentalUnit(), { id, bid, tenant: tenantId, cost })
const building = (id: number, name: string) => Object.assign(new RentalBuilding(), { id, name })
const repair = (id: number, uid: number, status: number, created = '2026-03-01 10:00:00') => Object.assign(new RepairRequest(), { id, uid, status, created })
const payment = (id: number, amount: number, received: string) => Object.assign(new RentPayment(), { id, amount, received })

describe('dashboard cards', () => {
  it('sums rents in whole cents and counts occupancy and pending repairs', () => {
    const units = [unit(1, 1, 4, 0.1), unit(2, 1, 0, 0.2), unit(3, 2, 5, 12_000), unit(4, 2, 6, 15_500.5)]
    const cards = dashboardCards({ buildings: [building(1, 'Block A'), building(2, 'Block B')], units, repairs: [repair(1, 4, 0), repair(2, 5, 2)] })
    expect(cards.map((c) => [c.title, c.value, c.line, c.tone])).toEqual([
      ['Net Expected', 'Ksh 27,500.8', 'Expected income (if all occupied)', undefined],
      ['Net Available', 'Ksh 27,500.6', 'Actual income from occupied units', undefined],
      ['Total Properties', '2', '2 buildings', undefined],
      ['Occupied Units', '3/4', '75.0% occupancy rate', undefined],
      ['Pending Maintenance', '1', 'Needs attention', 'danger'],
    ])
  })

  it('reads "0" without units and "All caught up!" without pending repairs', () => {
    const cards = dashboardCards({ buildings: [], units: [], repairs: [repair(1, 4, 1)] })
    expect(cards.map((c) => c.value)).toEqual(['Ksh 0', 'Ksh 0', '0', '0/0', '0'])
    expect(cards[3].line).toBe('0% occupancy rate')
    expect(cards[4]).toMatchObject({ line: 'All caught up!', tone: 'success' })
  })
})

describe('payment status shares', () => {
  it.each([
    ['no active tenants: all 0', [tenant(1, { exited: '2024-01-01 00:00:00', balance: 500 })], { paidOnTime: 0, overdue: 0, noticeIssued: 0, partial: 0 }],
    ['three tenants, one owing', [tenant(1, { balance: 0.1 }), tenant(2, { balance: -50 }), tenant(3, { balance: 0.11 })], { paidOnTime: 67, overdue: 33, noticeIssued: 0, partial: 0 }],
    // A tenant under notice also counts as paid or overdue: the shares pass 100 and the rest goes negative.
    ['notices overlapping', [tenant(1, { nissue: '2026-03-01 10:00:00' }), tenant(2, { balance: 900, nissue: '2026-03-02 10:00:00' }), tenant(3), tenant(4)], { paidOnTime: 75, overdue: 25, noticeIssued: 50, partial: -50 }],
    // Halves round up on both sides: 87.5 and 12.5 make 101.
    ['eight tenants, one owing', [tenant(1), tenant(2), tenant(3), tenant(4), tenant(5), tenant(6, { balance: 10 }), tenant(7), tenant(8)], { paidOnTime: 88, overdue: 13, noticeIssued: 0, partial: -1 }],
  ])('%s', (_name, tenants, shares) => {
    expect(paymentStatusShares(tenants)).toEqual(shares)
  })

  it('draws a negative share as 0', () => {
    const option = paymentStatusChart({ paidOnTime: 75, overdue: 25, noticeIssued: 50, partial: -50 }, { ring: ['a', 'b', 'c', 'd'], success: 's', danger: 'd', warning: 'w', info: 'i', text: 't' })
    const data = (option.series as { data: { name: string; value: number }[] }[])[0].data
    expect(data.map((d) => [d.name, d.value])).toEqual([['Paid on Time', 75], ['Overdue', 25], ['Notice Issued', 50], ['Partial Payment', 0]])
  })
})

describe('revenue trends', () => {
  it('sums six local months in cents, labelled in en-US short month and two-digit year', () => {
    const now = new Date(2026, 2, 15, 12, 0, 0)
    const payments = [
      payment(1, 0.1, '2026-03-01 00:00:00'),
      payment(2, 0.2, '2026-03-31 23:59:59'),
      // Local midnight of 1 March: March, though it is still February in UTC.
      payment(3, 1000, '2026-03-01 00:30:00'),
      payment(4, 500, '2026-02-28 23:59:59'),
      payment(5, 700, '2025-10-01 08:00:00'),
      payment(6, 999, '2025-09-30 23:00:00'), // before the six months
      payment(7, 999, '2026-04-01 00:00:00'), // after
      payment(8, 999, 'not a time'),
    ]
    expect(revenueTrends(payments, now)).toEqual([
      { label: 'Oct 25', cents: 70_000 },
      { label: 'Nov 25', cents: 0 },
      { label: 'Dec 25', cents: 0 },
      { label: 'Jan 26', cents: 0 },
      { label: 'Feb 26', cents: 50_000 },
      { label: 'Mar 26', cents: 100_030 },
    ])
  })

  it('crosses a year end', () => {
    expect(revenueTrends([], new Date(2026, 1, 1)).map((b) => b.label)).toEqual(['Sep 25', 'Oct 25', 'Nov 25', 'Dec 25', 'Jan 26', 'Feb 26'])
  })
})

describe('per-building series', () => {
  it('counts units, occupancy, rent of occupied units and repairs of each building\'s tenants', () => {
    const rows = buildingSeries({
      buildings: [building(2, 'Block B Annex'), building(1, 'Block A'), building(3, 'Riverside Court')],
      units: [unit(1, 1, 4, 10_000.1), unit(2, 1, 0, 9000), unit(3, 2, 5, 0.2), unit(4, 9, 6, 1)],
      tenants: [tenant(4, { bid: 1 }), tenant(5, { bid: 2 }), tenant(7, { bid: 1, exited: '2024-01-01 00:00:00' })],
      repairs: [repair(1, 4, 0), repair(2, 7, 2), repair(3, 5, 1), repair(4, 99, 0)],
    })
    expect(rows.map((r) => [r.id, r.short, r.units, r.occupied, r.vacant, r.revenueCents, r.pending, r.received, r.completed])).toEqual([
      [1, 'Block A', 2, 1, 1, 1_000_010, 1, 0, 1],
      [2, 'Block B Annex', 1, 1, 0, 20, 0, 1, 0],
      [3, 'Riverside', 0, 0, 0, 0, 0, 0, 0],
    ])
  })
})

describe('range requests on opening', () => {
  it('asks for six months of payments by receipt and repairs by creation, naming those held in the range', () => {
    const now = new Date(2026, 2, 15, 12, 0, 0)
    const [payments, repairs] = dashboardRequests({
      payments: [payment(1, 1, '2026-03-10 08:00:00'), payment(2, 1, '2025-01-01 08:00:00'), payment(3, 1, '2025-09-16 00:00:00')],
      repairs: [repair(5, 4, 0, '2026-03-14 09:00:00'), repair(6, 4, 0, '2024-01-01 09:00:00')],
    }, now)
    expect([payments.keys, payments.existingKeys, payments.startDate, payments.endDate]).toEqual([['payments'], [1, 3], '2025-09-16 00:00:00', '2026-03-15 23:59:59'])
    expect([repairs.keys, repairs.existingKeys]).toEqual([['repairs'], [5]])
  })
})
