// The employee register's figures, filters and pager.
import { Employee, EmployeeStatus, PAY_FREQUENCIES } from './records'
import { fromCents, toCents } from '../../foundation/format/money'
import { showingRangeText } from '../../foundation/format/paging'

/** Periods in a month by `pfrequency`: monthly, bi-weekly, weekly, daily (working days). */
export const FREQUENCY_MULTIPLIERS = [1, 2, 4, 22] as const

const netCents = (e: Employee) => toCents(e.basesalary) + toCents(e.allowances) - toCents(e.deductions)

/** The monthly pay of the active employees: net pay per period times the periods in a month (an unknown frequency counts once). */
export function monthlyWageBill(employees: Iterable<Employee>): number {
  let cents = 0
  for (const e of employees) {
    if (e.status !== EmployeeStatus.ACTIVE) continue
    cents += netCents(e) * (FREQUENCY_MULTIPLIERS[e.pfrequency] ?? 1)
  }
  return fromCents(cents)
}

export interface FrequencyFigure {
  label: string
  count: number
  /** Net pay per period of these employees, no multiplier. */
  net: number
}

export interface EmployeeFigures {
  total: number
  active: number
  inactive: number
  wageBill: number
  byFrequency: FrequencyFigure[]
}

export function employeeFigures(employees: readonly Employee[]): EmployeeFigures {
  const byFrequency = PAY_FREQUENCIES.map((label) => ({ label, count: 0, cents: 0 }))
  let active = 0
  let inactive = 0
  for (const e of employees) {
    if (e.status === EmployeeStatus.INACTIVE) inactive++
    if (e.status !== EmployeeStatus.ACTIVE) continue
    active++
    const f = byFrequency[e.pfrequency]
    if (f) {
      f.count++
      f.cents += netCents(e)
    }
  }
  return {
    total: employees.length,
    active,
    inactive,
    wageBill: monthlyWageBill(employees),
    byFrequency: byFrequency.map(({ label, count, cents }) => ({ label, count, net: fromCents(cents) })),
  }
}

export interface EmployeeFilters {
  search: string
  /** −1 all. */
  status: number
  frequency: number
  type: number
}

export const ALL = -1

/** The employees that pass the filters, by name. */
export function filterEmployees(employees: Iterable<Employee>, f: EmployeeFilters): Employee[] {
  const term = f.search.trim().toLowerCase()
  const out: Employee[] = []
  for (const e of employees) {
    if (f.status !== ALL && e.status !== f.status) continue
    if (f.frequency !== ALL && e.pfrequency !== f.frequency) continue
    if (f.type !== ALL && e.employmenttype !== f.type) continue
    if (term !== '' && ![e.name, e.phone, e.idnumber].some((t) => t.toLowerCase().includes(term))) continue
    out.push(e)
  }
  return out.sort((a, b) => a.name.localeCompare(b.name) || a.id - b.id)
}

export const EMPLOYEE_PAGE_SIZES = [10, 20, 50] as const

/** "Showing <first> to <last> of <n> results". */
export const employeesShowing = (page: number, size: number, total: number): string => showingRangeText(page, size, total, 'results')

/** A copy for the editor, so that the synced record changes only when the service saves it. */
export function editorCopy(e: Employee): Employee {
  return Object.assign(new Employee(), e)
}
