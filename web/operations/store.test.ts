// The expenses and payroll stores: their records on the wire, their place in
// the registry, their initial page state and sidebars, and what each action
// sends, sets and reports on either reply.
import { describe, expect, it } from 'vitest'
import { SFSDataType as T, SFSObject, parseJsonToSfs, type SFSDataTypeId } from '../foundation/sfs/index'
import { MessageCode } from '../foundation/messageCodes'
import { NOT_CONNECTED } from '../foundation/business/requestOutcome'
import { loadModuleStores, moduleStoreFor } from '../foundation/business/moduleStores'
import { ModuleType, type OnFailed, type OnSuccess } from '../foundation/business/types'
import { registerAreas } from '../areas'
import { recordRequests } from '../testing/recordRequests'
import { expectWireRoundTrip, type WireCase } from '../testing/wireCase'
import { Expense, ExpenseCategory, FavoriteExpense } from './expenses/records'
import { Employee } from './payroll/records'
import { createExpensesBusiness } from './expenses/store'
import { createPayrollBusiness } from './payroll/store'
import type { OperationsEnvironment } from './requests'

const TEXT = T.UTF_STRING
const payee: [string, SFSDataTypeId][] = [['name', TEXT], ['kid', TEXT], ['till', TEXT], ['paybill', TEXT], ['account', TEXT], ['phone', TEXT]]

describe('operations records on the wire', () => {
  it.each<WireCase>([
    ['ExpenseCategory', () => new ExpenseCategory(), [['id', T.LONG], ['name', TEXT], ['created', TEXT], ['description', TEXT]], { id: 3, name: 'Transport', created: '2026-01-05 08:30:00', description: 'Fares' }],
    [
      'Expense',
      () => new Expense(),
      [['id', T.LONG], ['tid', T.LONG], ['uid', T.LONG], ['bid', T.LONG], ['favorite', T.LONG], ['category', T.LONG], ['payment', T.LONG], ['subtype', T.INT], ['bank', T.INT], ['amount', T.DOUBLE], ...payee, ['created', TEXT], ['description', TEXT]],
      { id: 9, tid: 4, uid: 2, bid: 5, favorite: 1, category: 2, payment: 6, subtype: 1, bank: 0, amount: 1250.5, name: 'KPLC', paybill: '888880', account: 'A1', created: '2026-01-05 08:30:00', description: 'Tokens' },
    ],
    [
      'FavoriteExpense',
      () => new FavoriteExpense(),
      [['id', T.LONG], ['status', T.INT], ['category', T.LONG], ['bid', T.LONG], ['payment', T.LONG], ['subtype', T.INT], ['bank', T.INT], ['amount', T.DOUBLE], ['nickname', TEXT], ...payee, ['qamounts', TEXT], ['created', TEXT], ['description', TEXT]],
      { id: 2, status: 1, category: 4, payment: 5, nickname: 'Water', name: 'Maji Bora', phone: '0712000111', kid: '223344', qamounts: '100,200', created: '2026-01-05 08:30:00' },
    ],
    [
      'Employee',
      () => new Employee(),
      [
        ['id', T.LONG], ['name', TEXT], ['email', TEXT], ['phone', TEXT], ['position', TEXT], ['department', TEXT], ['status', T.INT], ['idnumber', TEXT], ['hiredate', TEXT],
        ['employmenttype', T.INT], ['basesalary', T.DOUBLE], ['pfrequency', T.INT], ['allowances', T.DOUBLE], ['deductions', T.DOUBLE], ['created', TEXT],
      ],
      { id: 7, name: 'Amina Hassan', phone: '0711000001', status: 1, idnumber: '2233', hiredate: '2025-03-01', employmenttype: 2, basesalary: 800, pfrequency: 3, allowances: 50.5, deductions: 20 },
    ],
  ])('%s', (_name, make, fields, values) => {
    expectWireRoundTrip(make, fields, values)
  })
})

type Sent = { code: number; json: Record<string, unknown>; onSuccess?: OnSuccess; onFailed?: OnFailed }

function environment(connected = true) {
  const sent: Sent[] = []
  const toasts: string[] = []
  const env: OperationsEnvironment = {
    notifier: () => ({
      postNotificationSuccess: (title, message) => void toasts.push(`success:${title}:${message}`),
      postNotificationError: (title, message) => void toasts.push(`error:${title}:${message}`),
      postConfirmNotification: () => {},
    }),
    now: () => new Date(2026, 0, 20),
  }
  const ctx = { now: () => 0, sendMessageRequest: recordRequests(sent, () => connected) }
  const expenses = createExpensesBusiness(ctx, env)
  Object.assign(expenses.model, { id: 5, type: ModuleType.SUITE_USER_EXPENSES })
  const payroll = createPayrollBusiness(ctx, env)
  Object.assign(payroll.model, { id: 6, type: ModuleType.SUITE_USER_PAYROLL })
  const ok = (i = sent.length - 1) => sent[i].onSuccess?.(new SFSObject())
  const refuse = (text: string, i = sent.length - 1) => sent[i].onFailed?.(text)
  return { sent, toasts, expenses, payroll, ok, refuse }
}

