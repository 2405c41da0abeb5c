// The payroll business on the stand-in: employees of every pay frequency,
// employment type and status, and the requests that save an employee, pay
// chosen employees and pay a list of phones in one bulk disbursement.
import type { SFSArray, SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { PaymentMethodCategory } from '../../../web/payments/records'
import { Employee, EMPLOYMENT_TYPES, PAY_FREQUENCIES } from '../../../web/operations/payroll/records'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import { SEED_TIME } from '../../seed'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { idOf, numberOf, textOf } from '../../requestFields'
import { expenseCategoryExists, isAgent, nextId, paymentMethod, paysOut } from './payments'
import { checkCents, checkMoney, checkMoneyFields } from '../../limits'
import { toCentsOrNaN } from '../../../web/foundation/format/money'

export const NAME_NEEDED = 'Employee name is required.'
export const BAD_CHOICE = 'Choose a status, employment type and pay frequency from the lists.'
export const NO_SUCH_EMPLOYEE = 'No such employee.'
export const NO_PAYMENTS = 'No payments to send.'
export const NOT_ACTIVE = 'Only active employees can be paid.'
export const NOT_A_PAYING_METHOD = 'This payment method does not pay out.'
export const BAD_AMOUNT = 'Every amount must be more than 0.'
export const EMPLOYEE_TWICE = 'An employee is paid twice in this request.'
export const WRONG_METHOD = 'The payment method does not match the mode.'
export const BAD_SOURCE = 'The funds source must be an M-Pesa agent account.'
export const UNKNOWN_CATEGORY = 'Choose an expense category.'
export const BAD_COUNT = 'A disbursement pays 1 to 500 phones.'
export const BAD_PHONE = 'Every phone must be 10 digits starting with 07 or 01.'
export const ID_NEEDED = 'Every entry needs an ID number in agent mode.'
export const TOTAL_MISMATCH = 'The total does not match the entries.'
export const PHONE_TWICE = 'A phone appears twice in this disbursement.'
export const DUPLICATE_BATCH = 'This disbursement was already sent in the last 10 minutes.'

export const MAX_DISBURSE_USERS = 500
export const DUPLICATE_WINDOW_MS = 10 * 60_000

const EMPLOYEES: Partial<Employee>[] = [
  { name: 'Amina Hassan', position: 'Store Manager', department: 'Operations', basesalary: 65_000, allowances: 5_000, deductions: 2_500 },
  { name: 'Brian Otieno', position: 'Cashier', department: 'Sales', basesalary: 28_000, allowances: 2_000 },
  { name: 'Grace Wambui', position: 'Accountant', department: 'Finance', basesalary: 52_000, deductions: 1_200 },
  { name: 'Kevin Mutua', position: 'Driver', department: 'Logistics', basesalary: 12_000, pfrequency: 1, employmenttype: 1 },
  { name: 'Lucy Atieno', position: 'Cleaner', department: 'Operations', basesalary: 4_500, pfrequency: 2, employmenttype: 1 },
  { name: 'Peter Kiprop', position: 'Loader', department: 'Logistics', basesalary: 800, pfrequency: 3, employmenttype: 2 },
  { name: 'Faith Njoroge', position: 'Shelf Attendant', department: 'Sales', basesalary: 6_200, pfrequency: 2, employmenttype: 2 },
  { name: 'Samuel Kiptoo', position: 'Security', department: 'Operations', basesalary: 21_000, employmenttype: 2, status: 1 },
  { name: 'Mercy Chebet', position: 'Cashier', department: 'Sales', basesalary: 27_000, status: 1, employmenttype: 1, pfrequency: 1 },
]

export function seedPayroll(business: DemoBusiness, company: DemoCompany): void {
  const list = EMPLOYEES.map((e, i) =>
    Object.assign(new Employee(), {
      id: i + 1, email: `${e.name!.split(' ')[0].toLowerCase()}@dukakuu.co.ke`, phone: `07${String(11_300_100 + i * 7_919)}`,
      idnumber: String(22_310_040 + i * 104_729), hiredate: `2024-0${1 + (i % 9)}-15`, created: SEED_TIME,
    }, e),
  )
  company.collectionsOf(business.id).set('employees', records(list.map((e) => [e.id, e.encode()])))
}

const inRange = (n: number, count: number) => Number.isInteger(n) && n >= 0 && n < count

export function saveEmployee(req: SFSObject, ctx: AreaRequest): void {
  const record = req.getSFSObject('employee')
  if (!record) throw new ReplyError(NAME_NEEDED)
  checkMoneyFields(record, ['basesalary', 'allowances', 'deductions'])
  const e = new Employee().decode(record)
  e.name = e.name.trim()
  if (e.name === '') throw new ReplyError(NAME_NEEDED)
  if (!inRange(e.status, 2) || !inRange(e.employmenttype, EMPLOYMENT_TYPES.length) || !inRange(e.pfrequency, PAY_FREQUENCIES.length)) throw new ReplyError(BAD_CHOICE)
  const held = ctx.records('employees')
  if (e.id === 0) Object.assign(e, { id: nextId(held), created: formatDateTime(new Date()) })
  else if (!held.has(String(e.id))) throw new ReplyError(NO_SUCH_EMPLOYEE)
  else e.created = new Employee().decode(held.get(String(e.id))!).created
  ctx.save('employees', [[e.id, e.encode()]])
}

function objectsOf(array: SFSArray | null): SFSObject[] {
  const out: SFSObject[] = []
  for (let i = 0; array && i < array.size(); i++) {
    const o = array.getSFSObject(i)
    if (o) out.push(o)
  }
  return out
}

/** Pays chosen active employees, each through a method that pays out. */
export function sendPayments(company: DemoCompany) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const users = objectsOf(req.getSFSArray('users'))
    if (users.length === 0) throw new ReplyError(NO_PAYMENTS)
    const employees = ctx.records('employees')
    const seen = new Set<number>()
    for (const u of users) {
      const id = idOf(u, 'employeeId')
      const held = employees.get(String(id))
      if (!held) throw new ReplyError(NO_SUCH_EMPLOYEE)
      if (new Employee().decode(held).status !== 0) throw new ReplyError(NOT_ACTIVE)
      if (!paysOut(company, idOf(u, 'providerId'))) throw new ReplyError(NOT_A_PAYING_METHOD)
      const amount = numberOf(u, 'amount')
      if (!(Number.isFinite(amount) && amount > 0)) throw new ReplyError(BAD_AMOUNT)
      checkMoney(amount)
      if (seen.has(id)) throw new ReplyError(EMPLOYEE_TWICE)
      seen.add(id)
    }
  }
}

