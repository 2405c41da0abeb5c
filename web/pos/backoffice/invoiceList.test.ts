import { describe, expect, it } from 'vitest'
import { PosCustomer, PosProduct, PosTicket, TicketDetails, TicketItem } from '../core/records/index'
import { customerLabel, heldIdsInRange, invoiceData, itemsLabel, listRecords, listSummary, paging, rangeOf, recordDetails } from './invoiceList'
import { openQuoteCopy, setDisplayQuantity, setLineTotal, setUnitType, updatedQuote } from './quoteEditor'
import { pageButtonsAroundCurrent } from '../../foundation/format/paging'

const product = (id: number, name: string, baseunit = 'pcs', sell = 100) => Object.assign(new PosProduct(), { id, name, baseunit, sell })
const products = new Map([
  [1, product(1, 'Sugar 1kg')],
  [2, product(2, 'Rice', 'kg', 200)],
])
const customers = new Map([[5, Object.assign(new PosCustomer(), { id: 5, name: 'Wanjiru Kamau', address: 'Moi Ave', phone: '0712000000', email: 'w@example.com' })]])
const look = { customers, products }

type Line = [id: number, quantity: number, unit: number, unittype?: string]
function ticket(id: number, created: string, lines: Line[], extra: Partial<PosTicket> = {}): PosTicket {
  const d = new TicketDetails()
  for (const [pid, quantity, unit, unittype = 'pcs'] of lines) d.items.set(pid, Object.assign(new TicketItem(), { id: pid, quantity, unit, unittype, total: Math.round(quantity * unit * 100) / 100 }))
  const total = lines.reduce((s, [, q, u]) => s + q * u, 0)
  return Object.assign(new PosTicket(), { id, created, total, details: d.toBytes(), ...extra })
}

describe('labels', () => {
  it.each([
    ['a held customer', { cid: 5 }, 'Wanjiru Kamau'],
    ['a customer not held', { cid: 9 }, 'Customer #9'],
    ['a table', { cid: 0, address: 'Table 4' }, 'Table 4'],
    ['nobody', { cid: 0, address: '' }, 'Cash Customer'],
  ])('customer label of %s', (_, extra, label) => {
    expect(customerLabel(ticket(1, '2026-01-15 10:00:00', [], extra), customers)).toBe(label)
  })

  it.each([
    ['no items', [], 'No items'],
    ['one held product', [[1, 2, 100]], 'Sugar 1kg'],
    ['one product not held', [[7, 2, 100]], '1 item'],
    ['three items', [[1, 1, 1], [2, 1, 1], [7, 1, 1]], '3 items'],
  ] as [string, Line[], string][])('items label of %s', (_, lines, label) => {
    expect(itemsLabel(ticket(1, '2026-01-15 10:00:00', lines), products)).toBe(label)
  })

  it('undecodable details read "Error loading items"', () => {
    const t = Object.assign(new PosTicket(), { details: new Uint8Array([0x12, 0xff, 0x00]) })
    expect(itemsLabel(t, products)).toBe('Error loading items')
  })
})

describe('the list', () => {
  const now = new Date(2026, 0, 15, 12, 0)
  const records = [
    ticket(3, '2026-01-15 09:00:00', [[1, 1, 100]], { cid: 5 }),
    ticket(123, '2026-01-15 11:30:00', [[2, 1, 200]]),
    ticket(4, '2026-01-14 23:59:59', [[1, 1, 100]]),
    ticket(5, '2026-01-15 00:00:00', [[1, 1, 100], [2, 1, 100]], { address: 'Table 4' }),
  ]

  it('keeps today\'s records, newest first by parsed time, not by text or id', () => {
    const today = rangeOf({ timeFilter: 'today', startDate: '', endDate: '' }, now)
    expect(listRecords(records, today, '', look).map((t) => t.id)).toEqual([123, 3, 5])
    expect(heldIdsInRange(records, today).sort()).toEqual([123, 3, 5].sort())
  })

  it.each([
    ['one or two characters filter nothing', 'zz', [123, 3, 5, 4]],
    ['the customer label', 'wanj', [3]],
    ['the decimal id', '123', [123]],
    ['the items label', 'RICE', [123]],
    ['a table label', 'table', [5]],
  ])('search: %s', (_, search, ids) => {
    const week = rangeOf({ timeFilter: 'week', startDate: '', endDate: '' }, now)
    expect(listRecords(records, week, search, look).map((t) => t.id)).toEqual(ids)
  })

  it('details a record to the cent: each line quantity × price, and the subtotal as total − tax + discount', () => {
    const d = new TicketDetails()
    d.items.set(1, Object.assign(new TicketItem(), { id: 1, quantity: 3, unit: 19.99, total: 59.97 }))
    d.items.set(9, Object.assign(new TicketItem(), { id: 9, quantity: 7, unit: 0.29, total: 2.03 }))
    // 59.97 + 2.03 of goods, 2.68 of tax and 0.29 off
    const t = Object.assign(new PosTicket(), { id: 4, total: 64.39, tax: 2.68, discount: 0.29, details: d.toBytes() })
    expect(recordDetails(t, new Map([[1, product(1, 'Maziwa')]]))).toEqual({
      subtotal: 62,
      discount: 0.29,
      tax: 2.68,
      total: 64.39,
      lines: [
        { name: 'Maziwa', quantity: 3, unitPrice: 19.99, amount: 59.97 },
        { name: 'Product #9', quantity: 7, unitPrice: 0.29, amount: 2.03 },
      ],
    })
  })

  it('sums the totals in cents', () => {
    const list = [0.1, 0.2, 0.4].map((total, i) => Object.assign(new PosTicket(), { id: i, total }))
    expect(listSummary(list)).toEqual({ count: 3, totalCents: 70, averageCents: 23 })
    expect(listSummary([19.99, 0.29].map((total, i) => Object.assign(new PosTicket(), { id: i, total })))).toEqual({ count: 2, totalCents: 2028, averageCents: 1014 })
    expect(listSummary([])).toEqual({ count: 0, totalCents: 0, averageCents: 0 })
  })
})

