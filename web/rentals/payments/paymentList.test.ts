import { describe, expect, it } from 'vitest'
import { PaymentStatus, PaymentTransaction } from '../../payments/index'
import { RentPayment, RentalBuilding, RentalTenant, RentalUnit } from '../records'
import { assignTarget, assignedFigures, assignedPayments, paybillRangeRequests, paymentsRangeRequest, receiptFor, savedWithoutTenant, unmatchedTransactions } from './paymentList'

const NOW = new Date(2024, 2, 20, 12, 0, 0)
const pay = (p: Partial<RentPayment>) => Object.assign(new RentPayment(), p)
const tx = (t: Partial<PaymentTransaction>) => Object.assign(new PaymentTransaction(), { status: PaymentStatus.PAYMENT_COMPLETED, provider: 3 }, t)
const tenants = new Map([
  [1, Object.assign(new RentalTenant(), { id: 1, bid: 1, building: 'Block A', address: 'A1' })],
  [2, Object.assign(new RentalTenant(), { id: 2, bid: 2, building: 'Block B', address: 'B7' })],
])

describe('unassigned paybill money', () => {
  const payments = [
    pay({ id: 1, uid: 1, code: 'TAKEN1' }),
    pay({ id: 2, uid: 0, code: 'LOOSE1', received: '2024-03-01 10:00:00' }),
    pay({ id: 3, uid: 0, code: 'ORPHAN', received: '2024-03-02 10:00:00' }),
    pay({ id: 4, uid: 0, code: 'ORPHAN2', received: '2024-03-05 10:00:00' }),
  ]
  const transactions = [
    tx({ id: 10, reference: 'TAKEN1', completed: '2024-03-01 09:00:00' }),
    tx({ id: 11, reference: 'LOOSE1', completed: '2024-03-01 10:00:00' }),
    tx({ id: 12, reference: 'QWE123ABC', completed: '2024-03-03 10:00:00' }),
    tx({ id: 13, reference: 'PENDNG', status: PaymentStatus.PAYMENT_PENDING, completed: '' }),
    tx({ id: 14, reference: 'TILLPAY', provider: 2, completed: '2024-03-04 10:00:00' }),
  ]

  it('lists completed paybill money whose reference no tenant payment carries, latest first', () => {
    // matched to a tenant, pending and till money are out; a tenantless payment of that code leaves it in
    expect(unmatchedTransactions(transactions, [3], payments).map((t) => t.id)).toEqual([12, 11])
    expect(unmatchedTransactions(transactions, [], payments)).toEqual([])
    // once QWE123ABC is assigned to a tenant it leaves the list
    expect(unmatchedTransactions(transactions, [3], [...payments, pay({ id: 5, uid: 2, code: 'QWE123ABC' })]).map((t) => t.id)).toEqual([11])
  })

  it('orders by the completed time whatever its written form', () => {
    const mixed = [tx({ id: 1, reference: 'AAA111', completed: '2024-03-02T10:00' }), tx({ id: 2, reference: 'BBB222', completed: '2024-03-01 23:00:00' }), tx({ id: 3, reference: 'CCC333', completed: '2024-03-03 01:00:00' })]
    expect(unmatchedTransactions(mixed, [3], []).map((t) => t.id)).toEqual([3, 1, 2])
    // The same moment by id, newest first; an unreadable time last.
    const more = [...mixed, tx({ id: 4, reference: 'DDD444', completed: 'garbled' }), tx({ id: 6, reference: 'FFF666', completed: '2024-03-01 23:00:00' }), tx({ id: 5, reference: 'EEE555', completed: '2024-03-04 08:00:00' })]
    expect(unmatchedTransactions(more, [3], []).map((t) => t.id)).toEqual([5, 3, 1, 6, 2, 4])
  })

  it('keeps tenantless payments that match no transaction, latest received first; the count adds both lists', () => {
    const saved = savedWithoutTenant(payments, transactions)
    expect(saved.map((p) => p.id)).toEqual([4, 3])
    // A tenant's payment with no transaction is not tenantless; the same moment by id, newest first.
    const more = [...payments, pay({ id: 6, uid: 2, code: 'CASH01', received: '2024-03-06 10:00:00' }), pay({ id: 7, uid: 0, code: 'ORPHAN3', received: '2024-03-05 10:00:00' }), pay({ id: 8, uid: 0, code: 'ORPHAN4', received: '2024-02-01 10:00:00' })]
    expect(savedWithoutTenant(more, transactions).map((p) => p.id)).toEqual([7, 4, 3, 8])
    expect(unmatchedTransactions(transactions, [3], payments).length + saved.length).toBe(4)
  })

  it('assigns to the saved tenantless payment of that code, else prefills a new one', () => {
    expect(assignTarget(transactions[1], payments)).toEqual({ kind: 'edit', paymentId: 2 })
    const t = tx({ reference: 'QWE123ABC', amount: 12_000, name: 'JANE W', completed: '2024-03-03 10:00:00' })
    expect(assignTarget(t, payments)).toEqual({ kind: 'create', form: { code: 'QWE123ABC', amount: 12_000, name: 'JANE W', received: '2024-03-03 10:00:00', bid: 0, hid: 0, uid: 0 } })
    // a payment of that code already with a tenant is not reopened
    expect(assignTarget(tx({ reference: 'TAKEN1' }), payments).kind).toBe('create')
  })
})

