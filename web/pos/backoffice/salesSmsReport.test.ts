// The daily SMS report: who gets a row (never the walk-in customer, a
// ticket without a customer, an unknown customer or one who opted out), the
// row's sums and item summary, the counters, and the text sent.
import { describe, expect, it } from 'vitest'
import { PosProduct } from '../core/records/index'
import { countingDecode, customer, ticket } from '../../testing/pos/salesFixture'
import { creditRowIds, dailyReportMessage, debtRowIds, rowItemsSummary, smsCounters, smsRows, wideBalanceText, balanceClass, type ReportItem, type SmsRow } from './salesSmsReport'

const PRODUCTS = [Object.assign(new PosProduct(), { id: 101, name: 'Sugar' }), Object.assign(new PosProduct(), { id: 102, name: 'Rice' })]

describe('SMS rows', () => {
  const customers = [
    customer(1, 'Walk-in'),
    customer(20, 'Zawadi', { balance: -1200, phone: '0711000020' }),
    customer(21, 'Amina', { balance: 300 }),
    customer(22, 'Otieno', { balance: -500, smsDisabled: true }),
    customer(23, 'Baraka', { balance: 0.004 }),
  ]
  const L = [
    ticket(1, { cid: 20, total: 500, pay: { 0: 100 }, items: [[101, 2, 300], [102, 1, 200]] }),
    ticket(2, { cid: 20, total: 250, items: [[101, 1, 150], [999, 1, 100]] }),
    ticket(3, { cid: 21, total: 80, pay: { 0: 80 }, items: [[102, 0.5, 80]] }),
    ticket(4, { cid: 22, total: 400, items: [[101, 1, 400]] }),
    ticket(5, { cid: 1, total: 60, items: [[101, 1, 60]] }),
    ticket(6, { cid: 0, total: 70 }),
    ticket(7, { cid: 77, total: 90 }),
    ticket(8, { cid: 23, total: 10, pay: { 0: 10 }, items: [[102, 1, 10]] }),
  ]
  const rows = () => smsRows({ tickets: L, customers, allocation: new Map([[2, 50]]), decode: countingDecode().decode, products: PRODUCTS })

  it('one row per customer who takes texts, by name; the opted-out, walk-in, unknown and no-customer tickets are left out', () => {
    expect(rows().map((r) => r.name)).toEqual(['Amina', 'Baraka', 'Zawadi'])
  })

  it("sums a customer's tickets and merges their items, largest line first", () => {
    expect(rows()[2]).toEqual({
      customerId: 20,
      name: 'Zawadi',
      phone: '0711000020',
      ticketTotal: 750,
      items: [
        { id: 101, name: 'Sugar', quantity: 3, total: 450 },
        { id: 102, name: 'Rice', quantity: 1, total: 200 },
        { id: 999, name: 'Product #999', quantity: 1, total: 100 },
      ],
      paidToday: 150, // 100 paid + 50 from deposits
      owedToday: 600, // 400 + 200
      balance: -1200,
      summary: 'Sugar×3, Rice×1, Product #999×1',
    })
  })

  it('counters and the rows in credit or in debt, with a cent either side of zero counting as flat', () => {
    const r = rows()
    expect(smsCounters(r)).toEqual({ customers: 3, withCredit: 1, withDebt: 1 })
    expect([debtRowIds(r), creditRowIds(r)]).toEqual([[20], [21]])
    expect(r.map((x) => balanceClass(x.balance))).toEqual(['Credit', 'Flat', 'Owes'])
    expect(r.map((x) => wideBalanceText(x.balance))).toEqual(['KES 300 CR', 'KES 0 CR', 'KES 1,200 OWE'])
  })

  it('has no rows when nobody in the list takes texts', () => {
    const r = smsRows({ tickets: [L[3], L[4]], customers, allocation: new Map(), decode: countingDecode().decode, products: PRODUCTS })
    expect([r, smsCounters(r)]).toEqual([[], { customers: 0, withCredit: 0, withDebt: 0 }])
  })
})

const items = (n: number): ReportItem[] => Array.from({ length: n }, (_, i) => ({ id: i + 1, name: `P${i + 1}`, quantity: 1.5, total: 1000 - i }))

describe('item summaries', () => {
  it.each([
    [3, 5, 'P1×1.5, P2×1.5, P3×1.5'],
    [5, 5, 'P1×1.5, P2×1.5, P3×1.5, P4×1.5, P5×1.5'],
    [7, 5, 'P1×1.5, P2×1.5, P3×1.5, P4×1.5, P5×1.5 (+2 more)'],
    [0, 5, ''],
  ])('%i items, at most %i shown', (n, limit, text) => {
    expect(rowItemsSummary(items(n), limit)).toBe(text)
  })

  it('shows the largest items whatever their order', () => {
    expect(rowItemsSummary([...items(6)].reverse(), 5)).toBe('P1×1.5, P2×1.5, P3×1.5, P4×1.5, P5×1.5 (+1 more)')
  })
})

describe('the report text', () => {
  const row = (o: Partial<SmsRow>): SmsRow => ({
    customerId: 20,
    name: 'Zawadi',
    phone: '',
    ticketTotal: 1234.5,
    items: items(2),
    paidToday: 234.5,
    owedToday: 1000,
    balance: -2500,
    summary: '',
    ...o,
  })

  it('a customer in debt who owes today', () => {
    expect(dailyReportMessage(row({}), 'Duka Kuu Supermarket', '2026-12-17')).toBe(
      'Hello Zawadi,\n\nYour business report from Duka Kuu Supermarket for 2026-12-17:\n' +
        'Items: P1×1.5, P2×1.5\nTotal: KES 1,234.5\nPaid: KES 234.5\nOwed: KES 1,000\nBalance: KES 2,500 (Debt)',
    )
  })

  it('no "Owed" line when nothing is owed today, and no "(Debt)" for credit', () => {
    const text = dailyReportMessage(row({ owedToday: 0, paidToday: 1234.5, balance: 40 }), 'Duka', '2026-12-17')
    expect(text.endsWith('Paid: KES 1,234.5\nBalance: KES 40')).toBe(true)
  })

  it('lists the 20 largest items, then how many more', () => {
    const text = dailyReportMessage(row({ items: items(23) }), 'Duka', '2026-12-17')
    const listed = /Items: (.*)\n/.exec(text)![1]
    expect(listed.endsWith('P20×1.5 (+3 more)')).toBe(true)
    expect(listed.split(', ')).toHaveLength(20)
    expect(dailyReportMessage(row({ items: items(20) }), 'Duka', '2026-12-17')).not.toContain('more')
  })
})
