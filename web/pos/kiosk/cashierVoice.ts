// Spoken commands carried out on the phone till: each recognised command
// changes the cart, the customer or the step as a tap would, says what it
// did and shows a toast.
import type { VoiceResult } from './useVoiceOrdering'
import { fuzzySearchCustomer, fuzzySearchProduct } from './voiceCommands'
import { addProduct, lineIndexOf, recomputeCart, removeLine, baseUnitOf, STOCK_TOLERANCE } from './cashierCart'
import { convertUnitsBack } from '../core/units'
import { formatNumber } from '../../foundation/format/number'
import type { CashierHost, CashierPage } from './cashierPage'

/** The walk-in customer, picked by saying "cash" or "walk-in customer". */
export const WALK_IN_CUSTOMER = 1

export function runVoiceResult(result: VoiceResult, pos: CashierHost, page: CashierPage, speak: (text: string) => void): void {
  const c = pos.cashier
  const cmd = result.command
  if (!result.success) {
    speak('Command not recognized')
    page.notify('Voice Command', 'Could not understand command', 'warning', 2000)
    return
  }
  const notFound = (item: string) => {
    speak(`Product ${item} not found`)
    page.notify('Product Not Found', `Could not find "${item}"`, 'error', 2000)
  }
  switch (cmd.action) {
    case 'add': {
      const item = cmd.item?.trim() ?? ''
      if (item === '') return speak('Please specify an item')
      const p = fuzzySearchProduct(item, [...pos.products.values()].sort((a, b) => a.id - b.id))
      if (!p) return notFound(item)
      const quantity = cmd.quantity && cmd.quantity > 0 ? cmd.quantity : 1
      const index = lineIndexOf(c, p.id)
      if (index >= 0) {
        const line = c.cart.items[index]
        const next = line.quantity + quantity
        // The same stock check as a tap on the tile.
        if (!c.quoteMode && next > p.quantity + STOCK_TOLERANCE) {
          page.notify('Stock Limit', `Max ${formatNumber(p.quantity)} ${baseUnitOf(p)} available`, 'warning', 1000)
          return
        }
        line.quantity = next
        line.displayQuantity = convertUnitsBack(next, baseUnitOf(p), line.unitType)
        line.subtotal = next * line.unitPrice
      } else {
        const added = addProduct(c, p)
        if (!added.ok) {
          page.notify(added.notice.title, added.notice.message, added.notice.type, added.notice.ms)
          return
        }
        const line = c.cart.items[lineIndexOf(c, p.id)]
        if (line && quantity > 1) {
          line.quantity = quantity
          line.displayQuantity = convertUnitsBack(quantity, baseUnitOf(p), line.unitType)
          line.subtotal = quantity * line.unitPrice
        }
      }
      recomputeCart(c)
      speak(`Added ${quantity} ${p.name}`)
      page.notify('Added to Cart', `${quantity}x ${p.name}`, 'success', 1500)
      return
    }
    case 'remove': {
      const item = cmd.item?.trim() ?? ''
      if (item === '') return speak('Please specify an item')
      const p = fuzzySearchProduct(item, [...pos.products.values()].sort((a, b) => a.id - b.id))
      if (!p) return notFound(item)
      const index = lineIndexOf(c, p.id)
      if (index < 0) {
        speak(`${p.name} not in cart`)
        page.notify('Not in Cart', `${p.name} is not in the cart`, 'warning', 2000)
        return
      }
      const line = c.cart.items[index]
      const quantity = cmd.quantity && cmd.quantity > 0 ? cmd.quantity : 1
      if (quantity >= line.quantity) {
        removeLine(c, index)
        speak(`Removed ${p.name}`)
        page.notify('Removed', `${p.name} removed from cart`, 'success', 1500)
      } else {
        line.quantity -= quantity
        line.displayQuantity = convertUnitsBack(line.quantity, baseUnitOf(p), line.unitType)
        line.subtotal = line.quantity * line.unitPrice
        recomputeCart(c)
        speak(`Removed ${quantity} ${p.name}`)
        page.notify('Updated', `Reduced ${p.name} by ${quantity}`, 'success', 1500)
      }
      return
    }
    case 'clear':
      if (c.cart.items.length === 0) return speak('Cart is already empty')
      page.emptyCart()
      speak('Cart cleared')
      page.notify('Cart Cleared', 'All items removed', 'success', 1500)
      return
    case 'total':
      speak(`Total is ${c.cart.total.toFixed(0)} shillings for ${c.cart.items.length} items`)
      page.goStep('cart')
      return
    case 'checkout':
      if (c.cart.items.length === 0) {
        speak('Cart is empty')
        page.notify('Empty Cart', 'Add items before checkout', 'warning', 2000)
        return
      }
      page.goStep('info')
      speak('Proceeding to checkout')
      return
    case 'cancel':
      speak('Command cancelled')
      return
    case 'customer': {
      const name = cmd.customerName?.trim() ?? ''
      if (name === '') return speak('Please specify customer name')
      if (name === 'cash') {
        page.selectCustomer(WALK_IN_CUSTOMER)
        speak('Cash customer selected')
        page.notify('Customer Selected', 'Cash customer', 'success', 1500)
        return
      }
      const found = fuzzySearchCustomer(name, [...pos.customers.values()].sort((a, b) => a.id - b.id))
      if (!found) {
        speak(`Customer ${name} not found`)
        page.notify('Customer Not Found', `Could not find "${name}"`, 'error', 2000)
        return
      }
      page.selectCustomer(found.id)
      speak(`Customer ${found.name} selected`)
      page.notify('Customer Selected', found.name, 'success', 1500)
    }
  }
}
