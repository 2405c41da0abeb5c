// The till's cart and payment rules on a real point-of-sale store: totals
// and the amount due, taps and steps against the stock, typed quantities,
// prices and totals in any unit, the keypad, cash tenders and their drawer
// entry, and the desktop and phone pages' differences.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { PaymentProvider } from '../../foundation/records/index'
import { posFixture } from '../../testing/pos/posFixture'
import { PosProduct, decodeTicketDetails, PosTicket, type CartLine, type CashierState } from '../core/index'
import { addProduct, amountDue, applyLineQuantity, applyLineTotal, keypadSet, recomputeCart, setDiscountEnabled, setLineUnit, stepLine } from './cashierCart'
import { applyCashTender, changeToGive, drawerEntryOf, methodLook, newCashTally, takePayment } from './cashierPayments'
import { createCashierPage, type CashierKind } from './cashierPage'

const CASH = 1
const MPESA = 3

const product = (id: number, sell: number, quantity = 100, baseunit = 'pcs', name = `P${id}`) =>
  Object.assign(new PosProduct(), { id, sell, quantity, baseunit, name, sku: `SKU${id}` })

const provider = (id: number, category: number, name: string) => Object.assign(new PaymentProvider(), { id, category, name })
const PROVIDERS = [provider(CASH, 1, 'Cash'), provider(MPESA, 7, 'Till'), provider(9, 2, 'Bank'), provider(12, 10, 'Visa')]

function till(kind: CashierKind = 'desktop') {
  const fx = posFixture()
  fx.store.paybillProviders = [MPESA, 9]
  const timers = { setTimeout: (fn: () => void, ms: number) => setTimeout(fn, ms), clearTimeout: (h: unknown) => clearTimeout(h as ReturnType<typeof setTimeout>) }
  const page = createCashierPage(fx.store, { kind, providers: () => PROVIDERS, timers })
  return { ...fx, page, c: () => fx.store.cashier as CashierState }
}

/** 100 + 50, discount 20 and tax 16: a total of 146. */
function cart146(c: CashierState): void {
  expect(addProduct(c, product(1, 100)).ok).toBe(true)
  expect(addProduct(c, product(2, 50)).ok).toBe(true)
  c.discountEnabled = true
  c.discountAmount = 20
  c.taxEnabled = true
  c.taxAmount = 16
  recomputeCart(c)
}

describe('totals and the amount due', () => {
  it('adds lines, discount and tax, takes payments off, and forgets the discount when it is switched off', () => {
    const { c } = till()
    cart146(c())
    expect(c().cart).toMatchObject({ subtotal: 150, discount: 20, tax: 16, total: 146, paid: 0, balance: -146 })
    expect(takePayment(c(), MPESA, 100)).toBe(true)
    expect([c().cart.balance, amountDue(c())]).toEqual([-46, 46])
    setDiscountEnabled(c(), false)
    expect([c().discountAmount, c().cart.total, amountDue(c())]).toEqual([0, 166, 66])
  })

  it('keeps the discount within the goods when lines are taken off after it was typed', () => {
    const { c, page } = till()
    cart146(c())
    page.setDiscount(500)
    expect(c().discountAmount).toBe(150)
    page.setDiscount(20)
    page.askRemove(0)
    page.answer(true)
    expect([c().discountAmount, c().cart.total]).toEqual([20, 46])
    page.askRemove(0)
    page.answer(true)
    expect([c().discountAmount, c().cart.total]).toEqual([0, 16])
  })

  it.each([
    { owed: 0.1 + 0.2, due: 0.3 },
    { owed: 145.999, due: 146 },
    { owed: -5, due: 0 },
  ])('owing $owed shows a due of $due', ({ owed, due }) => {
    const { c } = till()
    c().cart.balance = -owed
    expect(amountDue(c())).toBe(due)
  })

  it('takes nothing for a missing, zero or negative amount', () => {
    const { c } = till()
    cart146(c())
    for (const amount of [0, -5, Number.NaN, Number.POSITIVE_INFINITY]) expect(takePayment(c(), MPESA, amount), String(amount)).toBe(false)
    expect(c().payments).toEqual({})
  })
})

