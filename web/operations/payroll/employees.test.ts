import { describe, expect, it } from 'vitest'
import { sfsToJson } from '../../foundation/sfs/index'
import { PaymentProvider, ProviderConfig } from '../../payments/index'
import { Employee } from './records'
import { employeeFigures, employeesShowing, filterEmployees, monthlyWageBill } from './employees'
import { chooseGlobalMethod, newPaySelection, payoutMethods, paymentsToSend, sendPaymentsBody, toggleEmployee } from './payEmployees'
import { pageButtonsAroundCurrent } from '../../foundation/format/paging'

const employee = (e: Partial<Employee>) => Object.assign(new Employee(), e)

describe('monthly wage bill', () => {
  it.each<[string, Partial<Employee>[], number]>([
    ['a weekly employee counts four times', [{ basesalary: 1_000, allowances: 200, deductions: 100, pfrequency: 2 }], 4_400],
    ['an inactive employee adds nothing', [{ basesalary: 1_000, pfrequency: 2 }, { basesalary: 50_000, status: 1 }], 4_000],
    ['monthly once, bi-weekly twice', [{ basesalary: 30_000 }, { basesalary: 10_000, pfrequency: 1 }], 50_000],
    ['daily counts 22 working days', [{ basesalary: 800, pfrequency: 3 }], 17_600],
    ['cents add without float drift', [{ basesalary: 0.1 }, { basesalary: 0.2 }], 0.3],
  ])('%s', (_name, list, expected) => {
    expect(monthlyWageBill(list.map(employee))).toBe(expected)
  })

  it('gives per-frequency counts and net pay without the multiplier', () => {
    const f = employeeFigures([employee({ basesalary: 800, pfrequency: 3 }), employee({ basesalary: 1_000, allowances: 50, pfrequency: 3 }), employee({ status: 1 })])
    expect([f.total, f.active, f.inactive]).toEqual([3, 2, 1])
    expect(f.byFrequency.map((x) => `${x.label} ${x.count} (${x.net})`)).toEqual(['Monthly 0 (0)', 'Bi-weekly 0 (0)', 'Weekly 0 (0)', 'Daily 2 (1850)'])
  })
})

describe('employee register', () => {
  it.each<[number, number, (number | string)[]]>([
    [0, 1, []],
    [7, 4, [1, 2, 3, 4, 5, 6, 7]],
    [10, 1, [1, 2, '...', 10]],
    [10, 3, [1, 2, 3, 4, '...', 10]],
    [10, 4, [1, '...', 3, 4, 5, '...', 10]],
    [10, 8, [1, '...', 7, 8, 9, 10]],
    [10, 10, [1, '...', 9, 10]],
  ])('%i pages at page %i show %j', (pages, current, expected) => {
    expect(pageButtonsAroundCurrent(pages, current)).toEqual(expected)
  })

  it('pager texts', () => {
    expect([employeesShowing(2, 20, 45), employeesShowing(1, 20, 0)]).toEqual(['Showing 21 to 40 of 45 results', 'Showing 0 to 0 of 0 results'])
  })

  it('filters by search in name, phone and ID number, and by status, frequency and type', () => {
    const list = [
      employee({ id: 1, name: 'Amina Hassan', phone: '0711000001', idnumber: '2233', pfrequency: 2 }),
      employee({ id: 2, name: 'Brian Otieno', phone: '0722000002', idnumber: '9988', status: 1, employmenttype: 2 }),
    ]
    const names = (f: Partial<Parameters<typeof filterEmployees>[1]>) => filterEmployees(list, { search: '', status: -1, frequency: -1, type: -1, ...f }).map((e) => e.id)
    expect([names({ search: 'AMINA' }), names({ search: '9988' }), names({ search: '0722' }), names({ status: 0 }), names({ frequency: 2 }), names({ type: 2 })]).toEqual([
      [1], [2], [2], [1], [1], [2],
    ])
  })
})

describe('paying employees', () => {
  it('offers methods that pay out and are not switched off', () => {
    const providers = new Map([1, 2, 3, 4].map((id) => [id, Object.assign(new PaymentProvider(), { id, debit: id !== 2, name: `M${id}` })]))
    const configs = new Map([1, 2, 3].map((id) => [id, Object.assign(new ProviderConfig(), { id, disableDebit: id === 3 })]))
    expect(payoutMethods(providers, configs).map((m) => m.provider.id)).toEqual([1])
  })

  it('sends each selected employee by its own method over the global one, dropping amounts of 0', () => {
    const employees = new Map([1, 2, 3].map((id) => [id, employee({ id, basesalary: id * 1000 })]))
    const sel = newPaySelection()
    toggleEmployee(sel, employees.get(1)!)
    chooseGlobalMethod(sel, 6)
    toggleEmployee(sel, employees.get(2)!)
    toggleEmployee(sel, employees.get(3)!)
    sel.methods.set(2, 5)
    sel.amounts.set(3, 0)
    const result = paymentsToSend(sel, employees)
    expect(result).toEqual({ payments: [{ employeeId: 1, providerId: 6, amount: 1000 }, { employeeId: 2, providerId: 5, amount: 2000 }] })
    if ('payments' in result) expect(sfsToJson(sendPaymentsBody(result.payments))).toEqual({ users: result.payments })
  })

  it.each<[string, (s: ReturnType<typeof newPaySelection>) => void, string]>([
    ['nothing selected', () => {}, 'No employees selected'],
    ['one employee whose amount was set to 0', (s) => void (s.selected.add(1), s.amounts.set(1, 0)), 'No valid payments to process'],
    ['an employee no longer held', (s) => void (s.selected.add(9), s.amounts.set(9, 10)), 'No valid payments to process'],
  ])('refuses %s', (_name, change, error) => {
    const sel = newPaySelection()
    change(sel)
    expect(paymentsToSend(sel, new Map([[1, employee({ id: 1 })]]))).toEqual({ error })
  })
})