/** Batches sent lately, by their content, with when they were taken. */
const recentBatches = new WeakMap<DemoCompany, Map<string, number>>()

/** Pays a list of phones in one request after checking every entry and the total in cents; the same batch again within 10 minutes is refused. */
export function bulkDisburse(company: DemoCompany, now: () => number = Date.now) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const method = idOf(req, 'method')
    const providerId = idOf(req, 'providerId')
    const found = paymentMethod(company, providerId)
    const agentMode = method === PaymentMethodCategory.METHOD_MPESA_AGENT
    if (!found || (method !== PaymentMethodCategory.METHOD_MPESA_CLIENT && !agentMode) || found.provider.category !== method) throw new ReplyError(WRONG_METHOD)
    if (!paysOut(company, providerId)) throw new ReplyError(NOT_A_PAYING_METHOD)
    const source = idOf(req, 'providerSourceId')
    if (source !== 0 && !isAgent(company, source)) throw new ReplyError(BAD_SOURCE)
    if (!expenseCategoryExists(company, idOf(req, 'expenseCategory'))) throw new ReplyError(UNKNOWN_CATEGORY)
    const users = objectsOf(req.getSFSArray('users'))
    if (users.length < 1 || users.length > MAX_DISBURSE_USERS) throw new ReplyError(BAD_COUNT)
    const phones = new Set<string>()
    let sum = 0
    const lines: string[] = []
    for (const u of users) {
      const phone = textOf(u, 'phone')
      const kid = textOf(u, 'kid').trim()
      const amount = numberOf(u, 'amount')
      if (!/^0[17]\d{8}$/.test(phone)) throw new ReplyError(BAD_PHONE)
      if (agentMode && kid === '') throw new ReplyError(ID_NEEDED)
      if (!(Number.isFinite(amount) && amount > 0)) throw new ReplyError(BAD_AMOUNT)
      checkMoney(amount)
      if (phones.has(phone)) throw new ReplyError(PHONE_TWICE)
      phones.add(phone)
      sum += toCentsOrNaN(amount)
      lines.push(`${phone},${kid},${toCentsOrNaN(amount)}`)
    }
    checkCents(sum)
    if (toCentsOrNaN(numberOf(req, 'total')) !== sum) throw new ReplyError(TOTAL_MISMATCH)

    let recent = recentBatches.get(company)
    if (!recent) recentBatches.set(company, (recent = new Map()))
    const key = `${ctx.business.id}|${method}|${providerId}|${lines.sort().join(';')}`
    const t = now()
    for (const [k, at] of recent) if (t - at >= DUPLICATE_WINDOW_MS) recent.delete(k)
    if (recent.has(key)) throw new ReplyError(DUPLICATE_BATCH)
    recent.set(key, t)
  }
}
