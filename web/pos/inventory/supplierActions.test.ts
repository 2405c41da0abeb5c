// The delivery editor through the point-of-sale store: the prices rows show
// and new items take, row edits, the figures over the whole delivery, the
// working copy's load and save, the day's sessions, printing, and the soft
// delete and restore of supplier payments.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../foundation/messageCodes'
import { PageOrientation, PageSize } from '../../foundation/print/printerState'
import { SFSObject } from '../../foundation/sfs/index'
import { posFixture } from '../../testing/pos/posFixture'
import {
  Delivery,
  DeliveryDetails,
  DeliveryItem,
  PosProduct,
  PosSession,
  PosSupplier,
  SupplierPayment,
  SupplierPrice,
  SupplierPriceList,
} from '../core/records/index'
import { deliveryFileName } from './deliveryPrint'

const product = (id: number, name: string, buy: number, extra: Partial<PosProduct> = {}) => Object.assign(new PosProduct(), { id, name, buy, quantity: 10, ...extra })

function priceList(prices: Record<number, number>): Uint8Array {
  const list = new SupplierPriceList()
  for (const [id, buy] of Object.entries(prices)) list.items.set(Number(id), Object.assign(new SupplierPrice(), { id: Number(id), buy }))
  return list.toBytes()
}

function detailsBytes(items: [number, number, number][]): Uint8Array {
  const d = new DeliveryDetails()
  for (const [id, quantity, buy] of items) d.items.set(id, Object.assign(new DeliveryItem(), { id, quantity, buy }))
  return d.toBytes()
}

/** A shop with milk (buy 50) and bread (buy 40), suppliers 1 (list: milk 45), 2 (no list), 3 (empty list), and session 30. */
function shop() {
  const f = posFixture()
  const s = f.store
  s.products.set(17, product(17, 'Fresh Milk 500ml', 50))
  s.products.set(18, product(18, 'Bread 400g', 40))
  s.products.set(19, product(19, 'Old Soap', 30, { enabled: false }))
  s.suppliers.set(1, Object.assign(new PosSupplier(), { id: 1, name: 'Mama Mboga Wholesalers Ltd', details: priceList({ 17: 45 }) }))
  s.suppliers.set(2, Object.assign(new PosSupplier(), { id: 2, name: 'No List' }))
  s.suppliers.set(3, Object.assign(new PosSupplier(), { id: 3, name: 'Empty List', details: priceList({}) }))
  s.supplier.selectedSessionId = 30
  const choose = (supplier: number) => {
    s.supplier.activeSupplier = supplier
    s.SUPPLIER_HANDLE_SUPPLIER_CHANGE()
  }
  const row = (id: number) => s.deliveryRows().matching.find((r) => r.id === id)
  return { f, s, choose, row }
}