describe('cash tenders and the drawer entry', () => {
  it.each([
    { tenders: [{ received: 500, applied: 146, change: 354 }], paid: 146, credit: 50000, debit: 35400, note: 'Cash sale; received 500.00; change 354.00' },
    {
      tenders: [
        { received: 100, applied: 100, change: 0 },
        { received: 50, applied: 46, change: 4 },
      ],
      paid: 146,
      credit: 15000,
      debit: 400,
      note: 'Cash sale; received 150.00; change 4.00',
    },
    { tenders: [{ received: 146, applied: 146, change: 0 }], paid: 146, credit: 14600, debit: 0, note: 'Cash sale; received 146.00' },
    {
      tenders: [{ received: 12345678901.25, applied: 146, change: 12345678755.25 }],
      paid: 146,
      credit: 1234567890125,
      debit: 1234567875525,
      // cut to its first 60 characters
      note: 'Cash sale; received 12,345,678,901.25; change 12,345,678,755',
    },
    // cents a double holds just below or above: 19.99 is 1998.99.. cents, 0.29 is 28.99.., 145.7 is 14569.99.., 0.1 + 0.2 is 30.00..4
    {
      tenders: [
        { received: 19.99, applied: 19.99, change: 0 },
        { received: 146, applied: 126.01, change: 19.99 },
      ],
      paid: 146,
      credit: 16599,
      debit: 1999,
      note: 'Cash sale; received 165.99; change 19.99',
    },
    {
      tenders: [
        { received: 0.29, applied: 0.29, change: 0 },
        { received: 146, applied: 145.71, change: 0.29 },
      ],
      paid: 146,
      credit: 14629,
      debit: 29,
      note: 'Cash sale; received 146.29; change 0.29',
    },
    {
      tenders: [
        { received: 0.1 + 0.2, applied: 0.1 + 0.2, change: 0 },
        { received: 150, applied: 145.7, change: 4.3 },
      ],
      paid: 146,
      credit: 15030,
      debit: 430,
      note: 'Cash sale; received 150.30; change 4.30',
    },
  ])('$note', ({ tenders, paid, credit, debit, note }) => {
    const { c } = till()
    cart146(c())
    const tally = newCashTally()
    for (const t of tenders) applyCashTender(c(), tally, CASH, t)
    expect(c().payments[CASH]).toBe(paid)
    expect(tally).toEqual({ creditCents: credit, debitCents: debit, tenders: tenders.length })
    expect(drawerEntryOf(tally)).toEqual({ credit, debit, note })
    expect(drawerEntryOf(tally)!.note.length).toBeLessThanOrEqual(60)
  })

  it('shows the change owed, and no drawer entry or change without cash received', () => {
    expect(changeToGive({ creditCents: 50000, debitCents: 35400, tenders: 1 })).toBe('KES 354.00')
    expect(changeToGive({ creditCents: 16599, debitCents: 1999, tenders: 2 })).toBe('KES 19.99')
    expect(changeToGive({ creditCents: 14600, debitCents: 0, tenders: 1 })).toBe('')
    expect(drawerEntryOf(newCashTally())).toBeNull()
    expect(changeToGive(newCashTally())).toBe('')
  })

  it.each([
    [1, 'cash'],
    [2, 'bank'],
    [3, 'bank'],
    [4, 'mpesa'],
    [8, 'mpesa'],
    [9, 'other'],
    [10, 'other'],
  ])('a method of category %i looks like %s', (category, look) => {
    expect(methodLook(category)).toBe(look)
  })

  it('a sale with a cash amount but no tender sends no drawer entry; a tendered one sends its tally', () => {
    const { page, c, sent } = till()
    cart146(c())
    c().payments[CASH] = 146
    recomputeCart(c())
    page.checkout()
    expect(sent).toHaveLength(1)
    expect(sent[0].json).not.toHaveProperty('cashDrawer')

    const other = till()
    cart146(other.c())
    other.page.chooseMethod(PROVIDERS[0])
    expect(other.page.state.showTender).toBe(true)
    other.page.tenderApplied({ received: 165.99, applied: 146, change: 19.99 })
    other.page.checkout()
    expect(other.sent[0].json.cashDrawer).toEqual({ credit: 16599, debit: 1999, note: 'Cash sale; received 165.99; change 19.99' })
    const details = decodeTicketDetails(new PosTicket().decode(other.sent[0].message.getSFSObject('ticket')!))
    expect(Object.fromEntries(details.payments)).toEqual({ [CASH]: 146 })
  })

  it('keeps the tally when the sale fails and clears it when it succeeds; a second press sends nothing', () => {
    const { page, c, sent, fail, reply } = till()
    cart146(c())
    page.chooseMethod(PROVIDERS[0])
    page.tenderApplied({ received: 200, applied: 146, change: 54 })
    page.checkout()
    expect(page.checkout()).toBe(0)
    expect(sent).toHaveLength(1)
    fail('The ticket totals do not add up.')
    expect([page.state.tally.creditCents, c().cart.items.length]).toEqual([20000, 2])
    page.checkout()
    reply({ receipts: [] })
    expect([page.state.tally.creditCents, c().cart.items.length, sent.length]).toEqual([0, 0, 2])
  })

  it('Reset zeroes every payment, keeps the entries and clears the tally', () => {
    const { page, c } = till()
    cart146(c())
    page.setAmount(100)
    page.chooseMethod(PROVIDERS[1])
    page.chooseMethod(PROVIDERS[0])
    page.tenderApplied({ received: 50, applied: 46, change: 4 })
    page.resetPayment()
    expect([c().payments, page.state.tally.creditCents, c().cart.balance]).toEqual([{ [MPESA]: 0, [CASH]: 0 }, 0, -146])
  })
})