describe('expenses store', () => {
  it('is the store of expenses businesses, with its three collections and sidebar', async () => {
    registerAreas()
    await loadModuleStores([ModuleType.SUITE_USER_EXPENSES])
    const store = moduleStoreFor(ModuleType.SUITE_USER_EXPENSES, { now: () => 0, sendMessageRequest: () => 1 })
    expect(Object.keys(store.storeMap)).toEqual(['categories', 'expenses', 'favorites'])
    store.makeAdminRoutes()
    expect(store.adminRoutes.map((r) => `${r.icon} ${r.id} ${r.label}`)).toEqual(['📈 dashboard Dashboard', '⭐ favorites Favorites', '💸 create New Expense'])
  })

  it('creates an expense: sets its flag, resets the form on success only, keeps it after a refusal', () => {
    const { sent, toasts, expenses, ok, refuse } = environment()
    const form = Object.assign(expenses.formCreateExpense, { name: 'KPLC', amount: 500, payment: 6 })
    expenses.autoConfirmNewPage = true
    expenses.API_CREATE_EXPENSE(form, 5, true)
    expect(expenses.submittingExpenseCreate).toBe(true)
    expect(sent[0].code).toBe(MessageCode.MESSAGE_ADMIN_EXPENSE_CREATE)
    expect(sent[0].json).toMatchObject({ model: { name: 'KPLC', amount: 500, payment: 6 }, preferredAgent: 5, autoConfirm: true, b: 5 })
    refuse('Choose a category.')
    expect([expenses.submittingExpenseCreate, expenses.formCreateExpense.name, expenses.autoConfirmNewPage]).toEqual([false, 'KPLC', true])
    expenses.API_CREATE_EXPENSE(expenses.formCreateExpense, 5, true)
    ok()
    expect([expenses.submittingExpenseCreate, expenses.formCreateExpense.name, expenses.autoConfirmNewPage]).toEqual([false, '', false])
    expect(toasts).toEqual(['error:Create Expense:Choose a category.', 'success:Create Expense:Expense created succesfully!'])
  })

  it('sends a quick expense confirming itself, and clears the shared amount and description once taken', () => {
    const { sent, toasts, expenses, ok } = environment()
    Object.assign(expenses, { activeFavoriteExpense: 2, activeFavoriteExpenseAmount: 12, activeFavoriteExpenseDescription: 'Water' })
    expenses.API_CREATE_EXPENSE_FAVORITE(Object.assign(new Expense(), { amount: 12, favorite: 2 }), 0)
    expect(sent[0].json).toMatchObject({ model: { amount: 12, favorite: 2 }, preferredAgent: 0, autoConfirm: true })
    expect(expenses.submittingExpenseCreateQuick).toBe(true)
    ok()
    expect([expenses.submittingExpenseCreateQuick, expenses.activeFavoriteExpenseAmount, expenses.activeFavoriteExpenseDescription, expenses.activeFavoriteExpense]).toEqual([false, 0, '', 2])
    expect(toasts).toEqual(['success:Create Expense:Expense created succesfully!'])
  })

  it.each<[string, 'API_CREATE_FAVORITE' | 'API_EDIT_FAVORITE', number, string, string]>([
    ['creates', 'API_CREATE_FAVORITE', 501, 'Create Favorite Expense', 'Expense favorite created succesfully!'],
    ['edits', 'API_EDIT_FAVORITE', 502, 'Edit Favorite Expense', 'Expense favorite modified succesfully!'],
  ])('%s a favourite with its toasts', (_name, action, code, title, success) => {
    const { sent, toasts, expenses, ok, refuse } = environment()
    const model = Object.assign(new FavoriteExpense(), { id: action === 'API_EDIT_FAVORITE' ? 3 : 0, nickname: 'Fuel', name: 'Total', status: 1 })
    expenses[action](model)
    expect([sent[0].code, sent[0].json.model]).toEqual([code, expect.objectContaining({ nickname: 'Fuel', status: 1 })])
    refuse('No.')
    expenses[action](model)
    ok()
    expect(toasts).toEqual([`error:${title}:No.`, `success:${title}:${success}`])
    expect([expenses.submittingExpenseFavoriteCreate, expenses.submittingExpenseFavoriteEdit]).toEqual([false, false])
  })

  it('reports a request that cannot be sent and clears its flag', () => {
    const { toasts, expenses } = environment(false)
    expect(expenses.API_CREATE_EXPENSE(new Expense(), 0, false)).toBe(0)
    expect([expenses.submittingExpenseCreate, toasts]).toEqual([false, ['error:Create Expense:Not connected to the service.']])
  })
})