describe('delivery editor rows', () => {
  it.each([
    { supplier: 1, shown: 45, saved: 45, amount: 90, why: 'the list price when the supplier lists one' },
    { supplier: 2, shown: 50, saved: 50, amount: 100, why: "the product's price without a list" },
    { supplier: 3, shown: 50, saved: 50, amount: 100, why: "the product's price with an empty list" },
  ])('shows and saves $why', ({ supplier, shown, saved, amount }) => {
    const { s, choose, row } = shop()
    choose(supplier)
    expect(row(17)).toMatchObject({ quantity: 0, buy: shown, amount: 0 })
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, '2')
    expect(s.supplier.tempDeliveryDetails?.items.get(17)).toMatchObject({ quantity: 2, buy: saved })
    expect(row(17)).toMatchObject({ quantity: 2, buy: saved, amount })
  })

  it('lists enabled products by name; a price typed first makes an item of quantity 0 that is kept but not counted', () => {
    const { s, choose, row } = shop()
    choose(2)
    expect(s.deliveryRows().rows.map((r) => r.name)).toEqual(['Bread 400g', 'Fresh Milk 500ml'])
    s.SUPPLIER_UPDATE_ITEM_BUY(18, '38.5')
    expect(s.supplier.tempDeliveryDetails?.items.get(18)).toMatchObject({ quantity: 0, buy: 38.5 })
    expect(row(18)?.buy).toBe(38.5)
    expect(s.deliveryTotals()).toEqual({ items: 0, quantity: 0, amount: 0 })
  })

  it.each([
    ['', 0],
    ['abc', 0],
    ['  ', 0],
    ['3.5', 3.5],
    [7, 7],
  ])('a quantity typed as %j becomes %j; back to 0 the item stays', (typed, value) => {
    const { s, choose } = shop()
    choose(2)
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, '4')
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, typed)
    s.SUPPLIER_UPDATE_ITEM_BUY(17, typed)
    expect(s.supplier.tempDeliveryDetails?.items.get(17)).toMatchObject({ quantity: value, buy: value })
  })

  it('does nothing to rows without a working copy', () => {
    const { s } = shop()
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, '2')
    expect(s.supplier.tempDeliveryDetails).toBeNull()
  })

  it('searches by name or id, filters entered rows, pages; totals cover every row, not the page or the search', () => {
    const { s, choose } = shop()
    for (let id = 100; id < 145; id++) s.products.set(id, product(id, `Item ${id}`, 10))
    choose(2)
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(100, 1)
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(144, 3)
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, 2)
    s.supplier.pageSize = 20
    s.supplier.currentPage = 3
    const page3 = s.deliveryRows()
    expect([page3.pages, page3.page, page3.rows.length, page3.matching.length]).toEqual([3, 3, 7, 47])
    expect(s.deliveryTotals()).toEqual({ items: 3, quantity: 6, amount: 140 })
    s.supplier.searchQuery = 'MILK'
    expect(s.deliveryRows().matching.map((r) => r.id)).toEqual([17])
    s.supplier.searchQuery = '14'
    expect(s.deliveryRows().matching.map((r) => r.id)).toEqual([114, 140, 141, 142, 143, 144])
    s.supplier.searchQuery = ''
    s.supplier.filterStatus = 'entered'
    expect(s.deliveryRows().matching.map((r) => r.id)).toEqual([17, 100, 144])
    expect(s.deliveryTotals()).toEqual({ items: 3, quantity: 6, amount: 140 })
  })

  it('a stored delivery amounts to Σ quantity × buy; unreadable or empty details amount to 0', () => {
    const { s } = shop()
    expect(s.deliveryAmount(Object.assign(new Delivery(), { details: detailsBytes([[17, 2, 45.5], [18, 3, 0.1]]) }))).toBe(91.3)
    // 19.99 and 3 × 0.29 (0.8699..) are each counted to the nearest cent
    expect(s.deliveryAmount(Object.assign(new Delivery(), { details: detailsBytes([[17, 1, 19.99], [18, 3, 0.29]]) }))).toBe(20.86)
    expect(s.deliveryAmount(Object.assign(new Delivery(), { details: new Uint8Array([0x80, 1, 2, 3]) }))).toBe(0)
    expect(s.deliveryAmount(new Delivery())).toBe(0)
  })
})

