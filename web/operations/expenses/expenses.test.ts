import { describe, expect, it } from 'vitest'
import { PaymentProvider } from '../../payments/index'
import { Expense, ExpenseCategory, FavoriteExpense } from './records'
import { newExpensesPageState } from './store'
import { favoritesEmptyText, quickExpense, quickSendQuestion, typeQuickAmount, typeQuickDescription, visibleFavorites, wholeAmount } from './favorites'
import { averageText, categoryBadgeColour, categorySums, dashboardExpenses, expensesRangeRequest, totalCardCount, totalCardTitle } from './dashboard'
import { fillPayeeDefaults, payeeFieldsFor } from './paymentFields'

const card = (f: Partial<FavoriteExpense>) => Object.assign(new FavoriteExpense(), f)

describe('favourite cards', () => {
  const fuel = card({ id: 1, nickname: 'Car Fuel', name: 'Total Kenya', payment: 6, subtype: 2, till: '5544332', category: 2, description: 'Fuel' })
  const water = card({ id: 2, nickname: 'Water delivery', name: 'Maji Bora', payment: 5, phone: '0712000111', kid: '223344', category: 4 })

  it('sends from the active card only, with a whole-number amount and the shared description', () => {
    const s = newExpensesPageState()
    typeQuickDescription(s, 1, 'Office fuel')
    expect(quickExpense(s, fuel)).toEqual({ error: 'Please enter a valid amount' })
    typeQuickAmount(s, 2, '12.7')
    // The description typed on the first card now belongs to the second.
    expect(quickExpense(s, fuel)).toEqual({ error: 'Please enter a valid amount' })
    const sent = quickExpense(s, water)
    expect(sent).toEqual({ expense: expect.objectContaining({ amount: 12, favorite: 2, payment: 5, phone: '0712000111', kid: '223344', category: 4, description: 'Office fuel' }) })
    if ('expense' in sent) expect(quickSendQuestion(sent.expense, water)).toBe('Send KES 12 to Maji Bora?')
  })

  it("takes the card's description when none was typed", () => {
    const s = newExpensesPageState()
    typeQuickAmount(s, 1, '300')
    const sent = quickExpense(s, fuel)
    expect('expense' in sent && [sent.expense.description, sent.expense.till, sent.expense.subtype]).toEqual(['Fuel', '5544332', 2])
  })

  it.each([['12.7', 12], ['500', 500], ['abc', 0], ['', 0], ['-5', 0], ['1e3', 0]])('reads the quick amount %j as %i', (text, n) => {
    expect(wholeAmount(text)).toBe(n)
  })

  it('never lists an archived favourite, whatever the search', () => {
    const list = [fuel, water, card({ id: 3, nickname: 'Old fuel', name: 'Shell', status: 1 })]
    expect(visibleFavorites(list, '').map((f) => f.id)).toEqual([1, 2])
    expect(visibleFavorites(list, 'shell')).toEqual([])
    expect(visibleFavorites(list, '5544').map((f) => f.id)).toEqual([1])
    expect([favoritesEmptyText(list, 0), favoritesEmptyText([list[2]], 0), favoritesEmptyText(list, 2)]).toEqual([
      ' No favorites match your search. ', ' No favorite expenses yet. Add some for quick access! ', null,
    ])
  })
})

describe('payee fields', () => {
  it.each<[number, number, string[]]>([
    [4, 0, ['phone', 'kid']],
    [5, 0, ['subtype', 'phone', 'source']],
    [5, 1, ['subtype', 'paybill', 'account', 'source']],
    [5, 2, ['subtype', 'till', 'source']],
    [5, 3, ['subtype', 'phone', 'source']],
    [2, 0, ['subtype', 'bank', 'account']],
    [1, 0, []],
  ])('method category %i, subtype %i', (category, subtype, fields) => {
    expect(payeeFieldsFor(category, subtype)).toEqual(fields)
  })

  it('fills only fields still at 0', () => {
    const providers = new Map([[1, Object.assign(new PaymentProvider(), { id: 1, category: 1 })], [7, Object.assign(new PaymentProvider(), { id: 7, category: 2, debit: true })]])
    const categories = new Map([[3, new ExpenseCategory()], [2, new ExpenseCategory()]])
    const form = new Expense()
    fillPayeeDefaults(form, categories, providers)
    expect([form.category, form.payment, form.bank]).toEqual([2, 7, 1])
    Object.assign(form, { category: 3, bank: 5 })
    fillPayeeDefaults(form, categories, providers)
    expect([form.category, form.bank]).toEqual([3, 5])
  })
})

