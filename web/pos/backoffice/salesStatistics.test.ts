// The sales page's summary and statistics: quick stats, products sold,
// deliveries, method shares, cashier performance and the stock sheet's value.
import { describe, expect, it } from 'vitest'
import { Delivery, DeliveryDetails, DeliveryItem, PosProduct, PosSupplier, StockSheet, StockSheetDetails, StockSheetItem } from '../core/records/index'
import { decodeDeliveryDetails } from '../core/ticketBuilding'
import { DAY, countingDecode, session, ticket } from '../../testing/pos/salesFixture'
import {
  cashierPerformance,
  deliveriesSummary,
  elapsedText,
  methodRows,
  productsSold,
  quickStats,
  statCards,
  stocksheetAnalysis,
} from './salesStatistics'
import { salesFigures } from './salesModel'

const product = (id: number, name: string, buy: number, sell: number) => Object.assign(new PosProduct(), { id, name, buy, sell })
const PRODUCTS = [product(101, 'Sugar 1kg', 120, 150), product(102, 'Rice 2kg', 300, 380), product(100, 'Salt 500g', 15, 20), product(103, 'Beans 1kg', 160, 190)]

describe('summary', () => {
  const S = [
    ticket(1, { uid: 2, total: 450, items: [[101, 1, 150], [102, 0.5, 190]] }),
    ticket(2, { uid: 2, total: 300, items: [[101, 2, 300]] }),
    ticket(3, { uid: 3, total: 151, items: [[101, 1, 151], [999, 3, 0]] }),
  ]

  it('quick stats: tickets, rounded average, distinct product and cashier pairs, elapsed time', () => {
    const { decode } = countingDecode()
    const live = session(7, `${DAY} 08:00:00`)
    expect(quickStats(S, live, new Date(2026, 11, 17, 10, 5, 9), decode)).toEqual({
      totalTickets: 3,
      avgTicket: 300, // 901 / 3 = 300.33
      productsSold: 4, // (101, 2) (102, 2) (101, 3) (999, 3)
      elapsed: '2h 5m 9s',
    })
    expect(quickStats([], live, new Date(2026, 11, 17, 8, 0, 0), decode)).toMatchObject({ totalTickets: 0, avgTicket: 0, elapsed: '0s' })
  })

  it.each([
    // total of the tickets, average in whole KES
    ['901.50 / 3 = 300.50, a half rounded up', [450.5, 300, 151], 301],
    ['902.01 / 3 = 300.67, rounded up', [300.1, 300.2, 301.71], 301],
    ['0.10 + 0.20 + 19.99 + 0.29 = 20.58 / 4 = 5.145, rounded down', [0.1, 0.2, 19.99, 0.29], 5],
  ])('the average ticket of %s', (_, totals, avg) => {
    const { decode } = countingDecode()
    const tickets = totals.map((total, i) => ticket(i + 1, { total }))
    expect(quickStats(tickets, session(7, `${DAY} 08:00:00`), new Date(2026, 11, 17, 9, 0, 0), decode).avgTicket).toBe(avg)
  })

  it.each([
    ['hours', session(7, `${DAY} 08:00:00`, { status: 1, stopped: `${DAY} 19:30:05` }), '11h 30m 5s'],
    ['minutes', session(7, `${DAY} 08:00:00`, { status: 1, stopped: `${DAY} 08:04:00` }), '4m 0s'],
    ['seconds', session(7, `${DAY} 08:00:00`, { status: 1, stopped: `${DAY} 08:00:42` }), '42s'],
    ['a live session, until now', session(7, `${DAY} 08:00:00`, { stopped: `${DAY} 08:00:01` }), '1h 0m 0s'],
  ])('elapsed in %s', (_, s, text) => {
    expect(elapsedText(s, new Date(2026, 11, 17, 9, 0, 0))).toBe(text)
  })

  it('products sold at the current sell price, largest revenue first (equal ones by id); a product gone is named by id and earns 0', () => {
    const { decode } = countingDecode()
    const more = [...S, ticket(4, { uid: 3, total: 210, items: [[103, 1, 190], [100, 1, 20]] })]
    expect(productsSold(more, PRODUCTS, decode)).toEqual([
      { id: 101, name: 'Sugar 1kg', sold: 4, revenue: 600 },
      { id: 102, name: 'Rice 2kg', sold: 0.5, revenue: 190 },
      { id: 103, name: 'Beans 1kg', sold: 1, revenue: 190 },
      { id: 100, name: 'Salt 500g', sold: 1, revenue: 20 },
      { id: 999, name: 'Product #999', sold: 3, revenue: 0 },
    ])
  })

  it("the session's deliveries, newest first, valued at their buying prices", () => {
    const delivery = (id: number, supplier: number, sessionId: number, items: [number, number, number][]) => {
      const d = new DeliveryDetails()
      for (const [pid, quantity, buy] of items) d.items.set(pid, Object.assign(new DeliveryItem(), { id: pid, quantity, buy }))
      return Object.assign(new Delivery(), { id, supplier, session: sessionId, details: d.toBytes() })
    }
    const list = [delivery(4, 9, 7, [[101, 10, 120], [102, 2.5, 300]]), delivery(5, 8, 7, [[101, 1, 119.99]]), delivery(6, 9, 6, [[101, 1, 1]])]
    const suppliers = [Object.assign(new PosSupplier(), { id: 9, name: 'Mombasa Millers' })]
    expect(deliveriesSummary(list, 7, suppliers, decodeDeliveryDetails)).toEqual([
      { id: 5, supplier: 'Unknown', count: 1, total: 119.99 },
      { id: 4, supplier: 'Mombasa Millers', count: 12.5, total: 1950 },
    ])
  })
})

