// The supplier payments page's list, figures, range request and editor rule.
import { describe, expect, it } from 'vitest'
import { PosSupplier, SupplierPayment } from '../core/records/index'
import { posFixture } from '../../testing/pos/posFixture'
import { newPaymentFilters, pageBounds, paymentFigures, paymentIsValid, requestPayments, showPaymentHint, shownPayments, type PaymentFilters } from './supplierPaymentsView'

const NOW = new Date(2026, 2, 10, 15, 0)
const suppliers = new Map([
  [1, Object.assign(new PosSupplier(), { id: 1, name: 'Highland Dairy Co-op' })],
  [2, Object.assign(new PosSupplier(), { id: 2, name: 'Best Supplies & Co.' })],
])
const pay = (id: number, supplier: number, method: number, amount: number, created: string, extra: Partial<SupplierPayment> = {}) =>
  Object.assign(new SupplierPayment(), { id, uid: 2, supplier, method, amount, created, notes: '', ...extra })

const PAYMENTS = [
  pay(1, 1, 1, 10_000, '2026-03-10 09:00:00', { notes: 'Milk crates' }),
  pay(2, 2, 2, 5_000.5, '2026-03-10 14:30:00', { deleted: true }),
  pay(3, 9, 2, 2_000, '2026-03-10 00:00:00'),
  pay(4, 1, 2, 7_000, '2026-03-09 23:59:59'),
  pay(5, 2, 1, 3_000, '2026-02-20 12:00:00'),
  pay(6, 2, 1, 1_000, 'not a date'),
]

const filters = (over: Partial<PaymentFilters> & { timeFilter?: string } = {}): PaymentFilters => {
  const f = newPaymentFilters()
  if (over.timeFilter) f.range.timeFilter = over.timeFilter
  return { ...f, ...over, range: f.range }
}

describe('supplier payments list', () => {
  it.each([
    { name: 'today, newest first, deleted ones kept', f: filters(), ids: [2, 1, 3] },
    { name: 'yesterday', f: filters({ timeFilter: 'yesterday' }), ids: [4] },
    { name: 'the last month', f: filters({ timeFilter: 'month' }), ids: [2, 1, 3, 4, 5] },
    { name: 'one supplier', f: filters({ timeFilter: 'month', supplier: '2' }), ids: [2, 5] },
    { name: 'one method', f: filters({ timeFilter: 'month', method: '1' }), ids: [1, 5] },
    { name: 'search in supplier names', f: filters({ timeFilter: 'month', search: ' BEST ' }), ids: [2, 5] },
    { name: 'search in notes', f: filters({ search: 'crates' }), ids: [1] },
    { name: 'a supplier not held is "Unknown Supplier"', f: filters({ search: 'unknown' }), ids: [3] },
  ])('$name', ({ f, ids }) => {
    expect(shownPayments(PAYMENTS, suppliers, f, NOW).map((p) => p.id)).toEqual(ids)
  })

  it('counts deleted payments in the figures; the average is whole shillings; none gives zeros', () => {
    const today = shownPayments(PAYMENTS, suppliers, filters(), NOW)
    expect(paymentFigures(today)).toEqual({ count: 3, total: 17_000.5, suppliers: 3, average: 5_667 })
    expect(paymentFigures([pay(1, 1, 1, 0.1, ''), pay(2, 1, 1, 0.2, '')]).total).toBe(0.3)
    // 19.99 and 0.29 are held just below their cents
    expect(paymentFigures([pay(1, 1, 1, 19.99, ''), pay(2, 2, 1, 0.29, ''), pay(3, 1, 1, 0.1 + 0.2, '')])).toEqual({ count: 3, total: 20.58, suppliers: 2, average: 7 })
    expect(paymentFigures([])).toEqual({ count: 0, total: 0, suppliers: 0, average: 0 })
  })

  it.each([
    [0, 1, 20, { pages: 1, page: 1, first: 0, last: 0 }],
    [45, 3, 20, { pages: 3, page: 3, first: 41, last: 45 }],
    [45, 9, 20, { pages: 3, page: 3, first: 41, last: 45 }],
  ])('%i payments, page %i of %i rows', (count, page, size, bounds) => {
    expect(pageBounds(count, page, size)).toEqual(bounds)
  })
})

describe('supplier payments range request', () => {
  it('asks for the range of one supplier or all, leaving out every payment held', () => {
    const f = posFixture({ now: NOW })
    f.store.supplierPayments.set(4, PAYMENTS[3])
    f.store.supplierPayments.set(1, PAYMENTS[0])
    const outcomes: (string | null)[] = []
    const page = { failed: (e: string) => void outcomes.push(e), succeeded: () => void outcomes.push(null) }
    requestPayments(f.store, f.env.notifier, filters({ timeFilter: 'month' }), NOW, page)
    requestPayments(f.store, f.env.notifier, filters({ supplier: '2' }), NOW, page)
    expect(f.sent.map((r) => r.json.request)).toMatchObject([
      { keys: ['supplierPayments'], filters: [0], existingKeys: [4, 1], startDate: '2026-02-08 00:00:00', endDate: '2026-03-10 23:59:59' },
      { filters: [2], startDate: '2026-03-10 00:00:00' },
    ])
    f.fail('Session expired', 0)
    f.reply({}, 1)
    expect(outcomes).toEqual(['Session expired', null])
    // only a failure is reported
    expect(f.toasts).toEqual(['error:Refresh:Session expired'])
  })
})

describe('supplier payment editor', () => {
  it.each([
    { p: { supplier: 0, amount: 0, method: 0 }, valid: false, hint: false },
    { p: { supplier: 1, amount: 0, method: 2 }, valid: false, hint: true },
    { p: { supplier: 1, amount: 500, method: 0 }, valid: false, hint: true },
    { p: { supplier: 0, amount: 500, method: 2 }, valid: false, hint: false },
    { p: { supplier: 1, amount: -5, method: 2 }, valid: false, hint: true },
    { p: { supplier: 1, amount: NaN, method: 2 }, valid: false, hint: true },
    { p: { supplier: 1, amount: 0.01, method: 2 }, valid: true, hint: false },
  ])('$p: valid $valid, hint $hint', ({ p, valid, hint }) => {
    expect([paymentIsValid(p), showPaymentHint(p)]).toEqual([valid, hint])
  })
})
