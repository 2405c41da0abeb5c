import { describe, expect, it } from 'vitest'
import { PaymentCategory, PaymentProvider, PaymentTransaction } from '../records'
import { PaymentStatus } from '../enums'
import { dashboardDateRange, dashboardFigures, inRange, methodStats, successBadge, weeklyFigures } from './dashboard'

const NOW = new Date(2026, 2, 15, 14, 30, 0)
const at = (y: number, mo: number, d: number, h = 0, mi = 0, s = 0, ms = 0) => new Date(y, mo - 1, d, h, mi, s, ms).getTime()

describe('dashboard periods', () => {
  it.each([
    ['today', '', '', at(2026, 3, 15), at(2026, 3, 15, 23, 59, 59, 999)],
    ['yesterday', '', '', at(2026, 3, 14), at(2026, 3, 14, 23, 59, 59, 999)],
    ['week', '', '', at(2026, 3, 8), NOW.getTime()],
    ['alltime', '', '', at(2000, 1, 1), NOW.getTime()],
    ['custom', '2026-03-01', '2026-03-10', at(2026, 3, 1), at(2026, 3, 10, 23, 59, 59)],
    ['custom', '', '', at(2026, 3, 15), NOW.getTime()],
  ])('%s %s–%s', (filter, s, e, start, end) => {
    expect(dashboardDateRange(filter, s, e, NOW)).toEqual({ start, end })
  })
})

const tx = (id: number, status: number, amount: number, day: string, provider = 2) =>
  Object.assign(new PaymentTransaction(), { id, status, amount, provider, created: `${day} 10:00:00`, completed: status === PaymentStatus.PAYMENT_COMPLETED ? `${day} 10:01:00` : '' })

describe('dashboard figures', () => {
  const list = [
    tx(1, PaymentStatus.PAYMENT_COMPLETED, 100.1, '2026-03-15'),
    tx(2, PaymentStatus.PAYMENT_COMPLETED, 200.2, '2026-03-15', 3),
    tx(3, PaymentStatus.PAYMENT_FAILED, 50, '2026-03-15'),
    tx(4, PaymentStatus.PAYMENT_CONFIRMED, 70, '2026-03-15'),
    tx(5, PaymentStatus.PAYMENT_PROCESSING, 70, '2026-03-15'),
    tx(6, PaymentStatus.PAYMENT_CANCELLED, 70, '2026-03-15'),
    tx(7, PaymentStatus.PAYMENT_COMPLETED, 999, '2026-03-01'),
  ]

  it('counts, sums and rates the period', () => {
    const today = inRange(list, dashboardDateRange('today', '', '', NOW))
    expect(dashboardFigures(today)).toEqual({
      total: 6, successful: 2, failed: 1, pending: 2, volume: 300.3, average: '50.05', successRate: '33.3', failureRate: '16.7',
    })
    expect(dashboardFigures([])).toMatchObject({ average: '0.00', successRate: '0.0', failureRate: '0.0' })
    expect(weeklyFigures(list, NOW).total).toBe(6)
  })

  it.each([
    [100, ' EXCELLENT ', true],
    [95, ' EXCELLENT ', true],
    [94.9, ' GOOD ', false],
    [85, ' GOOD ', false],
    [84.9, ' NEEDS ATTENTION ', false],
  ])('badge at %s%%', (rate, badge, achieved) => {
    expect(successBadge(rate)).toEqual({ badge, achieved })
  })

  it('lists only methods with transactions in the period, with their category', () => {
    const providers = new Map([
      [1, Object.assign(new PaymentProvider(), { id: 1, name: 'Cash', category: 1 })],
      [2, Object.assign(new PaymentProvider(), { id: 2, name: 'Till', category: 7 })],
      [3, Object.assign(new PaymentProvider(), { id: 3, name: 'Odd', category: 42 })],
    ])
    const categories = new Map([[7, Object.assign(new PaymentCategory(), { id: 7, name: 'M-Pesa Till' })]])
    const stats = methodStats(inRange(list, dashboardDateRange('today', '', '', NOW)), providers, categories)
    expect(stats.map((s) => [s.name, s.category, s.colour, s.total, s.successRate])).toEqual([
      ['Till', 'M-Pesa Till', 'teal', 5, '20.0'],
      ['Odd', 'Unknown', 'blue', 1, '100.0'],
    ])
  })
})
