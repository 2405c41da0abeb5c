import { describe, expect, it } from 'vitest'
import { CustomerDeposit, Delivery, DeliveryDetails, DeliveryItem, PosCustomer, PosProduct, PosTicket, SupplierPayment, TicketDetails, TicketItem } from '../core/records/index'
import { customerLedger, fileStem, generalLedger, ledgerPeriod, periodTickets, productLedger, statementPeriod, supplierBalanceWord, supplierLedger } from './ledgers'

type Line = [id: number, quantity: number, unit: number, unittype?: string]
function ticket(id: number, created: string, total: number, { cid = 0, status = 0, paid = 0, lines = [] as Line[] } = {}): PosTicket {
  const d = new TicketDetails()
  for (const [pid, quantity, unit, unittype = 'pcs'] of lines) d.items.set(pid, Object.assign(new TicketItem(), { id: pid, quantity, unit, unittype, total: quantity * unit }))
  if (paid) d.payments.set(1, paid)
  return Object.assign(new PosTicket(), { id, cid, created, total, status, details: d.toBytes() })
}
const method = (id: number) => (id === 1 ? 'Cash' : `Method ${id}`)

describe('the period', () => {
  const now = new Date(2026, 0, 15, 12, 0)
  it.each([
    ['alltime', '', '', null],
    ['custom', '2026-01-01', '2026-01-10', [new Date(2026, 0, 1), new Date(2026, 0, 10, 23, 59, 59, 999)]],
    ['custom', '2026-01-01', '', [new Date(2026, 0, 15), new Date(2026, 0, 15, 23, 59, 59, 999)]],
    ['yesterday', '', '', [new Date(2026, 0, 14), new Date(2026, 0, 14, 23, 59, 59, 999)]],
  ])('%s %s..%s', (filter, a, b, bounds) => {
    const p = ledgerPeriod(filter, a, b, now)
    expect(p && [p.start, p.end]).toEqual(bounds)
  })

  it('"All Time" keeps every ticket, newest first by parsed time', () => {
    const list = [ticket(1, '2020-05-01 10:00:00', 1), ticket(2, '2026-01-15 09:00:00', 1), ticket(3, '2026-01-15 10:00:00', 1)]
    expect(periodTickets(list, null).map((t) => t.id)).toEqual([3, 2, 1])
    expect(periodTickets(list, ledgerPeriod('today', '', '', now)).map((t) => t.id)).toEqual([3, 2])
  })

  it('a period takes its first and last second, not the next day; one customer\'s tickets alone', () => {
    const list = [
      ticket(1, '2026-01-14 23:59:59', 1, { cid: 5 }),
      ticket(2, '2026-01-15 00:00:00', 1, { cid: 5 }),
      ticket(3, '2026-01-15 23:59:59', 1, { cid: 6 }),
      ticket(4, '2026-01-16 00:00:00', 1, { cid: 5 }),
    ]
    expect(periodTickets(list, ledgerPeriod('today', '', '', now)).map((t) => t.id)).toEqual([3, 2])
    expect(periodTickets(list, null, 5).map((t) => t.id)).toEqual([4, 2, 1])
    expect(periodTickets(list, ledgerPeriod('today', '', '', now), 5).map((t) => t.id)).toEqual([2])
  })
})

describe('the general ledger', () => {
  it('runs the balance oldest first and counts only paid tickets as paid', () => {
    const list = periodTickets([ticket(1, '2026-01-15 09:00:00', 19.99, { paid: 0.29 }), ticket(2, '2026-01-15 10:00:00', 200.29, { status: 1, paid: 200.29 })], null)
    const g = generalLedger(list)
    expect(g.rows.map((r) => [r.ticket.id, r.debit, r.credit, r.balance])).toEqual([
      [2, 200.29, 200.29, -19.7],
      [1, 19.99, 0.29, -19.7],
    ])
    expect(g).toMatchObject({ totalSales: 220.28, paidAmount: 200.29, outstanding: 19.99, transactions: 2 })
  })
})