describe('methods', () => {
  it('offers provider 1 and those the business names, each by the look of its category; cash is the cash category', () => {
    const { page } = till()
    expect(page.methods.value.map((m) => m.id)).toEqual([CASH, MPESA, 9])
    expect(page.cashMethod.value?.id).toBe(CASH)
  })

  it('disables cash with nothing due and another method once paid, with no amount or while submitting; the phone ignores the balance', () => {
    const desk = till()
    const phone = till('phone')
    for (const t of [desk, phone]) cart146(t.c())
    expect(desk.page.methodDisabled(PROVIDERS[1])).toBe(true) // no amount typed
    desk.page.setAmount(200)
    phone.page.setAmount(200)
    expect(desk.page.methodDisabled(PROVIDERS[1])).toBe(false)
    desk.page.chooseMethod(PROVIDERS[1])
    phone.page.chooseMethod(PROVIDERS[1])
    desk.page.setAmount(10)
    phone.page.setAmount(10)
    expect([desk.page.methodDisabled(PROVIDERS[0]), desk.page.methodDisabled(PROVIDERS[1])]).toEqual([true, true])
    expect([phone.page.methodDisabled(PROVIDERS[0]), phone.page.methodDisabled(PROVIDERS[1])]).toEqual([true, false])
  })

  it('"Full" fills what is still owed on the phone as on the desktop', () => {
    for (const kind of ['desktop', 'phone'] as const) {
      const { page, c } = till(kind)
      cart146(c())
      page.setAmount(100)
      page.chooseMethod(PROVIDERS[1])
      page.fillFull()
      expect(page.state.paymentAmount, kind).toBe(46)
    }
  })
})

describe('adding and stepping lines against the stock', () => {
  it('taps up to the stock of 3, then warns; out of stock is refused; a part-unit stock still starts a line', () => {
    const { c } = till()
    const three = product(5, 70, 3)
    expect(addProduct(c(), three).ok).toBe(true)
    expect(addProduct(c(), three).ok).toBe(true)
    expect(addProduct(c(), three).ok).toBe(true)
    expect(addProduct(c(), three)).toEqual({ ok: false, notice: { title: 'Stock Limit', message: 'Max 3 pcs available', type: 'warning', ms: 1000 } })
    expect(c().cart.items[0]).toMatchObject({ quantity: 3, subtotal: 210 })
    expect(addProduct(c(), product(6, 10, 0.00005, 'pcs', 'Gum'))).toEqual({ ok: false, notice: { title: 'Out of Stock', message: 'Gum unavailable', type: 'error', ms: 1000 } })
    expect(addProduct(c(), product(7, 10, 0.5)).ok).toBe(true)
    expect(c().cart.items.map((l) => l.product.id)).toEqual([5, 7])
  })

  it('in quote mode adds and steps past the stock, but the keypad still refuses above it', () => {
    const { c } = till()
    c().quoteMode = true
    const none = product(8, 40, 0)
    expect(addProduct(c(), none).ok).toBe(true)
    expect(stepLine(c(), 0, 1).ok).toBe(true)
    expect(c().cart.items[0].quantity).toBe(2)
    c().selectedCartIndex = 0
    c().quantityInput = '5'
    expect(keypadSet(c(), 'quantity')).toEqual({ ok: false, notice: { title: 'Stock Insufficient', message: 'Only 0 pcs available', type: 'warning', ms: 1000 } })
  })

  it('steps a line down to nothing, which removes it and clears the selection', () => {
    const { c } = till()
    addProduct(c(), product(1, 100))
    c().selectedCartIndex = 0
    expect(stepLine(c(), 0, -1).ok).toBe(true)
    expect([c().cart.items.length, c().selectedCartIndex, c().cart.total]).toEqual([0, null, 0])
  })
})

