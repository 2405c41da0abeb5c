// The quote editor's working copy. Quantities are kept in the product's base
// unit, as the service stores them and the unit price is per base unit; a
// line's unit type only changes how its quantity is shown and typed.
import { convertUnits, convertUnitsBack, unitsForBaseUnit, type UnitInfo } from '../core/units'
import { PosTicket, TicketDetails, TicketItem, type PosProduct } from '../core/records/index'
import { decodeTicketDetails } from '../core/ticketBuilding'
import { withoutFloatNoise } from '../core/numbers'
import { fromCents, roundToCents, sumCents, toCents } from '../../foundation/format/money'

export interface EditorLine {
  /** Product id. */
  id: number
  /** In the product's base unit. */
  quantity: number
  /** The quantity in the line's unit type. */
  displayQuantity: number
  /** Price per base unit. */
  unit: number
  unittype: string
  total: number
}

export interface QuoteCopy {
  quoteId: number
  lines: Map<number, EditorLine>
  subtotal: number
  discount: number
  tax: number
  total: number
}

export const ZERO_PRICE = 'Cannot calculate quantity: price is zero'

const baseOf = (product: PosProduct | undefined): string => product?.baseunit || 'pcs'
const nonNegative = (x: number): number => (Number.isFinite(x) && x > 0 ? x : 0)

/** The working copy of a quote; throws when its details cannot be read. */
export function openQuoteCopy(quote: PosTicket, products: ReadonlyMap<number, PosProduct>): QuoteCopy {
  const d = decodeTicketDetails(quote)
  if (d.failed) throw new Error('The items of this quote cannot be read.')
  const lines = new Map<number, EditorLine>()
  for (const item of d.items.values()) {
    const unittype = item.unittype || 'pcs'
    lines.set(item.id, {
      id: item.id,
      quantity: item.quantity,
      displayQuantity: convertUnitsBack(item.quantity, baseOf(products.get(item.id)), unittype),
      unit: item.unit,
      unittype,
      total: item.total,
    })
  }
  const copy: QuoteCopy = { quoteId: quote.id, lines, subtotal: 0, discount: quote.discount, tax: quote.tax, total: 0 }
  recompute(copy)
  return copy
}

/** subtotal = Σ line totals; total = subtotal − discount + tax, to the cent. */
export function recompute(copy: QuoteCopy): void {
  const cents = sumCents([...copy.lines.values()].map((l) => l.total))
  copy.subtotal = fromCents(cents)
  copy.total = fromCents(cents - toCents(copy.discount) + toCents(copy.tax))
}

export function removeLine(copy: QuoteCopy, id: number): void {
  copy.lines.delete(id)
  recompute(copy)
}

/** "Qty": the typed quantity is in the line's unit type. */
export function setDisplayQuantity(copy: QuoteCopy, id: number, value: number, product: PosProduct | undefined): void {
  const line = copy.lines.get(id)
  if (!line) return
  line.displayQuantity = nonNegative(value)
  line.quantity = convertUnits(line.displayQuantity, line.unittype, baseOf(product))
  line.total = roundToCents(line.quantity * line.unit)
  recompute(copy)
}

export function setUnitPrice(copy: QuoteCopy, id: number, value: number): void {
  const line = copy.lines.get(id)
  if (!line) return
  line.unit = nonNegative(value)
  line.total = roundToCents(line.quantity * line.unit)
  recompute(copy)
}

/** "Type": the stored quantity stays; only how it is shown follows the new unit. */
export function setUnitType(copy: QuoteCopy, id: number, unittype: string, product: PosProduct | undefined): void {
  const line = copy.lines.get(id)
  if (!line) return
  line.unittype = unittype
  line.displayQuantity = convertUnitsBack(line.quantity, baseOf(product), unittype)
}

/** "Total:": the quantity follows from the price; returns the refusal text when the price is 0. */
export function setLineTotal(copy: QuoteCopy, id: number, value: number, product: PosProduct | undefined): string | null {
  const line = copy.lines.get(id)
  if (!line) return null
  if (!(line.unit > 0)) return ZERO_PRICE
  line.total = roundToCents(nonNegative(value))
  line.quantity = withoutFloatNoise(line.total / line.unit)
  line.displayQuantity = convertUnitsBack(line.quantity, baseOf(product), line.unittype)
  recompute(copy)
  return null
}

export function setDiscount(copy: QuoteCopy, value: number): void {
  copy.discount = roundToCents(nonNegative(value))
  recompute(copy)
}

export function setTax(copy: QuoteCopy, value: number): void {
  copy.tax = roundToCents(nonNegative(value))
  recompute(copy)
}

/** The units a line may be shown in. */
export const unitChoices = (product: PosProduct | undefined): UnitInfo[] => unitsForBaseUnit(product?.baseunit)

/** The quote as saved: its own id, customer, label and date, the edited amounts and lines, no payments. */
export function updatedQuote(quote: PosTicket, copy: QuoteCopy): PosTicket {
  const t = Object.assign(new PosTicket(), { id: quote.id, cid: quote.cid, address: quote.address, created: quote.created, uid: quote.uid, session: quote.session })
  t.total = copy.total
  t.discount = copy.discount
  t.tax = copy.tax
  const d = new TicketDetails()
  for (const line of copy.lines.values()) {
    d.items.set(line.id, Object.assign(new TicketItem(), { id: line.id, quantity: line.quantity, unit: line.unit, unittype: line.unittype, total: line.total }))
  }
  t.details = d.toBytes()
  return t
}
