// The favourite payees page: which cards show, the one amount and
// description that all cards share (they belong to the card typed in last),
// and the quick expense a card's Send builds.
import { Expense, FavoriteExpense, FavoriteStatus } from './records'
import type { ExpensesPageState } from './store'

type QuickState = Pick<ExpensesPageState, 'activeFavoriteExpense' | 'activeFavoriteExpenseAmount' | 'activeFavoriteExpenseDescription'>

const SEARCHED: readonly (keyof FavoriteExpense)[] = ['nickname', 'name', 'phone', 'till', 'paybill', 'account', 'kid', 'description']

/** The active favourites whose searched fields hold the (lower-cased) search; archived ones never show. */
export function visibleFavorites(favorites: Iterable<FavoriteExpense>, search: string): FavoriteExpense[] {
  const term = search.trim().toLowerCase()
  const out: FavoriteExpense[] = []
  for (const f of favorites) {
    if (f.status !== FavoriteStatus.ACTIVE) continue
    if (term !== '' && !SEARCHED.some((k) => String(f[k]).toLowerCase().includes(term))) continue
    out.push(f)
  }
  return out.sort((a, b) => a.id - b.id)
}

/** The empty text of the cards; null while some card shows. */
export function favoritesEmptyText(favorites: Iterable<FavoriteExpense>, shown: number): string | null {
  if (shown > 0) return null
  for (const f of favorites) if (f.status === FavoriteStatus.ACTIVE) return ' No favorites match your search. '
  return ' No favorite expenses yet. Add some for quick access! '
}

/** A typed quick amount as a whole number of shillings ("12.7" is 12); 0 when it is not a number. */
export function wholeAmount(text: string): number {
  const t = text.trim()
  if (!/^\d+(\.\d*)?$/.test(t)) return 0
  const n = Math.trunc(Number(t))
  return Number.isSafeInteger(n) ? n : 0
}

/** Typing an amount on a card makes it the active card; the description typed before moves with it. */
export function typeQuickAmount(state: QuickState, card: number, text: string): void {
  state.activeFavoriteExpense = card
  state.activeFavoriteExpenseAmount = wholeAmount(text)
}

export function typeQuickDescription(state: QuickState, card: number, text: string): void {
  state.activeFavoriteExpense = card
  state.activeFavoriteExpenseDescription = text
}

export const QUICK_AMOUNT_ERROR = 'Please enter a valid amount'

/** The expense a card's Send pays, or the error when the card is not the one typed in or has no amount. */
export function quickExpense(state: QuickState, card: FavoriteExpense): { expense: Expense } | { error: string } {
  if (state.activeFavoriteExpense !== card.id || !(state.activeFavoriteExpenseAmount > 0)) return { error: QUICK_AMOUNT_ERROR }
  const expense = Object.assign(new Expense(), {
    amount: state.activeFavoriteExpenseAmount,
    favorite: card.id,
    payment: card.payment,
    bank: card.bank,
    subtype: card.subtype,
    name: card.name,
    category: card.category,
    phone: card.phone,
    kid: card.kid,
    till: card.till,
    paybill: card.paybill,
    account: card.account,
    description: state.activeFavoriteExpenseDescription !== '' ? state.activeFavoriteExpenseDescription : card.description,
  })
  return { expense }
}

/** The confirmation a quick Send asks for before money goes. */
export function quickSendQuestion(expense: Expense, card: FavoriteExpense): string {
  return `Send KES ${expense.amount} to ${card.name || card.nickname}?`
}

/** The favourite as archived, for the edit request; the card's own record is not touched. */
export function archivedCopy(card: FavoriteExpense): FavoriteExpense {
  return Object.assign(new FavoriteExpense(), card, { status: FavoriteStatus.ARCHIVED })
}

export const FAVORITE_REQUIRED_ERROR = 'Please fill in all required fields'

/** The add-favourite form's check: a display name and a recipient name. */
export function favoriteFormError(form: FavoriteExpense): string | null {
  return form.nickname.trim() === '' || form.name.trim() === '' ? FAVORITE_REQUIRED_ERROR : null
}

export const EXPENSE_REQUIRED_ERROR = 'Please fill in all required fields with valid data'

/** The new-expense form's check: a recipient and an amount above 0; the other starred fields are the service's to check. */
export function expenseFormError(form: Expense): string | null {
  return form.name.trim() === '' || !(form.amount > 0) ? EXPENSE_REQUIRED_ERROR : null
}