describe('expenses dashboard', () => {
  const now = new Date(2026, 0, 20, 12, 0, 0)
  const categories = new Map([[1, Object.assign(new ExpenseCategory(), { id: 1, name: 'Transport' })], [2, Object.assign(new ExpenseCategory(), { id: 2, name: 'Utilities' })]])
  const providers = new Map([[6, Object.assign(new PaymentProvider(), { id: 6, name: 'Office M-Pesa' })]])
  const lookups = { categories, providers }
  const e = (x: Partial<Expense>) => Object.assign(new Expense(), { payment: 6, created: '2026-01-20 09:00:00' }, x)
  const list = [
    e({ id: 1, name: 'Boda rider', amount: 150, category: 1 }),
    e({ id: 2, name: 'KPLC', amount: 2450.5, category: 2, created: '2026-01-20 10:00:00' }),
    e({ id: 3, name: 'Unknown category', amount: 99, category: 42, created: '2026-01-19 23:59:00' }),
    e({ id: 4, name: 'Last week', amount: 10, category: 1, created: '2026-01-14 08:00:00' }),
  ]
  const ids = (range: string, q = '') => dashboardExpenses(list, lookups, { timeFilter: range, startDate: '', endDate: '' }, q, now).map((x) => x.id)

  it('lists the range newest first and searches names, amounts, categories and methods', () => {
    expect([ids('today'), ids('yesterday'), ids('week')]).toEqual([[2, 1], [3], [2, 1, 3, 4]])
    expect([ids('week', '2450'), ids('week', 'transport'), ids('week', 'office m'), ids('week', 'kplc')]).toEqual([[2], [1, 4], [2, 1, 3, 4], [2]])
  })

  it('sums per category name (a missing one has an empty name) and writes the card texts', () => {
    const week = dashboardExpenses(list, lookups, { timeFilter: 'week', startDate: '', endDate: '' }, '', now)
    expect(categorySums(week, lookups)).toEqual([
      { name: 'Utilities', total: 2450.5, count: 1 }, { name: 'Transport', total: 160, count: 2 }, { name: '', total: 99, count: 1 },
    ])
    expect([totalCardTitle('today'), totalCardTitle('week'), totalCardTitle('alltime')]).toEqual(['Total Expenses - Today', 'Total Expenses - week', 'Total Expenses - alltime'])
    expect([totalCardCount(1, false), totalCardCount(4, false), totalCardCount(0, true), totalCardCount(1, true)]).toEqual([
      '1 expense recorded', '4 expenses recorded', '0 expenses found', '1 expense found',
    ])
    expect([averageText(week), averageText([])]).toEqual(['677', '0'])
  })

  it.each([['Food & Drinks', 'orange'], ['Staff Payments', 'green'], ['Other', 'teal'], ['General', 'grey'], ['Rent', 'grey']])('colours the %s badge %s', (name, colour) => {
    expect(categoryBadgeColour(name)).toBe(colour)
  })

  it('asks for the range leaving out the expenses held', () => {
    const r = expensesRangeRequest(list, { timeFilter: 'today', startDate: '', endDate: '' }, now)
    expect([r.keys, r.existingKeys, r.startDate, r.endDate]).toEqual([['expenses'], [1, 2], '2026-01-20 00:00:00', '2026-01-20 23:59:59'])
  })
})
