// The expenses business: its categories, expenses and favourite payees as
// the service syncs them, the state of the expense pages (kept while the
// user moves about, until the page is reloaded) and one action per request.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStoreContext } from '../../foundation/business/types'
import { defineBusinessStore, recordCollection } from '../../foundation/business/store'
import type { DateRangeFilter } from '../../foundation/format/date'
import { browserOperationsEnvironment, sendWithOutcome, type OperationsEnvironment } from '../requests'
import { Expense, ExpenseCategory, FavoriteExpense } from './records'
import { EXPENSES_ADMIN_ROUTES } from '../sidebars'

export type ExpensesViewMode = 'list' | 'category' | 'summary'

export interface ExpensesPageState {
  formCreateExpense: Expense
  formCreateFavoriteExpense: FavoriteExpense
  /** The "Source" agent provider chosen on each page. */
  preferredAgentNewPage: number
  preferredAgentFavoritePage: number
  autoConfirmNewPage: boolean
  /** The favourite card typed in last, with the amount (a whole number) and description typed there. */
  activeFavoriteExpense: number
  activeFavoriteExpenseAmount: number
  activeFavoriteExpenseDescription: string
  submittingExpenseCreate: boolean
  submittingExpenseCreateQuick: boolean
  submittingExpenseFavoriteCreate: boolean
  submittingExpenseFavoriteEdit: boolean
  viewMode: ExpensesViewMode
  searchQuery: string
  customDateRange: DateRangeFilter
  showFavoritesForm: boolean
  favoritesSearchQuery: string
}

export function newExpensesPageState(): ExpensesPageState {
  return {
    formCreateExpense: new Expense(),
    formCreateFavoriteExpense: new FavoriteExpense(),
    preferredAgentNewPage: 0,
    preferredAgentFavoritePage: 0,
    autoConfirmNewPage: false,
    activeFavoriteExpense: 0,
    activeFavoriteExpenseAmount: 0,
    activeFavoriteExpenseDescription: '',
    submittingExpenseCreate: false,
    submittingExpenseCreateQuick: false,
    submittingExpenseFavoriteCreate: false,
    submittingExpenseFavoriteEdit: false,
    viewMode: 'list',
    searchQuery: '',
    customDateRange: { timeFilter: 'today', startDate: '', endDate: '' },
    showFavoritesForm: false,
    favoritesSearchQuery: '',
  }
}

/** The synced collections of an expenses business, declared once. */
export function expensesCollections() {
  return {
    categories: recordCollection(() => new ExpenseCategory()),
    expenses: recordCollection(() => new Expense()),
    favorites: recordCollection(() => new FavoriteExpense()),
  }
}

/** The body of a new or quick expense: the expense, the chosen source agent and whether it confirms itself. */
export function expenseRequestBody(model: Expense, preferredAgent: number, autoConfirm: boolean): SFSObject {
  const o = new SFSObject()
  o.putSFSObject('model', model.encode())
  o.putLong('preferredAgent', preferredAgent)
  o.putBool('autoConfirm', autoConfirm)
  return o
}

function favoriteBody(model: FavoriteExpense): SFSObject {
  const o = new SFSObject()
  o.putSFSObject('model', model.encode())
  return o
}

const CREATED = 'Expense created succesfully!'

/** The store of a business of module type `SUITE_USER_EXPENSES`. */
export function createExpensesBusiness(ctx: BusinessStoreContext, env: OperationsEnvironment = browserOperationsEnvironment()) {
  return defineBusinessStore(ctx, {
    collections: expensesCollections(),
    extend: (base) => {
      // The page state joins the store with the actions; the actions read it through the finished store.
      const store = base as typeof base & ExpensesPageState
      return {
        ...newExpensesPageState(),
        makeAdminRoutes(): void {
          store.adminRoutes = EXPENSES_ADMIN_ROUTES.map((r) => ({ ...r }))
        },

        /** The new-expense form as it stands; the form is reset only when the service took it. */
        API_CREATE_EXPENSE(model: Expense, preferredAgent: number, autoConfirm: boolean): number {
          store.submittingExpenseCreate = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE, expenseRequestBody(model, preferredAgent, autoConfirm), {
            title: 'Create Expense',
            success: CREATED,
            done: () => void (store.submittingExpenseCreate = false),
            succeeded: () => {
              store.formCreateExpense = new Expense()
              store.autoConfirmNewPage = false
            },
          })
        },

        /** An expense sent from a favourite card; it always confirms itself. */
        API_CREATE_EXPENSE_FAVORITE(model: Expense, preferredAgent: number): number {
          store.submittingExpenseCreateQuick = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE, expenseRequestBody(model, preferredAgent, true), {
            title: 'Create Expense',
            success: CREATED,
            done: () => void (store.submittingExpenseCreateQuick = false),
            succeeded: () => {
              store.activeFavoriteExpenseAmount = 0
              store.activeFavoriteExpenseDescription = ''
            },
          })
        },

        API_CREATE_FAVORITE(model: FavoriteExpense): number {
          store.submittingExpenseFavoriteCreate = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_CREATE, favoriteBody(model), {
            title: 'Create Favorite Expense',
            success: 'Expense favorite created succesfully!',
            done: () => void (store.submittingExpenseFavoriteCreate = false),
            succeeded: () => void (store.formCreateFavoriteExpense = new FavoriteExpense()),
          })
        },

        API_EDIT_FAVORITE(model: FavoriteExpense): number {
          store.submittingExpenseFavoriteEdit = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_EXPENSE_FAVORITE_EDIT, favoriteBody(model), {
            title: 'Edit Favorite Expense',
            success: 'Expense favorite modified succesfully!',
            done: () => void (store.submittingExpenseFavoriteEdit = false),
          })
        },
      }
    },
  })
}

export type ExpensesBusiness = ReturnType<typeof createExpensesBusiness>
