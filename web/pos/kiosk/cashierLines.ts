// The cashier page's cart lines: the selected line, the values typed into a
// line (checked against the stock outside quote mode), the keypad, and
// removing lines or the whole cart after asking.
import { computed } from 'vue'
import {
  applyLinePrice,
  applyLineQuantity,
  applyLineTotal,
  applyQuoteLineTotal,
  checkLineStock,
  clearCart,
  keypadDigit,
  keypadSet,
  recomputeCart,
  removeLine,
  setLineUnit,
  stepLine,
} from './cashierCart'
import { clearTally } from './cashierPayments'
import { nonNegative, type CashierContext } from './cashierContext'

export function createCashierLines({ phone, state, c, feedback }: CashierContext) {
  const cartEmpty = computed(() => c().cart.items.length === 0)

  const selectedIndex = (): number | null => {
    const i = c().selectedCartIndex
    return i !== null && i >= 0 && i < c().cart.items.length ? i : null
  }

  const canSet = computed(() => selectedIndex() !== null && c().quantityInput.trim() !== '')

  function askRemove(index: number): void {
    const line = c().cart.items[index]
    if (!line) return
    feedback.ask('Remove Item', `Remove "${line.product.name}"?`, 'Remove', () => removeLine(c(), c().cart.items.indexOf(line)))
  }

  function emptyCart(): void {
    clearCart(c())
    state.showTender = false
    clearTally(state.tally)
  }

  return {
    cartEmpty,
    canSet,
    selectLine(index: number | null): void {
      c().selectedCartIndex = index
    },
    step(delta: 1 | -1): void {
      const i = selectedIndex()
      if (i !== null) feedback.told(stepLine(c(), i, delta))
    },
    typeQuantity(index: number, value: number): boolean {
      const line = c().cart.items[index]
      if (!line) return false
      const v = phone ? nonNegative(value) : value
      const ok = feedback.typedRefusal(applyLineQuantity(line, v, !c().quoteMode))
      if (ok) recomputeCart(c())
      return ok
    },
    typePrice(index: number, value: number): void {
      const line = c().cart.items[index]
      if (!line) return
      applyLinePrice(line, phone ? nonNegative(value) : value)
      recomputeCart(c())
    },
    typeTotal(index: number, value: number): boolean {
      const line = c().cart.items[index]
      if (!line) return false
      const v = phone ? nonNegative(value) : value
      if (!phone && c().quoteMode) {
        applyQuoteLineTotal(line, v)
        recomputeCart(c())
        return true
      }
      // A price of 0 is no stock matter: it is told under its own title.
      const ok = feedback.typedRefusal(applyLineTotal(line, v, !c().quoteMode), line.unitPrice === 0 ? 'Cannot Calculate' : 'Stock Limit')
      if (ok) recomputeCart(c())
      return ok
    },
    /** The desktop's quantity field lost the focus: an excess is cut to the stock. */
    quantityBlurred(index: number): void {
      const line = c().cart.items[index]
      if (!line || c().quoteMode) return
      const t = checkLineStock(line)
      if (!t.ok) {
        feedback.notify('Stock Exceeded', t.message, 'error', 2000)
        recomputeCart(c())
      }
    },
    changeUnit(index: number, unit: string): void {
      const line = c().cart.items[index]
      if (line) setLineUnit(line, unit)
    },
    keypad(key: string): void {
      if (key === 'clear') c().quantityInput = ''
      else keypadDigit(c(), key)
    },
    keypadApply(): void {
      if (!canSet.value) return
      feedback.told(keypadSet(c(), state.editField))
    },
    askRemove,
    askRemoveSelected(): void {
      const i = selectedIndex()
      if (i !== null) askRemove(i)
    },
    emptyCart,
    askClear(): void {
      if (cartEmpty.value) return
      feedback.ask('Clear Cart', 'Remove all items?', 'Clear', emptyCart)
    },
  }
}
