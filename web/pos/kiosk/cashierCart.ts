// The till's cart rules: the totals and the amount due, adding and stepping
// lines, typing a line's quantity, price or total in any unit of its kind,
// the keypad and removing lines. Each works on the store's `cashier` state
// and answers with what to tell the cashier when it refuses; the pages
// choose how long and how loudly to say it.
import { formatNumber } from '../../foundation/format/number'
import { convertUnits, convertUnitsBack, DEFAULT_UNIT, unitsForBaseUnit, type UnitInfo } from '../core/units'
import type { CartLine, CashierState, PosProduct } from '../core/index'
import { finiteOr0, roundToCentsPlusEpsilon } from '../../foundation/format/money'

export type NoticeType = 'success' | 'error' | 'warning' | 'info'

/** A toast of the page: title, message, type and how long it shows. */
export interface Notice {
  title: string
  message: string
  type: NoticeType
  ms: number
}

/** What a rule did: done, or refused with a notice. */
export type Outcome = { ok: true } | { ok: false; notice: Notice }

const OK: Outcome = { ok: true }
const refused = (title: string, message: string, type: NoticeType, ms: number): Outcome => ({ ok: false, notice: { title, message, type, ms } })

/** A stock this small or less counts as none when a product is tapped. */
export const OUT_OF_STOCK_AT = 0.0001
/**
 * Typed quantities are checked against the stock with this allowance: 700 g
 * of a product with 0.7 kg converts to 0.7000000000000001 kg, which is not
 * more than there is.
 */
export const STOCK_TOLERANCE = 0.00001

export const baseUnitOf = (p: Pick<PosProduct, 'baseunit'>): string => p.baseunit || DEFAULT_UNIT
const stockOf = (p: Pick<PosProduct, 'quantity'>): number => (Number.isFinite(p.quantity) ? p.quantity : 0)
const aboveStock = (quantity: number, p: Pick<PosProduct, 'quantity'>): boolean => quantity > stockOf(p) + STOCK_TOLERANCE

/** "Only 3 pcs available": the stock message of typed quantities. */
export const onlyAvailable = (p: PosProduct): string => `Only ${formatNumber(stockOf(p))} ${baseUnitOf(p)} available`

// --- totals ----------------------------------------------------------------

/** Recomputes the cart's totals from its lines, discount, tax and payments. */
export function recomputeCart(c: CashierState): void {
  const cart = c.cart
  cart.subtotal = cart.items.reduce((sum, line) => sum + finiteOr0(line.subtotal), 0)
  // A discount never exceeds the goods: lines taken off after it was typed
  // would otherwise leave a negative total that no sale can be booked at.
  if (c.discountAmount > cart.subtotal) c.discountAmount = Math.max(0, cart.subtotal)
  cart.discount = c.discountEnabled ? finiteOr0(c.discountAmount) : 0
  cart.tax = c.taxEnabled ? finiteOr0(c.taxAmount) : 0
  cart.total = cart.subtotal - cart.discount + cart.tax
  cart.paid = Object.values(c.payments).reduce((sum, amount) => sum + finiteOr0(amount), 0)
  cart.balance = cart.paid - cart.total
}

/** What is still owed, to the cent; 0 once paid (or overpaid). */
export function amountDue(c: Pick<CashierState, 'cart'>): number {
  return Math.max(0, roundToCentsPlusEpsilon(-c.cart.balance))
}

/** Switching the discount off forgets its amount. */
export function setDiscountEnabled(c: CashierState, on: boolean): void {
  c.discountEnabled = on
  if (!on) c.discountAmount = 0
  recomputeCart(c)
}

export function setTaxEnabled(c: CashierState, on: boolean): void {
  c.taxEnabled = on
  if (!on) c.taxAmount = 0
  recomputeCart(c)
}

// --- lines -----------------------------------------------------------------

/** Sets a line's base quantity; its shown quantity and subtotal follow. */
function setBaseQuantity(line: CartLine, quantity: number): void {
  line.quantity = quantity
  line.displayQuantity = convertUnitsBack(quantity, baseUnitOf(line.product), line.unitType)
  line.subtotal = quantity * line.unitPrice
}

export const lineIndexOf = (c: CashierState, productId: number): number => c.cart.items.findIndex((l) => l.product.id === productId)

/** A tap on a product (a tile, a search result, a scan). */
export function addProduct(c: CashierState, p: PosProduct): Outcome {
  if (!c.quoteMode && stockOf(p) <= OUT_OF_STOCK_AT) return refused('Out of Stock', `${p.name} unavailable`, 'error', 1000)
  const base = baseUnitOf(p)
  const index = lineIndexOf(c, p.id)
  if (index >= 0) {
    const line = c.cart.items[index]
    const next = convertUnits(line.displayQuantity, line.unitType, base) + 1
    if (!c.quoteMode && aboveStock(next, p)) return refused('Stock Limit', `Max ${formatNumber(stockOf(p))} ${base} available`, 'warning', 1000)
    setBaseQuantity(line, next)
  } else {
    // A new line even when less than one is in stock: the till may sell the last part-unit.
    c.cart.items.push({ product: p, quantity: 1, displayQuantity: 1, unitPrice: p.sell, subtotal: p.sell, unitType: base })
  }
  recomputeCart(c)
  return OK
}