describe('the customer ledger', () => {
  const customer = { id: 5, debt: 500 }

  it('opens with the debt brought forward before the oldest ticket, then the tickets: −500, −600, −619.70', () => {
    const later = ticket(10, '2024-03-06 10:00:00', 19.99, { cid: 5, paid: 0.29, lines: [[1, 1, 9.99], [2, 1, 10]] })
    const t = ticket(9, '2024-03-05 10:00:00', 100, { cid: 5, lines: [[1, 1, 100]] })
    const l = customerLedger(customer, [later, t], [], null, method)
    expect(l.entries.map((e) => [e.key, e.reference, e.description, e.date, e.balance])).toEqual([
      ['sale-10', 'INV-10', 'Sale - 2 items', '2024-03-06 10:00:00', -619.7],
      ['sale-9', 'INV-9', 'Sale - 1 items', '2024-03-05 10:00:00', -600],
      // A second before the oldest ticket, as UTC: 10:00 in Nairobi is 07:00 UTC.
      ['opening-debt', 'B/F', 'Opening Balance (Previous System)', '2024-03-05T06:59:59.000Z', -500],
    ])
    expect(l).toMatchObject({ totalDebit: 619.99, totalCredit: 0.29, net: -619.7 })
    // Its statement starts at the opening entry, which has a real date here.
    const now = new Date(2026, 0, 15, 12, 0)
    expect(statementPeriod(null, l.entries, now).periodStart).toBe('2024-03-05T06:59:59.000Z')
  })

  it('without tickets the opening entry is dated 1970 and the first balance is −500', () => {
    const l = customerLedger(customer, [], [], null, method)
    expect(l.entries).toEqual([expect.objectContaining({ key: 'opening-debt', type: 'sale', date: '1970-01-01T00:00:00.000Z', debit: 500, balance: -500 })])
  })

  it('credits deposits that are not deleted, and only those of the period', () => {
    const deposit = (id: number, created: string, amount: number, extra: Partial<CustomerDeposit> = {}) => Object.assign(new CustomerDeposit(), { id, cid: 5, created, amount, method: 1, ...extra })
    const period = ledgerPeriod('custom', '2026-01-01', '2026-01-31', new Date(2026, 0, 15))
    const list = [
      deposit(1, '2026-01-10 10:00:00', 19.99),
      deposit(2, '2026-01-11 10:00:00', 50, { deleted: true }),
      deposit(3, '2025-12-31 23:59:59', 70),
      deposit(4, '2026-01-12 10:00:00', 0.29, { notes: 'top-up' }),
      deposit(5, '2026-01-12 10:00:00', 9, { cid: 6 }),
      // Received in the same second as DEP-4: kept after it, in the order held.
      deposit(6, '2026-01-12 10:00:00', 0.1),
      // 1.005 is held just below the half: a whole shilling.
      deposit(7, '2026-01-01 00:00:00', 1.005),
      deposit(8, '2026-02-01 00:00:00', 40),
    ]
    const l = customerLedger({ id: 5, debt: 0 }, [], list, period, method)
    expect(l.entries.map((e) => [e.key, e.reference, e.description, e.credit, e.balance])).toEqual([
      ['deposit-6', 'DEP-6', 'Deposit (Cash)', 0.1, 21.38],
      ['deposit-4', 'DEP-4', 'Deposit - top-up', 0.29, 21.28],
      ['deposit-1', 'DEP-1', 'Deposit (Cash)', 19.99, 20.99],
      ['deposit-7', 'DEP-7', 'Deposit (Cash)', 1.005, 1],
    ])
    expect([l.depositsTotal, l.depositsCount, l.totalCredit]).toEqual([21.38, 4, 21.38])
  })
})

describe('the product ledger', () => {
  const products = new Map([[1, Object.assign(new PosProduct(), { id: 1, name: 'Rice' })]])
  const customers = new Map([[5, Object.assign(new PosCustomer(), { id: 5, name: 'Jane' })]])

  it('lists one product\'s lines with its customer and averages the price', () => {
    const list = [ticket(2, '2026-01-15 10:00:00', 0, { cid: 5, lines: [[1, 1.5, 200, 'kg'], [2, 1, 10]] }), ticket(1, '2026-01-15 09:00:00', 0, { lines: [[1, 0.5, 220]] })]
    const l = productLedger(list, 1, products, customers)
    expect(l.rows.map((r) => [r.key, r.customer, r.quantity, r.unit, r.total])).toEqual([
      ['2-1', 'Jane', 1.5, 'kg', 300],
      ['1-1', 'Walk-in Customer', 0.5, 'pcs', 110],
    ])
    expect(l).toMatchObject({ totalQuantity: 2, totalAmount: 410, averagePrice: 205 })
  })

  it('lists every product without a choice, naming what is not held', () => {
    const list = [ticket(2, '2026-01-15 10:00:00', 0, { cid: 7, lines: [[1, 1.5, 200, 'kg'], [2, 1, 10, '']] }), ticket(1, '2026-01-15 09:00:00', 0, { lines: [[1, 0.5, 220]] })]
    const l = productLedger(list, null, products, customers)
    expect(l.rows.map((r) => [r.key, r.product, r.customer, r.unit, r.total])).toEqual([
      ['2-1', 'Rice', 'Customer #7', 'kg', 300],
      ['2-2', 'Product #2', 'Customer #7', 'pcs', 10],
      ['1-1', 'Rice', 'Walk-in Customer', 'pcs', 110],
    ])
    expect(l).toMatchObject({ totalQuantity: 3, totalAmount: 420, averagePrice: 140 })
  })

  it('averages 0 when nothing was sold by quantity', () => {
    expect(productLedger([ticket(1, '2026-01-15 09:00:00', 0, { lines: [[1, 0, 200]] })], 1, products, customers)).toMatchObject({ totalQuantity: 0, averagePrice: 0 })
  })
})

