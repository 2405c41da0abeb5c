// The cashier page's payment: the methods the till offers, cash through the
// tender panel and its drawer tally, other methods by the amount typed, and
// the checkout or the quote that ends the sale.
import { computed, type ComputedRef } from 'vue'
import type { PaymentProvider } from '../../foundation/records/index'
import { amountDue } from './cashierCart'
import { applyCashTender, cashMethodOf, clearTally, drawerEntryOf, paymentMethods, resetPayments, takePayment, type TenderApplied } from './cashierPayments'
import { nonNegative, type CashierContext } from './cashierContext'

export function createCashierTender(
  { pos, phone, state, c, feedback }: CashierContext,
  providers: () => Iterable<PaymentProvider>,
  cartEmpty: ComputedRef<boolean>,
) {
  const methods = computed(() => paymentMethods(providers(), pos.paybillProviders))
  const cashMethod = computed(() => cashMethodOf(methods.value))
  const due = computed(() => amountDue(c()))
  const submitting = computed(() => c().submittingTicket)

  function checkout(): number {
    if (cartEmpty.value || submitting.value) return 0
    return pos.API_SUBMIT_TICKET(drawerEntryOf(state.tally), () => {
      clearTally(state.tally)
      state.showTender = false
      state.paymentAmount = 0
      if (phone) state.step = 'products'
    })
  }

  function askQuote(): void {
    if (cartEmpty.value) return
    feedback.ask('Generate Quote', 'Save quote and clear cart?', 'Generate Quote', () => {
      pos.API_CREATE_INVOICE()
      if (phone) state.step = 'products'
    })
  }

  return {
    methods,
    cashMethod,
    due,
    submitting,
    methodDisabled(m: PaymentProvider): boolean {
      if (submitting.value) return true
      if (m.id === cashMethod.value?.id) return due.value <= 0
      if (!phone && c().cart.balance >= 0) return true
      return !(state.paymentAmount > 0)
    },
    chooseMethod(m: PaymentProvider): void {
      if (m.id === cashMethod.value?.id) {
        if (due.value > 0) state.showTender = true
        return
      }
      if (takePayment(c(), m.id, state.paymentAmount)) {
        state.showTender = false
        state.paymentAmount = 0
      }
    },
    tenderApplied(t: TenderApplied): void {
      const cash = cashMethod.value
      if (!cash) return
      applyCashTender(c(), state.tally, cash.id, t)
      state.showTender = false
      state.paymentAmount = 0
    },
    resetPayment(): void {
      resetPayments(c(), state.tally)
      state.paymentAmount = 0
      state.showTender = false
    },
    /** "Full": the amount still owed, on the phone as on the desktop. */
    fillFull(): void {
      state.paymentAmount = due.value
    },
    setAmount(amount: number): void {
      state.paymentAmount = nonNegative(amount)
    },
    checkout,
    askQuote,
  }
}