/** The "Add" and "Sub" buttons: one base unit more or less; down to nothing removes the line. */
export function stepLine(c: CashierState, index: number, delta: 1 | -1): Outcome {
  const line = c.cart.items[index]
  if (!line) return OK
  const next = Math.max(0, line.quantity + delta)
  if (delta > 0 && !c.quoteMode && aboveStock(next, line.product)) {
    return refused('Stock Limit', `Max ${formatNumber(stockOf(line.product))} ${baseUnitOf(line.product)}`, 'warning', 1000)
  }
  if (next === 0) {
    c.cart.items.splice(index, 1)
    c.selectedCartIndex = null
  } else {
    setBaseQuantity(line, next)
  }
  recomputeCart(c)
  return OK
}

/** A refusal of a typed value: the text only, as each page titles and times it its own way. */
export type Typed = { ok: true } | { ok: false; message: string }

/** A quantity typed in the line's unit; checked against the stock unless `check` is off (quotes). */
export function applyLineQuantity(line: CartLine, displayQuantity: number, check: boolean): Typed {
  const quantity = convertUnits(displayQuantity, line.unitType, baseUnitOf(line.product))
  if (check && aboveStock(quantity, line.product)) return { ok: false, message: onlyAvailable(line.product) }
  line.displayQuantity = displayQuantity
  line.quantity = quantity
  line.subtotal = quantity * line.unitPrice
  return { ok: true }
}

/** A unit price typed: the subtotal follows. */
export function applyLinePrice(line: CartLine, price: number): void {
  line.unitPrice = price
  line.subtotal = line.quantity * price
}

/** A line total typed: the quantity that total buys at the line's price. */
export function applyLineTotal(line: CartLine, total: number, check: boolean): Typed {
  if (line.unitPrice === 0) return { ok: false, message: 'Cannot calculate quantity: price is zero' }
  const quantity = total / line.unitPrice
  if (check && aboveStock(quantity, line.product)) return { ok: false, message: onlyAvailable(line.product) }
  line.quantity = quantity
  line.displayQuantity = convertUnitsBack(quantity, baseUnitOf(line.product), line.unitType)
  line.subtotal = total
  return { ok: true }
}

/** A quote's line total typed on the desktop: the price changes, not the quantity. */
export function applyQuoteLineTotal(line: CartLine, total: number): void {
  if (line.quantity > 0) line.unitPrice = total / line.quantity
  line.subtotal = total
}

/** After the quantity field: a line above the stock is cut to the whole stock. */
export function checkLineStock(line: CartLine): Typed {
  if (!aboveStock(line.quantity, line.product)) return { ok: true }
  const message = onlyAvailable(line.product)
  setBaseQuantity(line, stockOf(line.product))
  return { ok: false, message }
}

/** Shows the line in another unit; what it holds and costs stays. */
export function setLineUnit(line: CartLine, unit: string): void {
  line.unitType = unit
  line.displayQuantity = convertUnitsBack(line.quantity, baseUnitOf(line.product), unit)
}

/** The units a line may be shown in. */
export const unitsOfLine = (line: CartLine): UnitInfo[] => unitsForBaseUnit(line.product.baseunit)

// --- keypad ------------------------------------------------------------------

export type EditField = 'quantity' | 'price' | 'total'

/** A digit of the keypad. */
export function keypadDigit(c: CashierState, digit: string): void {
  c.quantityInput += digit
}

/** "Set": the typed figure becomes the selected line's price or quantity. The stock check holds in quotes too. */
export function keypadSet(c: CashierState, field: EditField): Outcome {
  const line = c.selectedCartIndex === null ? undefined : c.cart.items[c.selectedCartIndex]
  const text = c.quantityInput.trim()
  if (!line || text === '') return OK
  const value = Number(text)
  if (!Number.isFinite(value) || value < 0) return OK
  if (field === 'price') {
    applyLinePrice(line, value)
  } else {
    const quantity = convertUnits(value, line.unitType, baseUnitOf(line.product))
    if (aboveStock(quantity, line.product)) return refused('Stock Insufficient', onlyAvailable(line.product), 'warning', 1000)
    line.quantity = quantity
    line.displayQuantity = value
    line.subtotal = quantity * line.unitPrice
  }
  recomputeCart(c)
  c.quantityInput = ''
  return OK
}

// --- removing ----------------------------------------------------------------

export function removeLine(c: CashierState, index: number): void {
  if (index < 0 || index >= c.cart.items.length) return
  c.cart.items.splice(index, 1)
  c.selectedCartIndex = null
  recomputeCart(c)
}

/** Empties the cart, the selection and the keypad. */
export function clearCart(c: CashierState): void {
  c.cart.items.splice(0)
  c.selectedCartIndex = null
  c.quantityInput = ''
  recomputeCart(c)
}