describe('the supplier ledger', () => {
  const delivery = (id: number, created: string, lines: [number, number][]) => {
    const d = new DeliveryDetails()
    for (const [pid, q] of lines) d.items.set(pid, Object.assign(new DeliveryItem(), { id: pid, quantity: q, buy: 100 }))
    return Object.assign(new Delivery(), { id, supplier: 3, created, details: d.toBytes() })
  }
  const payment = (id: number, amount: number, extra: Partial<SupplierPayment> = {}) => Object.assign(new SupplierPayment(), { id, supplier: 3, amount, method: 1, created: '2026-01-12 10:00:00', ...extra })

  it.each([
    ['paid less than delivered', [payment(1, 299.99)], 1, -300.01, 'Credit'],
    ['paid more than delivered', [payment(1, 700.29)], 1, 100.29, 'Owed'],
    ['paid exactly what was delivered, in 599.70 and 0.1 + 0.2', [payment(1, 599.7), payment(3, 0.1 + 0.2)], 2, 0, 'Owed'],
    ['with a deleted payment left out', [payment(1, 299.99), payment(2, 900, { deleted: true })], 1, -300.01, 'Credit'],
  ])('%s', (_, payments, count, net, word) => {
    const l = supplierLedger(3, [delivery(1, '2026-01-10 10:00:00', [[1, 5]]), delivery(2, '2026-01-11 10:00:00', [[1, 1]])], payments, null, new Date(), method)
    expect(l.net).toBe(net)
    expect(supplierBalanceWord(l.net)).toBe(word)
    expect([l.deliveries, l.payments, l.totalDebit]).toEqual([2, count, 600])
    expect(l.entries.at(-1)).toMatchObject({ reference: 'DEL-1', description: 'Delivery - 1 items', debit: 500, balance: -500 })
  })

  it("takes only this supplier's deliveries and payments of the period", () => {
    const period = ledgerPeriod('custom', '2026-01-01', '2026-01-31', new Date(2026, 0, 15))
    const other = (d: Delivery) => Object.assign(d, { supplier: 4 })
    const deliveries = [
      delivery(1, '2026-01-10 10:00:00', [[1, 5]]),
      // Delivered in the same second as DEL-1: the newer delivery counts first.
      delivery(2, '2026-01-10 10:00:00', [[1, 1]]),
      other(delivery(7, '2026-01-10 10:00:00', [[1, 3]])),
      delivery(8, '2025-12-20 10:00:00', [[1, 2]]),
    ]
    const payments = [payment(1, 99.99, { notes: 'cheque 12' }), payment(4, 10), payment(5, 30, { supplier: 4 }), payment(6, 20, { created: '2025-12-20 10:00:00' })]
    const l = supplierLedger(3, deliveries, payments, period, new Date(), method)
    expect(l.entries.map((e) => [e.key, e.reference, e.description, e.balance])).toEqual([
      ['payment-4', 'PAY-4', 'Payment (Cash)', -490.01],
      ['payment-1', 'PAY-1', 'Payment - cheque 12', -500.01],
      ['delivery-1', 'DEL-1', 'Delivery - 1 items', -600],
      ['delivery-2', 'DEL-2', 'Delivery - 1 items', -100],
    ])
    expect([l.deliveries, l.payments, l.totalDebit, l.totalCredit]).toEqual([2, 2, 600, 109.99])
  })
})

describe('statements', () => {
  it.each([
    ['Kamau & Sons (Nakuru)', 'Kamau___Sons__Nakuru'],
    ["Mary O'Neil & Sons Ltd", 'Mary_O_Neil___Sons_L'],
    ['Jane', 'Jane'],
  ])('file stem of %s', (name, stem) => {
    expect(fileStem(name)).toBe(stem)
  })

  it('"All Time" starts at the oldest entry, leaving out the 1970 placeholder, and ends now', () => {
    const now = new Date(2026, 0, 15, 12, 0)
    const l = customerLedger({ id: 5, debt: 500 }, [], [Object.assign(new CustomerDeposit(), { id: 1, cid: 5, amount: 10, created: '2025-11-02 08:00:00' })], null, method)
    expect(statementPeriod(null, l.entries, now)).toEqual({ periodStart: new Date(2025, 10, 2, 8).toISOString(), periodEnd: now.toISOString() })
    expect(statementPeriod(null, customerLedger({ id: 5, debt: 500 }, [], [], null, method).entries, now).periodStart).toBe(now.toISOString())
  })
})