describe('the working copy', () => {
  it('a stored delivery loads as a copy with its supplier; unreadable details load empty', () => {
    const { s } = shop()
    s.deliveries.set(5, Object.assign(new Delivery(), { id: 5, supplier: 1, session: 30, created: '2026-01-15 06:30:00', details: detailsBytes([[17, 2, 48]]) }))
    s.deliveries.set(6, Object.assign(new Delivery(), { id: 6, supplier: 2, session: 30, details: new Uint8Array([1, 2, 3]) }))
    s.supplier.selectedDeliveryId = 5
    s.SUPPLIER_HANDLE_DELIVERY_CHANGE()
    expect(s.supplier.activeSupplier).toBe(1)
    expect(s.supplier.tempDelivery).not.toBe(s.deliveries.get(5))
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, 9)
    expect(DeliveryDetails.fromBytes(s.deliveries.get(5)?.details).items.get(17)?.quantity).toBe(2)
    s.supplier.selectedDeliveryId = 6
    s.SUPPLIER_HANDLE_DELIVERY_CHANGE()
    expect([s.supplier.activeSupplier, s.supplier.tempDeliveryDetails?.items.size]).toEqual([2, 0])
  })

  it('no new delivery without a session; a date or session change clears the choice and the copy', () => {
    const { s, choose } = shop()
    s.supplier.selectedSessionId = 0
    choose(1)
    expect(s.supplier.tempDelivery).toBeNull()
    s.supplier.selectedSessionId = 30
    choose(1)
    expect(s.supplier.tempDelivery).toMatchObject({ id: 0, session: 30, supplier: 1 })
    s.SUPPLIER_HANDLE_SESSION_CHANGE()
    expect([s.supplier.activeSupplier, s.supplier.tempDelivery, s.supplier.selectedSessionId]).toEqual([0, null, 30])
    choose(1)
    s.SUPPLIER_HANDLE_DATE_CHANGE()
    expect([s.supplier.activeSupplier, s.supplier.tempDelivery, s.supplier.tempDeliveryDetails, s.supplier.selectedSessionId]).toEqual([0, null, null, 0])
  })

  it('saves the details with the copy; a new delivery goes back to the supplier choice, a failed save keeps the copy', () => {
    const { f, s, choose } = shop()
    choose(1)
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, 2)
    expect(s.SUPPLIER_HANDLE_SAVE()).toBeGreaterThan(0)
    expect(s.SUPPLIER_HANDLE_SAVE()).toBe(0) // one save at a time
    expect(f.sent.map((r) => r.code)).toEqual([MessageCode.MESSAGE_POS_CREATE_UPDATE_DELIVERY])
    const sent = new Delivery().decode(f.sent[0].message.getSFSObject('delivery') as SFSObject)
    expect([sent.id, sent.session, sent.supplier]).toEqual([0, 30, 1])
    expect(DeliveryDetails.fromBytes(sent.details).items.get(17)).toMatchObject({ quantity: 2, buy: 45 })
    f.fail('Unknown product')
    expect(f.toasts.at(-1)).toBe('error:Delivery Error:Unknown product')
    expect([s.supplier.activeSupplier, s.supplier.tempDeliveryDetails?.items.get(17)?.quantity, s.supplier.submitting]).toEqual([1, 2, false])
    s.SUPPLIER_HANDLE_SAVE()
    f.reply()
    expect(f.toasts.at(-1)).toBe('success:Delivery Saved:Delivery created successfully!')
    expect([s.supplier.activeSupplier, s.supplier.selectedDeliveryId]).toEqual([0, 0])
  })

  it("asks for the selected day's sessions, leaving out those held; refreshing while in flight", () => {
    const { f, s } = shop()
    s.sessions.set(30, Object.assign(new PosSession(), { id: 30, started: '2026-01-15 06:00:00' }))
    s.sessions.set(29, Object.assign(new PosSession(), { id: 29, started: '2026-01-14 06:00:00' }))
    s.supplier.selectedDate = '2026-01-15'
    let done = ''
    s.SUPPLIER_SEND_DATA_REQUEST(() => (done = 'ok'), (e) => (done = e))
    expect(s.supplier.isRefreshing).toBe(true)
    expect(f.sent[0].json.request).toMatchObject({ keys: ['sessions'], existingKeys: [30], startDate: '2026-01-15 00:00:00', endDate: '2026-01-15 23:59:59' })
    f.fail('Session expired')
    expect([s.supplier.isRefreshing, done]).toEqual([false, 'Session expired'])
  })
})

