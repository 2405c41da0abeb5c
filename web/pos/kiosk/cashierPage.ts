// What the cashier pages do, apart from drawing: the page's own state (the
// amount being typed, the tender panel, the cash tally, its toast and
// confirmation, the phone's step), and every press of the page turned into
// a cart rule or a store action. The desktop and the phone differ in a few
// places (how typed values are checked and told, which buttons are
// disabled); `kind` says which page this is.
//
// The store replaces its `cashier` object when a sale or quote succeeds, so
// the state is always read through `pos.cashier`, never kept.
import { computed, reactive } from 'vue'
import type { PaymentProvider } from '../../foundation/records/index'
import type { SFSObject } from '../../foundation/sfs/index'
import type { CashDrawerEntry, CashierState, PosCustomer, PosProduct } from '../core/index'
import {
  addProduct,
  amountDue,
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
  setDiscountEnabled,
  setLineUnit,
  setTaxEnabled,
  stepLine,
  type EditField,
  type Notice,
  type NoticeType,
  type Outcome,
  type Typed,
} from './cashierCart'
import { applyCashTender, cashMethodOf, clearTally, drawerEntryOf, newCashTally, paymentMethods, resetPayments, takePayment, type TenderApplied } from './cashierPayments'
import { SCAN_MIN_LENGTH, SCAN_SETTLE_MS, scannedProduct } from './cashierProducts'

/** The slice of the point-of-sale store the till works on. */
export interface CashierHost {
  cashier: CashierState
  products: ReadonlyMap<number, PosProduct>
  customers: ReadonlyMap<number, PosCustomer>
  paybillProviders: number[]
  API_SUBMIT_TICKET(cashDrawer?: CashDrawerEntry | null, done?: (reply: SFSObject) => void): number
  API_CREATE_INVOICE(): number
}

export type CashierKind = 'desktop' | 'phone'
export type PhoneStep = 'products' | 'cart' | 'info' | 'payment'
export const PHONE_STEPS: readonly PhoneStep[] = ['products', 'cart', 'info', 'payment']

export interface Confirmation {
  title: string
  message: string
  confirmText: string
  cancelText: string
  onConfirm(): void
}

export interface CashierTimers {
  setTimeout(fn: () => void, ms: number): unknown
  clearTimeout(handle: unknown): void
}

const browserTimers: CashierTimers = {
  setTimeout: (fn, ms) => globalThis.setTimeout(fn, ms),
  clearTimeout: (h) => globalThis.clearTimeout(h as ReturnType<typeof setTimeout>),
}

export interface CashierPageOptions {
  kind: CashierKind
  /** The payment providers the till may offer (the payments business's). */
  providers: () => Iterable<PaymentProvider>
  timers?: CashierTimers
}

const nonNegative = (x: number): number => (Number.isFinite(x) && x > 0 ? x : 0)