describe('assigned payments', () => {
  const payments = [
    pay({ id: 1, uid: 1, name: 'JOHN KAMAU', code: 'SAA111', amount: 0.1, received: '2024-03-19 08:00:00' }),
    pay({ id: 2, uid: 2, name: 'MARY W', code: 'SBB222', amount: 0.2, received: '2024-03-20 09:00:00' }),
    pay({ id: 3, uid: 9, name: 'GONE', code: 'SCC333', amount: 5, received: '2024-03-20 09:00:00' }),
    pay({ id: 4, uid: 1, name: 'JOHN KAMAU', code: 'SDD444', amount: 19.99, received: '2024-02-10 08:00:00' }),
  ]
  const all = { timeFilter: 'alltime', startDate: '', endDate: '' }
  it.each([
    ['all time, latest first, unheld tenant dropped', all, { search: '', building: 'all' }, [2, 1, 4]],
    ['today only', { ...all, timeFilter: 'today' }, { search: '', building: 'all' }, [2]],
    ['search by code, lower-cased', all, { search: 'sbb', building: 'all' }, [2]],
    ['search by the tenant unit', all, { search: 'a1', building: 'all' }, [1, 4]],
    ['building filter', all, { search: '', building: 'Block A' }, [1, 4]],
    ['search by the payer, lower-cased', all, { search: 'kamau', building: 'all' }, [1, 4]],
    ['nothing for a search matching nothing', all, { search: 'zzz', building: 'all' }, []],
  ])('%s', (_, range, filter, ids) => {
    expect(assignedPayments(payments, tenants, range, filter, NOW).map((r) => r.payment.id)).toEqual(ids)
  })

  it('adds the total in cents and counts this month', () => {
    const rows = assignedPayments(payments, tenants, all, { search: '', building: 'all' }, NOW)
    // 0.10 + 0.20 + 19.99
    expect(assignedFigures(rows, NOW)).toEqual({ count: 3, total: 20.29, thisMonth: 2 })
    // March of the year before is not this month: 0.10 + 0.20 + 19.99 + 0.29
    const lastYear = { payment: pay({ id: 8, amount: 0.29, received: '2023-03-10 08:00:00' }), tenant: tenants.get(1)! }
    expect(assignedFigures([...rows, lastYear], NOW)).toEqual({ count: 4, total: 20.58, thisMonth: 2 })
  })

  it("takes today from its first second to its last, the same moment by id, newest first", () => {
    const edges = [
      pay({ id: 1, uid: 1, received: '2024-03-19 23:59:59' }),
      pay({ id: 2, uid: 1, received: '2024-03-20 00:00:00' }),
      pay({ id: 3, uid: 2, received: '2024-03-20 23:59:59' }),
      pay({ id: 4, uid: 2, received: '2024-03-21 00:00:00' }),
      pay({ id: 5, uid: 1, received: '2024-03-20 00:00:00' }),
    ]
    const today = { timeFilter: 'today', startDate: '', endDate: '' }
    expect(assignedPayments(edges, tenants, today, { search: '', building: 'all' }, NOW).map((r) => r.payment.id)).toEqual([3, 5, 2])
  })
})

describe('receipt and range requests', () => {
  const buildings = new Map([[1, Object.assign(new RentalBuilding(), { id: 1, name: 'Block A' })]])
  const units = new Map([[5, Object.assign(new RentalUnit(), { id: 5, bid: 1, name: 'A1' })]])
  it.each([
    ['held building and unit', pay({ id: 7, hid: 5, uid: 1 }), tenants.get(1), 'Block A - A1', 'Block A', 'A1'],
    ['unit missing', pay({ id: 7, hid: 6, uid: 1 }), tenants.get(1), 'Block A - Unit 6', 'Block A', 'Unit 6'],
    ['building not held', pay({ id: 7, hid: 5, uid: 2 }), tenants.get(2), 'Unit 5', '', 'A1'],
  ])('%s', (_, p, tenant, address, building, unit) => {
    const r = receiptFor(Object.assign(p, { name: 'JOHN', amount: 12_000, received: '2024-03-05 14:30:00' }), tenant, buildings, units, 'en-GB')
    expect(r).toMatchObject({ receiptNumber: 'RPT-7', date: '05/03/2024', time: '14:30:00', customerAddress: address, buildingName: building, unitName: unit, customerAccount: `Unit ${p.hid}`, paymentMethod: 'M-Pesa', amount: 12_000, customerPhone: '' })
    expect(r.balanceAfter).toBeUndefined()
  })

  it('leaves the date and time empty when the payment has no readable time', () => {
    expect(receiptFor(pay({ id: 7, hid: 5, received: '' }), tenants.get(1), buildings, units, 'en-GB')).toMatchObject({ date: '', time: '' })
  })

  it('asks for payments from 2000 to the range end and each paybill with its held ids', () => {
    const range = { timeFilter: 'today', startDate: '', endDate: '' }
    const r = paymentsRangeRequest([pay({ id: 4 }), pay({ id: 9 })], range, NOW)
    expect([r.keys, r.existingKeys, r.startDate, r.endDate]).toEqual([['payments'], [4, 9], '2000-01-01 00:00:00', '2024-03-20 23:59:59'])
    const reqs = paybillRangeRequests([tx({ id: 1, provider: 3 }), tx({ id: 2, provider: 2 }), tx({ id: 3, provider: 3 })], [3, 8], range, NOW)
    expect(reqs.map((q) => [q.keys, q.filters, q.existingKeys])).toEqual([[['transactions'], [3], [1, 3]], [['transactions'], [8], []]])
  })
})