describe('page buttons', () => {
  it.each([
    [1, 1, [1]],
    [3, 7, [1, 2, 3, 4, 5, 6, 7]],
    [1, 10, [1, 2, '...', 10]],
    [10, 10, [1, '...', 9, 10]],
    [5, 10, [1, '...', 4, 5, 6, '...', 10]],
    [3, 10, [1, 2, 3, 4, '...', 10]],
    [8, 10, [1, '...', 7, 8, 9, 10]],
  ])('page %i of %i', (page, pages, buttons) => {
    expect(pageButtonsAroundCurrent(pages, page)).toEqual(buttons)
  })

  it('clamps the page and shows the range', () => {
    expect(paging(45, 3, 20)).toEqual({ pages: 3, page: 3, from: 41, to: 45 })
    expect(paging(45, 9, 20).page).toBe(3)
    expect(paging(0, 1, 20)).toEqual({ pages: 1, page: 1, from: 0, to: 0 })
  })
})

describe('invoice data', () => {
  it('makes out a held customer\'s invoice, dated by created, valid 30 days across a month end', () => {
    const t = ticket(42, '2026-03-05 00:30:00', [[2, 1.5, 200, 'kg'], [1, 2, 100]], { cid: 5, discount: 50, tax: 16 })
    t.total = 566
    const data = invoiceData(t, look, new Date(2026, 0, 15, 23, 50))
    expect(data).toMatchObject({
      invoiceNumber: 'INV-42',
      date: '2026-03-05',
      validThrough: '2026-02-14',
      clientName: 'Wanjiru Kamau',
      clientAddress: 'Moi Ave',
      clientPhone: '0712000000',
      clientEmail: 'w@example.com',
      subtotal: 600,
      tax: 16,
      total: 566,
    })
    expect(data.items).toEqual([
      { id: '1', description: 'Rice', quantity: 1.5, unit: 'kg', unitPrice: 200, amount: 300 },
      { id: '2', description: 'Sugar 1kg', quantity: 2, unit: 'pcs', unitPrice: 100, amount: 200 },
    ])
  })

  it('a table ticket goes to the table, with no address, phone or e-mail', () => {
    const data = invoiceData(ticket(7, '2026-01-31 10:00:00', [[9, 1, 10]], { address: 'Table 4' }), look, new Date(2026, 0, 31, 9))
    expect(data).toMatchObject({ clientName: 'Table 4', clientAddress: '', clientPhone: '', clientEmail: '', validThrough: '2026-03-02' })
    expect(data.items[0].description).toBe('Product #9')
  })

  it('refuses a record whose items cannot be read', () => {
    const t = Object.assign(new PosTicket(), { id: 1, created: '2026-01-15 10:00:00', details: new Uint8Array([0x12, 0xff]) })
    expect(() => invoiceData(t, look, new Date())).toThrow()
  })
})

describe('the quote editor', () => {
  // 250 g of rice, stored as 0.25 kg at 200 a kg.
  const quote = () => ticket(8, '2026-01-15 10:00:00', [[2, 0.25, 200, 'g'], [1, 2, 100]], { cid: 5, discount: 10, tax: 5 })

  it('shows a kg product\'s line in grams and stores what is typed in kg', () => {
    const copy = openQuoteCopy(quote(), products)
    expect(copy.lines.get(2)).toMatchObject({ quantity: 0.25, displayQuantity: 250, total: 50 })
    expect(copy).toMatchObject({ subtotal: 250, total: 245 })
    setDisplayQuantity(copy, 2, 500, products.get(2))
    expect(copy.lines.get(2)).toMatchObject({ quantity: 0.5, displayQuantity: 500, total: 100 })
    expect(copy).toMatchObject({ subtotal: 300, total: 295 })
  })

  it('"Type" keeps the stored quantity and only changes how it is shown', () => {
    const copy = openQuoteCopy(quote(), products)
    setUnitType(copy, 2, 'kg', products.get(2))
    expect(copy.lines.get(2)).toMatchObject({ quantity: 0.25, displayQuantity: 0.25, unittype: 'kg', total: 50 })
    expect(copy.subtotal).toBe(250)
  })

  it('a typed line total sets the quantity from the price; a price of 0 refuses', () => {
    const copy = openQuoteCopy(quote(), products)
    expect(setLineTotal(copy, 1, 250, products.get(1))).toBeNull()
    expect(copy.lines.get(1)).toMatchObject({ quantity: 2.5, displayQuantity: 2.5, total: 250 })
    expect(copy.subtotal).toBe(300)
    copy.lines.get(1)!.unit = 0
    expect(setLineTotal(copy, 1, 400, products.get(1))).toBe('Cannot calculate quantity: price is zero')
    expect(copy.lines.get(1)!.total).toBe(250)
  })

  it('saves the quote\'s own id, customer and date with the edited lines and no payments', () => {
    const q = quote()
    const copy = openQuoteCopy(q, products)
    setDisplayQuantity(copy, 2, 1000, products.get(2))
    const saved = updatedQuote(q, copy)
    const d = TicketDetails.fromBytes(saved.details)
    expect(saved).toMatchObject({ id: 8, cid: 5, created: '2026-01-15 10:00:00', total: 395, discount: 10, tax: 5 })
    expect(d.items.get(2)).toMatchObject({ quantity: 1, unittype: 'g', total: 200 })
    expect(d.payments.size).toBe(0)
  })
})
