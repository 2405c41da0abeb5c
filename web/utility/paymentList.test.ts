// The payments page's list, summary, unassigned paybill transactions,
// generated references and receipts.
import { describe, expect, it } from 'vitest'
import { PaymentProvider, PaymentStatus, PaymentTransaction } from '../payments/index'
import { UtilityCustomer, UtilityCustomerPayment } from './records'
import { balanceAfterPayment, filterPayments, generatedReference, receiptFor, summarizePayments, unassignedTransactions, usedMethods } from './paymentList'

const pay = (f: Partial<UtilityCustomerPayment>) => Object.assign(new UtilityCustomerPayment(), { cid: 7, method: 3 }, f)
const march = { start: '2026-03-01 00:00:00', end: '2026-03-31 23:59:59' }
const customers = new Map([[7, Object.assign(new UtilityCustomer(), { id: 7, name: 'Grace Wambui', balance: -1200 })]])

describe('the payments list', () => {
  const list = [
    pay({ id: 1, amount: 19.99, completed: '2026-03-02 10:00:00', reference: 'SAB123' }),
    pay({ id: 2, amount: 400, deleted: true, completed: '2026-03-05 10:00:00', notes: 'Entered twice' }),
    // Without a completed time a payment is dated when it was entered.
    pay({ id: 3, amount: 0.29, method: 1, created: '2026-03-04 09:00:00' }),
    pay({ id: 4, amount: 999, completed: '2026-02-28 23:59:59' }),
    pay({ id: 5, amount: 0.1 + 0.2, cid: 8, completed: '2026-03-10 08:00:00' }),
  ]
  it.each([
    ['the range, deleted ones too, newest first', { search: '', customerId: null, method: 'all' }, [5, 2, 3, 1]],
    ['a reference', { search: 'sab1', customerId: null, method: 'all' }, [1]],
    ['notes', { search: 'twice', customerId: null, method: 'all' }, [2]],
    ['a method', { search: '', customerId: null, method: '1' }, [3]],
    ['a customer', { search: 'grace', customerId: 7, method: 'all' }, [2, 3, 1]],
  ])('keeps %s', (_name, f, ids) => {
    expect(filterPayments(list, customers, march, f).map((p) => p.id)).toEqual(ids)
  })

  it('counts a deleted payment in the list total but not in Total Paid, Active Payments or This Month', () => {
    const listed = filterPayments(list, customers, march, { search: '', customerId: null, method: 'all' })
    expect(summarizePayments(listed, list, new Date(2026, 2, 15))).toEqual({
      // 19.99 + 0.29 + 0.30 paid, and the deleted 400 listed
      listed: 4, listedTotal: 420.58, totalPaid: 20.58, active: 3, average: 7, monthTotal: 20.58, monthCount: 3,
    })
    expect(summarizePayments([], [], new Date(2026, 2, 15)).average).toBe(0)
  })

  it('offers the methods the payments use, in the order first met, known ones only', () => {
    const providers = new Map([1, 3].map((id) => [id, Object.assign(new PaymentProvider(), { id, name: id === 1 ? 'Cash' : 'Paybill' })]))
    expect(usedMethods([pay({ method: 3 }), pay({ method: 77 }), pay({ method: 1 }), pay({ method: 3 })], providers).map((p) => p.name)).toEqual(['Paybill', 'Cash'])
  })
})

describe('unassigned paybill transactions', () => {
  const tx = (f: Partial<PaymentTransaction>) =>
    Object.assign(new PaymentTransaction(), { provider: 7, status: PaymentStatus.PAYMENT_COMPLETED, completed: '2026-03-03 10:00:00', created: '2026-03-03 09:59:00' }, f)
  const txs = [
    tx({ id: 1, reference: 'SFREE1' }),
    tx({ id: 2, reference: 'SUSED1' }),
    tx({ id: 3, reference: 'SDELETED', completed: '2026-03-04 10:00:00' }),
    tx({ id: 4, reference: 'SPENDING', status: PaymentStatus.PAYMENT_PENDING, completed: '' }),
    tx({ id: 5, reference: 'SOLD', completed: '2026-02-10 10:00:00' }),
    tx({ id: 6, reference: 'SOTHER', provider: 3 }),
    tx({ id: 7, reference: 'SFREE2', completed: '2026-03-06 10:00:00' }),
  ]
  const payments = [pay({ reference: 'SUSED1' }), pay({ reference: 'SDELETED', deleted: true })]
  it.each([
    ['completed, on the paybill, in range and unused, newest first', [7], march, [7, 1]],
    ['over two paybills', [7, 3], march, [7, 6, 1]],
    ['a wider range', [7], { start: '2026-02-01 00:00:00', end: march.end }, [7, 1, 5]],
    ['without paybill providers, nothing', [], march, []],
  ])('%s', (_name, providers, range, ids) => {
    expect(unassignedTransactions(txs, providers, range, payments).map((t) => t.id)).toEqual(ids)
  })
})

describe('references, projections and receipts', () => {
  it.each([
    [1_767_000_123_456, 'PAY-123456'],
    [1_767_000_000_042, 'PAY-000042'],
  ])('a payment saved at %i ms without a reference is %s', (ms, ref) => {
    expect(generatedReference(ms)).toBe(ref)
  })

  it('projects the balance the service will keep: payments add to it', () => {
    expect([balanceAfterPayment(-1200, 1000), balanceAfterPayment(-1200, 1500.5), balanceAfterPayment(0, Number.NaN)]).toEqual([-200, 300.5, 0])
    expect([balanceAfterPayment(-1200, 19.99), balanceAfterPayment(-20.28, 0.29), balanceAfterPayment(-0.29, 0.1 + 0.2)]).toEqual([-1180.01, -19.99, 0.01])
  })

  it.each([
    ['a reference', 'SAB123', -1200, 'SAB123', 1200],
    ['no reference', '  ', -1200, 'RCT-12', 1200],
    ['a customer in credit', 'X', 350, 'X', 0],
    ['19.99 still owed', 'X', -19.99, 'X', 19.99],
  ])('a receipt with %s', (_name, reference, balance, number, after) => {
    const r = receiptFor(pay({ id: 12, amount: 500, reference, completed: '2026-03-05 14:07:09' }), Object.assign(new UtilityCustomer(), { name: 'Grace', balance }), 'Cash')
    expect(r).toMatchObject({ receiptNumber: number, date: '2026-03-05 14:07:09', time: '14:07', balanceAfter: after, paymentMethod: 'Cash', amount: 500 })
  })
})