describe('payroll store', () => {
  it('is the store of payroll businesses, with its register, page states and sidebar', async () => {
    registerAreas()
    await loadModuleStores([ModuleType.SUITE_USER_PAYROLL])
    const store = moduleStoreFor(ModuleType.SUITE_USER_PAYROLL, { now: () => 0, sendMessageRequest: () => 1 }) as ReturnType<typeof createPayrollBusiness>
    expect(Object.keys(store.storeMap)).toEqual(['employees'])
    expect([store.employeesState.viewMode, store.disburseState.activeTab, store.disburseState.paymentMode]).toEqual([0, 'input', 'client'])
    store.makeAdminRoutes()
    expect(store.adminRoutes.map((r) => `${r.icon} ${r.id} ${r.label}`)).toEqual(['👥 employees Employees', '📈 pay-employees Pay Employees'])
  })

  it.each<[string, number, string, string, 'createForm' | 'editForm']>([
    ['creates', 0, 'Create Employee', 'Employee created successfully!', 'createForm'],
    ['updates', 7, 'Update Employee', 'Employee updated successfully!', 'editForm'],
  ])('%s an employee through the form of its kind, back to the list once saved', (_name, id, title, success, form) => {
    const { sent, toasts, payroll, ok, refuse } = environment()
    const state = payroll.employeesState
    state.viewMode = 1
    payroll.API_CREATE_UPDATE_EMPLOYEE(Object.assign(new Employee(), { id, name: 'Amina' }))
    expect([sent[0].code, sent[0].json.employee, state.saving, state[form].name]).toEqual([702, expect.objectContaining({ id, name: 'Amina' }), true, 'Amina'])
    refuse('Name taken')
    expect([state.saving, state.viewMode, state[form].name]).toEqual([false, 1, 'Amina'])
    payroll.API_CREATE_UPDATE_EMPLOYEE(state[form])
    ok()
    expect([state.viewMode, state[form].name]).toEqual([0, ''])
    expect(toasts).toEqual(['error:Employee Error:Name taken', `success:${title}:${success}`])
  })

  it.each([
    { ending: 'taken', page: ['done', 'cleared'], toast: 'success:Pay Employees:Successfully processed payments for 2 employees' },
    { ending: 'refused', page: ['done'], toast: 'error:Pay Employees:Insufficient float' },
    { ending: 'refused without a reason', page: ['done'], toast: `error:Pay Employees:${NOT_CONNECTED}` },
    { ending: 'not sent', page: ['done'], toast: `error:Pay Employees:${NOT_CONNECTED}` },
  ])('pays employees: $ending', ({ ending, page, toast }) => {
    const { sent, toasts, payroll, ok, refuse } = environment(ending !== 'not sent')
    const seen: string[] = []
    const payments = [
      { employeeId: 7, amount: 800, providerId: 3 },
      { employeeId: 8, amount: 650.5, providerId: 3 },
    ]
    payroll.API_PAY_EMPLOYEES(payments, { done: () => void seen.push('done'), succeeded: () => void seen.push('cleared') })
    if (ending === 'taken') ok()
    else if (ending === 'refused') refuse('Insufficient float')
    else if (ending === 'refused without a reason') sent[0].onFailed?.(null)
    expect(sent.map((r) => [r.code, r.json.b, r.json.users])).toEqual(ending === 'not sent' ? [] : [[MessageCode.MESSAGE_ADMIN_PAYROLL_SEND_PAYMENTS, 6, payments]])
    expect([seen, toasts]).toEqual([page, [toast]])
  })

  it('starts a bulk disbursement: resets the page once taken, keeps everything after a refusal', () => {
    const { sent, toasts, payroll, ok, refuse } = environment()
    const state = Object.assign(payroll.disburseState, {
      rawInput: '0712345678,10', description: 'Casuals', activeTab: 'review', defaultAmount: 5, entries: [{ phone: '0712345678', amount: 10, kid: '' }],
      selectedProviderId: 6, selectedProviderSourceId: 5, selectedExpenseCategory: 4,
    })
    const body = parseJsonToSfs('{"method":5}')
    payroll.API_BULK_DISBURSE(body)
    expect([sent[0].code, state.isProcessing]).toEqual([701, true])
    refuse('Duplicate batch')
    expect([state.isProcessing, state.entries.length, state.selectedProviderId, state.activeTab]).toEqual([false, 1, 6, 'review'])
    payroll.API_BULK_DISBURSE(body)
    ok()
    expect(state).toMatchObject({ rawInput: '', description: '', entries: [], defaultAmount: 0, selectedProviderId: 0, selectedProviderSourceId: 0, selectedExpenseCategory: 0, activeTab: 'input', isProcessing: false })
    expect(toasts).toEqual(['error:Bulk Disburse:Duplicate batch', 'success:Bulk Disburse:Bulk disburse started succesfully!'])
  })
})
