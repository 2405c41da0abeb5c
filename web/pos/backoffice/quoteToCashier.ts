// A quote loaded into the cashier for changing there: its held products
// become cart lines in their units, its customer, discount and tax carry
// over, and the cashier switches to quote mode.
import type { CashierState, CartLine } from '../core/state/cashier'
import type { PosProduct, PosTicket } from '../core/records/index'
import { decodeTicketDetails } from '../core/ticketBuilding'
import { convertUnitsBack } from '../core/units'
import { fromCents, toCents } from '../../foundation/format/money'

/** The walk-in customer the cashier starts with. */
const WALK_IN = 1

/**
 * Replaces the cart with the quote's lines; returns how many lines were left
 * out because their product is not held. Throws when the details cannot be
 * read, leaving the cashier as it was.
 */
export function loadQuoteIntoCashier(cashier: CashierState, quote: PosTicket, products: ReadonlyMap<number, PosProduct>): number {
  const d = decodeTicketDetails(quote)
  if (d.failed) throw new Error('The items of this quote cannot be read.')
  const items: CartLine[] = []
  let skipped = 0
  let cents = 0
  for (const item of d.items.values()) {
    const product = products.get(item.id)
    if (!product) {
      skipped++
      continue
    }
    const unitType = item.unittype || 'pcs'
    items.push({
      product,
      quantity: item.quantity,
      displayQuantity: convertUnitsBack(item.quantity, product.baseunit || 'pcs', unitType),
      unitPrice: item.unit,
      subtotal: item.total,
      unitType,
    })
    cents += toCents(item.total)
  }
  const discount = quote.discount > 0 ? quote.discount : 0
  const tax = quote.tax > 0 ? quote.tax : 0
  const total = fromCents(cents - toCents(discount) + toCents(tax))
  cashier.selectedCartIndex = null
  cashier.payments = {}
  cashier.customerId = quote.cid > 0 ? quote.cid : WALK_IN
  cashier.discountAmount = discount
  cashier.discountEnabled = discount > 0
  cashier.taxAmount = tax
  cashier.taxEnabled = tax > 0
  cashier.quoteMode = true
  cashier.cart = { items, subtotal: fromCents(cents), discount, tax, total, paid: 0, balance: total }
  return skipped
}