describe('typing in a line', () => {
  const kg = () => product(20, 200, 0.7, 'kg', 'Beans')

  it('refuses a quantity above the stock, told as an error for 2 s on the desktop and a warning for 1 s on the phone', () => {
    for (const [kind, type, ms] of [['desktop', 'error', 2000], ['phone', 'warning', 1000]] as const) {
      const { page, c } = till(kind)
      addProduct(c(), product(5, 70, 3))
      expect(page.typeQuantity(0, 4)).toBe(false)
      expect(page.state.notice).toMatchObject({ title: 'Stock Limit', message: 'Only 3 pcs available', type, ms })
      expect(c().cart.items[0]).toMatchObject({ quantity: 1, displayQuantity: 1, subtotal: 70 })
    }
  })

  it('a total with a price of 0 cannot give a quantity', () => {
    const { c, page } = till('phone')
    addProduct(c(), product(5, 0, 3))
    expect(applyLineTotal(c().cart.items[0], 50, true)).toEqual({ ok: false, message: 'Cannot calculate quantity: price is zero' })
    expect(page.typeTotal(0, 50)).toBe(false)
    expect(page.state.notice).toMatchObject({ title: 'Cannot Calculate', message: 'Cannot calculate quantity: price is zero', type: 'warning', ms: 1000 })
    expect(c().cart.items[0]).toMatchObject({ quantity: 1, subtotal: 0 })
  })

  it('a total buys its quantity at the price, within the stock', () => {
    const { c } = till()
    addProduct(c(), kg())
    const line = c().cart.items[0]
    setLineUnit(line, 'g')
    expect(applyLineTotal(line, 100, true)).toEqual({ ok: true })
    expect([line.quantity, line.displayQuantity, line.subtotal]).toEqual([0.5, 500, 100])
    expect(applyLineTotal(line, 150, true)).toEqual({ ok: false, message: 'Only 0.7 kg available' })
  })

  it('shows a kg line in grams and takes 500 g as 0.5 kg; 700 g against 0.7 kg is not refused', () => {
    const { c } = till()
    addProduct(c(), kg())
    const line: CartLine = c().cart.items[0]
    setLineUnit(line, 'g')
    expect([line.quantity, line.displayQuantity]).toEqual([1, 1000])
    expect(applyLineQuantity(line, 500, true)).toEqual({ ok: true })
    expect([line.quantity, line.subtotal]).toEqual([0.5, 100])
    expect(applyLineQuantity(line, 700, true)).toEqual({ ok: true })
    expect(line.quantity).toBeCloseTo(0.7, 12)
    expect(applyLineQuantity(line, 701, true).ok).toBe(false)
  })

  it('cuts a line above the stock to the stock when the quantity field is left', () => {
    const { page, c } = till()
    addProduct(c(), product(5, 70, 3))
    c().cart.items[0].quantity = 5
    page.quantityBlurred(0)
    expect(page.state.notice).toMatchObject({ title: 'Stock Exceeded', message: 'Only 3 pcs available', type: 'error', ms: 2000 })
    expect(c().cart.items[0]).toMatchObject({ quantity: 3, displayQuantity: 3, subtotal: 210 })
  })

  it('the phone turns negative figures into 0', () => {
    const { page, c } = till('phone')
    addProduct(c(), product(5, 70, 3))
    page.typePrice(0, -20)
    expect(c().cart.items[0]).toMatchObject({ unitPrice: 0, subtotal: 0 })
  })

  it('the keypad sets a price, or a quantity in the line\'s unit, and ignores what is not a figure', () => {
    const { page, c } = till()
    addProduct(c(), kg())
    setLineUnit(c().cart.items[0], 'g')
    page.selectLine(0)
    c().quantityInput = ''
    for (const d of ['2', '5', '0']) page.keypad(d)
    page.keypadApply()
    expect([c().cart.items[0].quantity, c().cart.items[0].displayQuantity, c().quantityInput, c().cart.total]).toEqual([0.25, 250, '', 50])
    page.state.editField = 'price'
    c().quantityInput = '180'
    page.keypadApply()
    expect([c().cart.items[0].unitPrice, c().cart.total]).toEqual([180, 45])
    c().quantityInput = '-3'
    page.keypadApply()
    expect(c().cart.items[0].unitPrice).toBe(180)
  })
})