describe('order sheet and delivery note', () => {
  it('prints the shown lines with a quantity and the totals of the whole delivery, A4 portrait', () => {
    const { f, s, choose } = shop()
    s.invoiceSettings.companyName = 'Duka Kuu Supermarket'
    s.supplier.selectedDate = '2026-03-02'
    choose(1)
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(17, 2)
    s.SUPPLIER_UPDATE_ITEM_QUANTITY(18, 3)
    s.SUPPLIER_UPDATE_ITEM_BUY(18, 41)
    s.supplier.searchQuery = 'milk'
    s.SUPPLIER_PRINT_DELIVERY('order')
    s.SUPPLIER_PRINT_DELIVERY('full')
    expect(f.printed.map((p) => [p.name, p.filename, p.pageSize, p.orientation])).toEqual([
      ['delivery-order', 'Order_Mama_Mboga_Whol_20260302.pdf', PageSize.A4, PageOrientation.Portrait],
      ['delivery-note', 'Delivery_Mama_Mboga_Whol_20260302.pdf', PageSize.A4, PageOrientation.Portrait],
    ])
    expect(f.printed[1].data).toEqual({
      mode: 'full',
      companyName: 'Duka Kuu Supermarket',
      companyTagline: '',
      supplier: { id: 1, name: 'Mama Mboga Wholesalers Ltd' },
      date: '2026-03-02',
      deliveryId: null,
      sessionId: 30,
      items: [{ productId: 17, productName: 'Fresh Milk 500ml', quantity: 2, buyPrice: 45 }],
      totalQuantity: 5,
      totalAmount: 213,
    })
  })

  it('refuses to print without entered lines, and does nothing without a supplier', () => {
    const { f, s, choose } = shop()
    s.SUPPLIER_PRINT_DELIVERY('order')
    expect(f.toasts).toEqual([])
    choose(1)
    s.SUPPLIER_UPDATE_ITEM_BUY(17, 44) // a price alone is not a line
    s.SUPPLIER_PRINT_DELIVERY('full')
    expect([f.toasts, f.printed]).toEqual([['error:Print:No items to print'], []])
  })

  it.each([
    ['order', 'Mama Mboga Wholesalers Ltd', '2026-03-02', 'Order_Mama_Mboga_Whol_20260302.pdf'],
    ['full', 'Best Supplies & Co.', '2026-12-17', 'Delivery_Best_Supplies___20261217.pdf'],
    ['order', 'Kéllé 🥛', '2026-01-05', 'Order_K_ll____20260105.pdf'],
    ['full', '', '2026-01-05', 'Delivery__20260105.pdf'],
  ] as const)('file name of %s for %j on %s is %s', (mode, name, date, expected) => {
    expect(deliveryFileName(mode, name, date)).toBe(expected)
  })
})

describe('supplier payments: delete and restore', () => {
  const payment = () => Object.assign(new SupplierPayment(), { id: 7, uid: 2, supplier: 1, method: 2, amount: 12_500, notes: 'Milk', created: '2026-01-15 16:00:00' })

  it.each([
    { deleted: true, asked: ['confirm:Delete Payment?'], ok: 'success:Payment Deleted:Payment has been marked as deleted.', fail: 'error:Delete Error:Not allowed' },
    { deleted: false, asked: [], ok: 'success:Payment Restored:Payment has been restored.', fail: 'error:Restore Error:Not allowed' },
  ])('deleted $deleted: upserts a copy with the flag set and reports the outcome', ({ deleted, asked, ok, fail }) => {
    const { f, s } = shop()
    s.supplierPayments.set(7, Object.assign(payment(), { deleted: !deleted }))
    s.SUPPLIER_PAYMENT_SET_DELETED(7, deleted)
    expect(f.toasts).toEqual(asked)
    expect(f.sent[0].json).toMatchObject({ key: 'supplierPayments', item: { id: 7, uid: 2, amount: 12_500, deleted } })
    expect(s.supplierPayments.get(7)?.deleted).toBe(!deleted) // the push changes it, not the page
    f.reply()
    expect(f.toasts.at(-1)).toBe(ok)
    s.SUPPLIER_PAYMENT_SET_DELETED(7, deleted)
    f.fail('Not allowed')
    expect(f.toasts.at(-1)).toBe(fail)
  })

  it('a payment not held is reported and nothing is sent', () => {
    const { f, s } = shop()
    s.SUPPLIER_PAYMENT_SET_DELETED(99, true)
    expect([f.toasts, f.sent.length]).toEqual([['error:Error:Payment not found'], 0])
  })
})
