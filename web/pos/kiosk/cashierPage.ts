// What the cashier pages do, apart from drawing: the page's own state and
// every press of the page turned into a cart rule or a store action, put
// together from its parts: the search (cashierSearch), the cart lines and
// keypad (cashierLines) and the payment (cashierTender), with the discount,
// tax, mode, tabs, customer and the phone's steps here. The desktop and the
// phone differ in a few places (how typed values are checked and told,
// which buttons are disabled); `kind` says which page this is.
import { computed } from 'vue'
import type { PaymentProvider } from '../../foundation/records/index'
import { setDiscountEnabled, setTaxEnabled, recomputeCart } from './cashierCart'
import { createCashierFeedback, newCashierPageState, nonNegative, type CashierContext, type CashierHost, type CashierKind, type PhoneStep } from './cashierContext'
import { browserTimers, createCashierSearch, type CashierTimers } from './cashierSearch'
import { createCashierLines } from './cashierLines'
import { createCashierTender } from './cashierTender'

export { PHONE_STEPS, type CashierHost, type CashierKind, type Confirmation, type PhoneStep } from './cashierContext'
export type { CashierTimers } from './cashierSearch'

export interface CashierPageOptions {
  kind: CashierKind
  /** The payment providers the till may offer (the payments business's). */
  providers: () => Iterable<PaymentProvider>
  timers?: CashierTimers
}

export function createCashierPage(pos: CashierHost, options: CashierPageOptions) {
  const phone = options.kind === 'phone'
  const state = newCashierPageState()
  const c = () => pos.cashier
  const feedback = createCashierFeedback(state, phone)
  const ctx: CashierContext = { pos, phone, state, c, feedback }
  const search = createCashierSearch(ctx, options.timers ?? browserTimers)
  const lines = createCashierLines(ctx)
  const tender = createCashierTender(ctx, options.providers, lines.cartEmpty)
  const { cartEmpty } = lines
  const itemCount = computed(() => c().cart.items.length)

  // --- discount, tax, mode, tabs --------------------------------------------------

  function setTab(tab: string): void {
    if (tab === 'payment' && c().quoteMode) {
      feedback.quoteWarning()
      return
    }
    c().activeRightTab = tab
  }

  function setQuoteMode(on: boolean): void {
    c().quoteMode = on
    if (!on) return
    if (phone && state.step === 'payment') {
      state.step = 'info'
      feedback.quoteWarning()
    } else if (!phone && c().activeRightTab === 'payment') {
      c().activeRightTab = 'info'
      feedback.quoteWarning()
    }
  }

  // --- customer ------------------------------------------------------------------------

  function selectCustomer(id: number): void {
    c().customerId = id
    c().showCustomerDropdown = false
    state.customerSearch = ''
  }

  function setCustomerDropdown(open: boolean): void {
    c().showCustomerDropdown = open
    if (!open) state.customerSearch = ''
  }

  // --- the phone's steps ----------------------------------------------------------------

  function goStep(next: PhoneStep): void {
    if (next === 'payment' && c().quoteMode) {
      feedback.quoteWarning()
      return
    }
    state.step = next
  }

  /** The phone's primary button: products → cart → info → payment (a quote instead) → checkout. */
  function phoneNext(): void {
    if (cartEmpty.value) return
    if (state.step === 'products') state.step = 'cart'
    else if (state.step === 'cart') state.step = 'info'
    else if (state.step === 'info') {
      if (c().quoteMode) tender.askQuote()
      else state.step = 'payment'
    } else tender.checkout()
  }

  return {
    state,
    kind: options.kind,
    itemCount,
    notify: feedback.notify,
    dismissNotice: feedback.dismissNotice,
    answer: feedback.answer,
    ...search,
    ...lines,
    ...tender,
    discountOn: (on: boolean) => setDiscountEnabled(c(), on),
    taxOn: (on: boolean) => setTaxEnabled(c(), on),
    setDiscount(amount: number): void {
      c().discountAmount = Math.min(nonNegative(amount), c().cart.subtotal)
      recomputeCart(c())
    },
    setTax(amount: number): void {
      c().taxAmount = nonNegative(amount)
      recomputeCart(c())
    },
    setTab,
    setQuoteMode,
    selectCustomer,
    setCustomerDropdown,
    goStep,
    phoneNext,
  }
}

export type CashierPage = ReturnType<typeof createCashierPage>
