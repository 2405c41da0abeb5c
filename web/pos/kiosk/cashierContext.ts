// What the parts of the cashier page share: the slice of the point-of-sale
// store the till works on, the page's own state, and how the page tells and
// asks the cashier. The store replaces its `cashier` object when a sale or
// quote succeeds, so the parts read it through `c()`, never keep it.
import { reactive } from 'vue'
import type { SFSObject } from '../../foundation/sfs/index'
import type { CashDrawerEntry, CashierState, PosCustomer, PosProduct } from '../core/index'
import type { EditField, Notice, NoticeType, Outcome, Typed } from './cashierCart'
import { newCashTally } from './cashierPayments'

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

/** The page's own state, beside the store's cashier. */
export function newCashierPageState() {
  return reactive({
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
}

export type CashierPageState = ReturnType<typeof newCashierPageState>

/** How the page tells the cashier something and asks before what cannot be undone. */
export function createCashierFeedback(state: CashierPageState, phone: boolean) {
  let noticeKey = 0

  function notify(title: string, message: string, type: NoticeType, ms = 3000): void {
    state.notice = { title, message, type, ms, key: ++noticeKey }
  }
  const tell = (n: Notice) => notify(n.title, n.message, n.type, n.ms)

  return {
    notify,
    dismissNotice: () => (state.notice = null),
    /** The outcome's notice when it was refused; true when it went through. */
    told(o: Outcome): boolean {
      if (!o.ok) tell(o.notice)
      return o.ok
    },
    ask(title: string, message: string, confirmText: string, onConfirm: () => void, cancelText = 'Cancel'): void {
      state.confirm = { title, message, confirmText, cancelText, onConfirm }
    },
    answer(confirmed: boolean): void {
      const shown = state.confirm
      state.confirm = null
      if (confirmed) shown?.onConfirm()
    },
    /** A refused typed value: an error for 2 s on the desktop, a warning for 1 s on the phone. */
    typedRefusal(t: Typed, title = 'Stock Limit'): boolean {
      if (t.ok) return true
      if (phone) notify(title, t.message, 'warning', 1000)
      else notify(title, t.message, 'error', 2000)
      return false
    },
    quoteWarning: () => notify('Quote Mode', 'Payment not available in quote mode', 'warning', 2000),
  }
}

export type CashierFeedback = ReturnType<typeof createCashierFeedback>

/** What every part of the page is given. */
export interface CashierContext {
  pos: CashierHost
  phone: boolean
  state: CashierPageState
  /** The store's current cashier. */
  c(): CashierState
  feedback: CashierFeedback
}

/** A number typed where only an amount makes sense: negatives and non-numbers read as 0. */
export const nonNegative = (x: number): number => (Number.isFinite(x) && x > 0 ? x : 0)