export function createCashierPage(pos: CashierHost, options: CashierPageOptions) {
  const phone = options.kind === 'phone'
  const timers = options.timers ?? browserTimers
  const state = reactive({
    /** The amount typed for a payment. */
    paymentAmount: 0,
    showTender: false,
    tally: newCashTally(),
    editField: 'quantity' as EditField,
    customerSearch: '',
    /** The list view's dropdown may show (a press outside hides it). */
    dropdownAllowed: true,
    keyboardDismissed: false,
    clearOnNextKey: false,
    step: 'products' as PhoneStep,
    notice: null as (Notice & { key: number }) | null,
    confirm: null as Confirmation | null,
  })
  let noticeKey = 0
  let scanTimer: unknown = null

  const c = (): CashierState => pos.cashier
  const methods = computed(() => paymentMethods(options.providers(), pos.paybillProviders))
  const cashMethod = computed(() => cashMethodOf(methods.value))
  const due = computed(() => amountDue(c()))
  const itemCount = computed(() => c().cart.items.length)
  const cartEmpty = computed(() => itemCount.value === 0)

  function notify(title: string, message: string, type: NoticeType, ms = 3000): void {
    state.notice = { title, message, type, ms, key: ++noticeKey }
  }
  const tell = (n: Notice) => notify(n.title, n.message, n.type, n.ms)
  const told = (o: Outcome): boolean => {
    if (!o.ok) tell(o.notice)
    return o.ok
  }
  const dismissNotice = () => (state.notice = null)

  function ask(title: string, message: string, confirmText: string, onConfirm: () => void, cancelText = 'Cancel'): void {
    state.confirm = { title, message, confirmText, cancelText, onConfirm }
  }
  function answer(confirmed: boolean): void {
    const shown = state.confirm
    state.confirm = null
    if (confirmed) shown?.onConfirm()
  }

  /** A refused typed value: an error for 2 s on the desktop, a warning for 1 s on the phone. */
  function typedRefusal(t: Typed, title = 'Stock Limit'): boolean {
    if (t.ok) return true
    if (phone) notify(title, t.message, 'warning', 1000)
    else notify(title, t.message, 'error', 2000)
    return false
  }

  const quoteWarning = () => notify('Quote Mode', 'Payment not available in quote mode', 'warning', 2000)

  // --- products --------------------------------------------------------------

  function tap(p: PosProduct): boolean {
    const ok = told(addProduct(c(), p))
    if (ok && !phone) c().activeRightTab = 'cart'
    return ok
  }

  const query = () => ({ search: c().searchQuery, category: c().selectedCategory, scanMode: c().scanMode, limit: c().productsDisplayLimit })

  function stopScanTimer(): void {
    if (scanTimer !== null) timers.clearTimeout(scanTimer)
    scanTimer = null
  }

  /** The search text changed: in scan mode a code of 4 characters or more is taken 250 ms after the last one. */
  function searchChanged(): void {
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
  }

  function setScanMode(on: boolean): void {
    c().scanMode = on
    if (on) c().searchQuery = ''
    stopScanTimer()
  }

  /** Focus on the search field: its text is selected, the next key replaces it, the keyboard shows unless put away. */
  function searchFocused(): void {
    state.clearOnNextKey = true
    state.dropdownAllowed = true
    if (!state.keyboardDismissed) c().showKeyboard = true
  }

  function toggleKeyboard(): void {
    const show = !c().showKeyboard
    c().showKeyboard = show
    state.keyboardDismissed = !show
  }

  /** A press outside the search area and the keyboard. */
  function pressedOutside(): void {
    state.dropdownAllowed = false
    c().showKeyboard = false
  }

  // --- lines -------------------------------------------------------------------

  function selectLine(index: number | null): void {
    c().selectedCartIndex = index
  }

  const selectedIndex = (): number | null => {
    const i = c().selectedCartIndex
    return i !== null && i >= 0 && i < c().cart.items.length ? i : null
  }

  function step(delta: 1 | -1): void {
    const i = selectedIndex()
    if (i !== null) told(stepLine(c(), i, delta))
  }

  function typeQuantity(index: number, value: number): boolean {
    const line = c().cart.items[index]
    if (!line) return false
    const v = phone ? nonNegative(value) : value
    const ok = typedRefusal(applyLineQuantity(line, v, !c().quoteMode))
    if (ok) recomputeCart(c())
    return ok
  }

  function typePrice(index: number, value: number): void {
    const line = c().cart.items[index]
    if (!line) return
    applyLinePrice(line, phone ? nonNegative(value) : value)
    recomputeCart(c())
  }

  function typeTotal(index: number, value: number): boolean {
    const line = c().cart.items[index]
    if (!line) return false
    const v = phone ? nonNegative(value) : value
    if (!phone && c().quoteMode) {
      applyQuoteLineTotal(line, v)
      recomputeCart(c())
      return true
    }
    // A price of 0 is no stock matter: it is told under its own title.
    const ok = typedRefusal(applyLineTotal(line, v, !c().quoteMode), line.unitPrice === 0 ? 'Cannot Calculate' : 'Stock Limit')
    if (ok) recomputeCart(c())
    return ok
  }

  /** The desktop's quantity field lost the focus: an excess is cut to the stock. */
  function quantityBlurred(index: number): void {
    const line = c().cart.items[index]
    if (!line || c().quoteMode) return
    const t = checkLineStock(line)
    if (!t.ok) {
      notify('Stock Exceeded', t.message, 'error', 2000)
      recomputeCart(c())
    }
  }

  function changeUnit(index: number, unit: string): void {
    const line = c().cart.items[index]
    if (line) setLineUnit(line, unit)
  }

  function keypad(key: string): void {
    if (key === 'clear') c().quantityInput = ''
    else keypadDigit(c(), key)
  }

  const canSet = computed(() => selectedIndex() !== null && c().quantityInput.trim() !== '')

  function keypadApply(): void {
    if (!canSet.value) return
    told(keypadSet(c(), state.editField))
  }

  function askRemove(index: number): void {
    const line = c().cart.items[index]
    if (!line) return
    ask('Remove Item', `Remove "${line.product.name}"?`, 'Remove', () => removeLine(c(), c().cart.items.indexOf(line)))
  }

  function askRemoveSelected(): void {
    const i = selectedIndex()
    if (i !== null) askRemove(i)
  }

  function emptyCart(): void {
    clearCart(c())
    state.showTender = false
    clearTally(state.tally)
  }

  function askClear(): void {
    if (cartEmpty.value) return
    ask('Clear Cart', 'Remove all items?', 'Clear', emptyCart)
  }

  // --- discount, tax, mode, tabs --------------------------------------------------

  const discountOn = (on: boolean) => setDiscountEnabled(c(), on)
  const taxOn = (on: boolean) => setTaxEnabled(c(), on)
  function setDiscount(amount: number): void {
    c().discountAmount = Math.min(nonNegative(amount), c().cart.subtotal)
    recomputeCart(c())
  }
  function setTax(amount: number): void {
    c().taxAmount = nonNegative(amount)
    recomputeCart(c())
  }

  function setTab(tab: string): void {
    if (tab === 'payment' && c().quoteMode) {
      quoteWarning()
      return
    }
    c().activeRightTab = tab
  }

  function setQuoteMode(on: boolean): void {
    c().quoteMode = on
    if (!on) return
    if (phone && state.step === 'payment') {
      state.step = 'info'
      quoteWarning()
    } else if (!phone && c().activeRightTab === 'payment') {
      c().activeRightTab = 'info'
      quoteWarning()
    }
  }

  // --- payment -------------------------------------------------------------------

  const submitting = computed(() => c().submittingTicket)

  function methodDisabled(m: PaymentProvider): boolean {
    if (submitting.value) return true
    if (m.id === cashMethod.value?.id) return due.value <= 0
    if (!phone && c().cart.balance >= 0) return true
    return !(state.paymentAmount > 0)
  }

  function chooseMethod(m: PaymentProvider): void {
    if (m.id === cashMethod.value?.id) {
      if (due.value > 0) state.showTender = true
      return
    }
    if (takePayment(c(), m.id, state.paymentAmount)) {
      state.showTender = false
      state.paymentAmount = 0
    }
  }

  function tenderApplied(t: TenderApplied): void {
    const cash = cashMethod.value
    if (!cash) return
    applyCashTender(c(), state.tally, cash.id, t)
    state.showTender = false
    state.paymentAmount = 0
  }

  function resetPayment(): void {
    resetPayments(c(), state.tally)
    state.paymentAmount = 0
    state.showTender = false
  }

  /** "Full": the amount still owed, on the phone as on the desktop. */
  function fillFull(): void {
    state.paymentAmount = due.value
  }

  function setAmount(amount: number): void {
    state.paymentAmount = nonNegative(amount)
  }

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
    ask('Generate Quote', 'Save quote and clear cart?', 'Generate Quote', () => {
      pos.API_CREATE_INVOICE()
      if (phone) state.step = 'products'
    })
  }

  // --- customer and table ------------------------------------------------------------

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
      quoteWarning()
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
      if (c().quoteMode) askQuote()
      else state.step = 'payment'
    } else checkout()
  }

  function dispose(): void {
    stopScanTimer()
  }

  return {
    state,
    kind: options.kind,
    methods,
    cashMethod,
    due,
    itemCount,
    cartEmpty,
    submitting,
    canSet,
    notify,
    dismissNotice,
    answer,
    tap,
    searchChanged,
    setScanMode,
    searchFocused,
    toggleKeyboard,
    pressedOutside,
    selectLine,
    step,
    typeQuantity,
    typePrice,
    typeTotal,
    quantityBlurred,
    changeUnit,
    keypad,
    keypadApply,
    askRemove,
    askRemoveSelected,
    askClear,
    emptyCart,
    discountOn,
    taxOn,
    setDiscount,
    setTax,
    setTab,
    setQuoteMode,
    methodDisabled,
    chooseMethod,
    tenderApplied,
    resetPayment,
    fillFull,
    setAmount,
    checkout,
    askQuote,
    selectCustomer,
    setCustomerDropdown,
    goStep,
    phoneNext,
    dispose,
  }
}

export type CashierPage = ReturnType<typeof createCashierPage>