describe('removing, quotes and tabs', () => {
  it('asks before removing a line and before clearing, and clearing closes the tender and forgets the tally', () => {
    const { page, c } = till()
    cart146(c())
    page.askRemove(1)
    expect(page.state.confirm).toMatchObject({ title: 'Remove Item', message: 'Remove "P2"?', confirmText: 'Remove', cancelText: 'Cancel' })
    page.answer(false)
    expect(c().cart.items).toHaveLength(2)
    page.askRemove(1)
    page.answer(true)
    expect(c().cart.items.map((l) => l.product.id)).toEqual([1])
    page.state.tally.creditCents = 500
    page.askClear()
    expect(page.state.confirm).toMatchObject({ title: 'Clear Cart', message: 'Remove all items?', confirmText: 'Clear' })
    page.answer(true)
    expect([c().cart.items.length, page.state.tally.creditCents, page.state.confirm]).toEqual([0, 0, null])
    page.askClear()
    expect(page.state.confirm).toBeNull()
  })

  it('in quote mode the payment tab warns, and switching to quotes leaves the payment tab; a confirmed quote sends one request', () => {
    const { page, c, sent } = till()
    cart146(c())
    page.setTab('payment')
    page.setQuoteMode(true)
    expect(c().activeRightTab).toBe('info')
    expect(page.state.notice).toMatchObject({ title: 'Quote Mode', message: 'Payment not available in quote mode', type: 'warning', ms: 2000 })
    page.setTab('payment')
    expect(c().activeRightTab).toBe('info')
    page.askQuote()
    expect(page.state.confirm).toMatchObject({ title: 'Generate Quote', message: 'Save quote and clear cart?', confirmText: 'Generate Quote' })
    page.answer(true)
    expect(sent.map((s) => s.code)).toEqual([2015])
  })

  it('a tap on the desktop opens the cart tab', () => {
    const { page, c } = till()
    c().activeRightTab = 'info'
    page.tap(product(1, 10))
    expect(c().activeRightTab).toBe('cart')
  })
})

describe('scan mode', () => {
  beforeEach(() => vi.useFakeTimers())
  afterEach(() => vi.useRealTimers())

  function scanning() {
    const t = till()
    // The longer code is listed first.
    for (const p of [product(401, 60, 50, 'pcs', 'Soda 500ml'), product(402, 190, 10, 'pcs', 'Soda 2L'), product(403, 40, 10, 'pcs', 'Water')]) {
      t.store.products.set(p.id, p)
    }
    t.store.products.get(401)!.sku = '4001234'
    t.store.products.get(402)!.sku = '400123'
    t.store.products.get(403)!.sku = 'ABCD-1'
    t.page.setScanMode(true)
    const type = (text: string) => {
      t.c().searchQuery = text
      t.page.searchChanged()
    }
    return { ...t, type }
  }

  it('adds the product whose code was scanned, 250 ms after the last character, and empties the field', () => {
    const { type, c } = scanning()
    type('4001')
    vi.advanceTimersByTime(200)
    type('40012')
    type('400123')
    vi.advanceTimersByTime(249)
    expect(c().cart.items).toHaveLength(0)
    vi.advanceTimersByTime(1)
    expect([c().cart.items.map((l) => l.product.id), c().searchQuery]).toEqual([[402], ''])
  })

  it('three characters add nothing; a partial code adds the first listed product', () => {
    const { type, c } = scanning()
    type('ABC')
    vi.advanceTimersByTime(1000)
    expect(c().cart.items).toHaveLength(0)
    type('ABCD')
    vi.advanceTimersByTime(250)
    expect(c().cart.items.map((l) => l.product.id)).toEqual([403])
  })
})
