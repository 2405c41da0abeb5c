// The cashier page's product search: a tap adds a product, a scanned code
// is taken once the scanner stops typing, and the on-screen keyboard shows
// with the search unless it was put away.
import type { PosProduct } from '../core/index'
import { addProduct } from './cashierCart'
import { SCAN_MIN_LENGTH, SCAN_SETTLE_MS, scannedProduct } from './cashierProducts'
import type { CashierContext } from './cashierContext'

export interface CashierTimers {
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
}

export const browserTimers: CashierTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (h) => globalThis.clearTimeout(h as ReturnType<typeof setTimeout>),
}

export function createCashierSearch({ pos, phone, state, c, feedback }: CashierContext, timers: CashierTimers) {
  let scanTimer: unknown = null

  function tap(p: PosProduct): boolean {
    const ok = feedback.told(addProduct(c(), p))
    if (ok && !phone) c().activeRightTab = 'cart'
    return ok
  }

  const query = () => ({ search: c().searchQuery, category: c().selectedCategory, scanMode: c().scanMode, limit: c().productsDisplayLimit })

  function stopScanTimer(): void {
    if (scanTimer !== null) timers.clearTimeout(scanTimer)
    scanTimer = null
  }

  return {
    tap,
    /** The search text changed: in scan mode a code of 4 characters or more is taken 250 ms after the last one. */
    searchChanged(): void {
      if (!c().scanMode || c().searchQuery.length < SCAN_MIN_LENGTH) {
        stopScanTimer()
        return
      }
      stopScanTimer()
      scanTimer = timers.setTimeout(() => {
        scanTimer = null
        const p = scannedProduct(pos.products.values(), query())
        if (p) tap(p)
        c().searchQuery = ''
      }, SCAN_SETTLE_MS)
    },
    setScanMode(on: boolean): void {
      c().scanMode = on
      if (on) c().searchQuery = ''
      stopScanTimer()
    },
    /** Focus on the search field: its text is selected, the next key replaces it, the keyboard shows unless put away. */
    searchFocused(): void {
      state.clearOnNextKey = true
      state.dropdownAllowed = true
      if (!state.keyboardDismissed) c().showKeyboard = true
    },
    toggleKeyboard(): void {
      const show = !c().showKeyboard
      c().showKeyboard = show
      state.keyboardDismissed = !show
    },
    /** A press outside the search area and the keyboard. */
    pressedOutside(): void {
      state.dropdownAllowed = false
      c().showKeyboard = false
    },
    dispose: stopScanTimer,
  }
}
