// The range requests of the invoices, payments and dashboard pages: what
// each names as held, so the service sends only the rest, and their bounds.
import { describe, expect, it } from 'vitest'
import { PaymentStatus } from '../payments/enums'
import { PaymentTransaction } from '../payments/records'
import { UtilityCustomer, UtilityCustomerPayment, UtilityReading } from './records'
import { dashboardRequests, paybillRequests, paymentsPageRequests, readingsPageRequests } from './pageRequests'

const byId = <T extends { id: number }>(xs: T[]) => new Map(xs.map((x) => [x.id, x]))
const march = { start: '2026-03-01 00:00:00', end: '2026-03-31 23:59:59' }
const held = {
  utilityReadings: byId([1, 2].map((id) => Object.assign(new UtilityReading(), { id, rdate: id === 1 ? '2026-03-05 00:00:00' : '2026-02-27 00:00:00' }))),
  utilityCustomers: byId([7, 8].map((id) => Object.assign(new UtilityCustomer(), { id, created: id === 7 ? '2026-03-02 09:00:00' : '2025-01-01 09:00:00' }))),
  utilityCustomerPayments: byId([
    Object.assign(new UtilityCustomerPayment(), { id: 3, completed: '2026-03-01 00:00:00' }),
    Object.assign(new UtilityCustomerPayment(), { id: 4, created: '2026-03-31 23:59:59' }),
    Object.assign(new UtilityCustomerPayment(), { id: 5, completed: '2026-04-01 00:00:00', created: '2026-03-30 00:00:00' }),
  ]),
}
const shape = (rs: { keys: string[]; existingKeys: number[]; filters: number[]; startDate: string; endDate: string }[]) =>
  rs.map((r) => [r.keys[0], r.existingKeys, r.filters, r.startDate, r.endDate])

describe('range requests of the pages', () => {
  it('names the readings dated in the range and the customers created in it', () => {
    expect(shape(readingsPageRequests(held, march))).toEqual([
      ['utilityReadings', [1], [], march.start, march.end],
      ['utilityCustomers', [7], [], march.start, march.end],
    ])
  })

  it('names the payments made in the range (a payment without a completed time by its entry), bounds included', () => {
    expect(shape(paymentsPageRequests(held, march))[0]).toEqual(['utilityCustomerPayments', [3, 4], [], march.start, march.end])
  })

  it('asks each paybill for its own transactions of the range', () => {
    const tx = (id: number, provider: number, status: number, completed: string, created: string) => Object.assign(new PaymentTransaction(), { id, provider, status, completed, created })
    const txs = [
      tx(1, 30, PaymentStatus.PAYMENT_COMPLETED, '2026-03-03 10:00:00', '2026-02-28 23:59:00'),
      tx(2, 30, PaymentStatus.PAYMENT_PENDING, '', '2026-03-04 10:00:00'),
      tx(3, 31, PaymentStatus.PAYMENT_COMPLETED, '2026-04-01 10:00:00', '2026-03-31 10:00:00'),
    ]
    expect(shape(paybillRequests(txs, [30, 31], march))).toEqual([
      ['transactions', [1, 2], [30], march.start, march.end],
      ['transactions', [], [31], march.start, march.end],
    ])
  })

  it('sends the dashboard\'s bounds as dates alone, naming every record held', () => {
    expect(shape(dashboardRequests(held, 30, new Date(2026, 2, 31, 0, 10)))).toEqual([
      ['utilityCustomerPayments', [3, 4, 5], [], '2026-03-02', '2026-03-31'],
      ['utilityReadings', [1, 2], [], '2026-03-02', '2026-03-31'],
      ['utilityCustomers', [7, 8], [], '2026-03-02', '2026-03-31'],
    ])
  })
})