describe('statistics', () => {
  it('method rows with shares of their total, or of a given whole; a zero whole counts as 1', () => {
    const names = new Map([[4, { name: 'M-Pesa Till' }]])
    expect(methodRows(new Map([[0, 50], [4, 150]]), names)).toEqual([
      { key: 4, label: 'M-Pesa Till', amount: 150, share: '75.0%' },
      { key: 0, label: 'Cash', amount: 50, share: '25.0%' },
    ])
    expect(methodRows(new Map([[0, 1]]), names, 3)[0].share).toBe('33.3%')
    expect(methodRows(new Map([[0, 0]]), names, 0)[0].share).toBe('0.0%')
  })

  it('six cards over the listed tickets', () => {
    const { decode } = countingDecode()
    const f = salesFigures([ticket(1, { total: 1000, pay: { 0: 400 } }), ticket(2, { total: 250 })], new Map([[1, 100]]), decode)
    expect(statCards(f, (x) => x.toFixed(2))).toEqual([
      { title: 'Total Tickets', value: '2' },
      { title: 'Total Sales', value: 'KES 1250.00' },
      { title: 'Paid (Cash)', value: 'KES 400.00', note: '0 tickets' },
      { title: 'Paid (Deposits)', value: 'KES 100.00', note: 'From deposits' },
      { title: 'Total Paid Now', value: 'KES 500.00', note: 'Cash + Deposits' },
      { title: 'Unpaid', value: 'KES 250.00', note: '1 tickets' },
    ])
  })

  it('cashier performance: "Unpaid" counts only tickets with no payment at all, deposit shares on a line of their own', () => {
    const { decode } = countingDecode()
    const S = [
      ticket(1, { uid: 2, total: 600, pay: { 0: 200, 4: 100 } }), // partial: not unpaid
      ticket(2, { uid: 2, total: 300 }), // nothing paid: unpaid, though deposits cover it
      ticket(3, { uid: 3, total: 100, pay: { 4: 100 } }),
      ticket(4, { uid: 3, total: 0 }), // nothing to pay and nothing paid
      ticket(5, { uid: 1, total: 100, pay: { 0: 100 } }), // as much as cashier 3: listed before it
    ]
    const rows = cashierPerformance(S, new Map([[2, 300], [1, 50]]), decode)
    expect(rows).toEqual([
      { uid: 2, total: 900, paid: 300, unpaid: 300, share: '81.8%', methods: new Map<number | 'deposit', number>([[0, 200], [4, 100], ['deposit', 350]]) },
      { uid: 1, total: 100, paid: 100, unpaid: 0, share: '9.1%', methods: new Map([[0, 100]]) },
      { uid: 3, total: 100, paid: 100, unpaid: 0, share: '9.1%', methods: new Map([[4, 100]]) },
    ])
  })

  describe('stock sheet analysis', () => {
    const sheetOf = (id: number, sessionId: number, items: Partial<StockSheetItem>[]) => {
      const d = new StockSheetDetails()
      for (const it of items) d.items.set(it.id!, Object.assign(new StockSheetItem(), it))
      return Object.assign(new StockSheet(), { id, session: sessionId, details: d.toBytes() })
    }
    const sheets = [
      sheetOf(3, 6, [{ id: 101, total: 1000 }]),
      // Sugar: 20 in, 5 sold, 14 counted; rice: 4 in, 1 sold, 3 counted; a product gone: 9 in, 2 sold.
      sheetOf(4, 7, [
        { id: 101, open: 15, add: 5, total: 20, sold: 5, close: 14 },
        { id: 102, open: 4, total: 4, sold: 1, close: 3 },
        { id: 555, open: 9, total: 9, sold: 2, close: 7 },
      ]),
      // An older sheet of the same session, listed after the newer one.
      sheetOf(2, 7, [{ id: 101, total: 1 }]),
    ]

    it('values the opening and closing stock at cost and at sale, and the day’s profit', () => {
      expect(stocksheetAnalysis(sheets, 7, PRODUCTS)).toEqual({
        id: 4,
        products: 3,
        openingCost: 3600, // 20 × 120 + 4 × 300
        closingCost: 2580, // 14 × 120 + 3 × 300
        openingPotential: 4520, // 20 × 150 + 4 × 380
        closingPotential: 3390, // 15 × 150 + 3 × 380
        netProfit: 230, // 5 × 30 + 1 × 80
      })
    })

    it('values a sheet with no details at 0', () => {
      const empty = Object.assign(new StockSheet(), { id: 9, session: 7, details: new Uint8Array() })
      expect(stocksheetAnalysis([empty], 7, PRODUCTS)).toEqual({ id: 9, products: 0, openingCost: 0, closingCost: 0, openingPotential: 0, closingPotential: 0, netProfit: 0 })
    })

    it.each([
      ['no sheet for the session', sheets, 8],
      ['no session chosen', [...sheets, sheetOf(5, 0, [{ id: 101, total: 1 }])], 0],
      ['a sheet that cannot be read', [Object.assign(new StockSheet(), { id: 9, session: 7, details: new Uint8Array([0x80, 1, 2, 3]) })], 7],
    ])('is absent with %s', (_, list, sessionId) => {
      expect(stocksheetAnalysis(list, sessionId, PRODUCTS)).toBeNull()
    })
  })
})
