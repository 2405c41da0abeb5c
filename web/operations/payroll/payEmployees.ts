// Paying chosen employees: the methods that may pay them, the selection
// (an amount and a method per employee) and the request it makes.
import { SFSObject, SFSArray } from '../../foundation/sfs/index'
import type { PaymentProvider, ProviderConfig } from '../../payments/index'
import { Employee, EmployeeStatus } from './records'
import { fromCents, sumCents } from '../../foundation/format/money'

/** The methods that pay out and are not switched off for paying out, by their configuration. */
export function payoutMethods(providers: ReadonlyMap<number, PaymentProvider>, configs: ReadonlyMap<number, ProviderConfig>): { provider: PaymentProvider; config: ProviderConfig }[] {
  const out: { provider: PaymentProvider; config: ProviderConfig }[] = []
  for (const config of configs.values()) {
    const provider = providers.get(config.id)
    if (provider?.debit && !config.disableDebit) out.push({ provider, config })
  }
  return out.sort((a, b) => a.provider.id - b.provider.id)
}

/** On a wide screen a method shows the last word of a name of several words. */
export const shortMethodName = (name: string) => name.trim().split(/\s+/).pop() ?? name

export interface PaySelection {
  /** The global method; 0 none. */
  method: number
  selected: Set<number>
  amounts: Map<number, number>
  methods: Map<number, number>
}

export function newPaySelection(): PaySelection {
  return { method: 0, selected: new Set(), amounts: new Map(), methods: new Map() }
}

export function toggleEmployee(sel: PaySelection, e: Employee): void {
  if (sel.selected.has(e.id)) {
    sel.selected.delete(e.id)
    sel.amounts.delete(e.id)
    sel.methods.delete(e.id)
  } else {
    sel.selected.add(e.id)
    sel.amounts.set(e.id, e.basesalary)
    sel.methods.set(e.id, sel.method)
  }
}

/** Choosing the global method makes it every selected employee's method. */
export function chooseGlobalMethod(sel: PaySelection, method: number): void {
  sel.method = method
  for (const id of sel.selected) sel.methods.set(id, method)
}

/** A typed amount; not a number counts as 0. */
export const amountOf = (text: string) => {
  const n = Number(text)
  return text.trim() !== '' && Number.isFinite(n) ? n : 0
}

export function selectedTotal(sel: PaySelection): number {
  return fromCents(sumCents([...sel.selected].map((id) => sel.amounts.get(id) ?? 0)))
}

export interface Payment {
  employeeId: number
  providerId: number
  amount: number
}

export const NOTHING_SELECTED = 'No employees selected'
export const NO_VALID_PAYMENTS = 'No valid payments to process'

/** The payments of the selected employees that still exist and have an amount above 0, each by its own method or the global one. */
export function paymentsToSend(sel: PaySelection, employees: ReadonlyMap<number, Employee>): { payments: Payment[] } | { error: string } {
  if (sel.selected.size === 0) return { error: NOTHING_SELECTED }
  const payments: Payment[] = []
  for (const id of sel.selected) {
    const amount = sel.amounts.get(id) ?? 0
    if (!employees.has(id) || !(amount > 0)) continue
    payments.push({ employeeId: id, providerId: sel.methods.get(id) || sel.method, amount })
  }
  return payments.length === 0 ? { error: NO_VALID_PAYMENTS } : { payments }
}

export function sendPaymentsBody(payments: readonly Payment[]): SFSObject {
  const users = new SFSArray()
  for (const p of payments) {
    const o = new SFSObject()
    o.putLong('employeeId', p.employeeId)
    o.putLong('providerId', p.providerId)
    o.putDouble('amount', p.amount)
    users.addSFSObject(o)
  }
  const body = new SFSObject()
  body.putSFSArray('users', users)
  return body
}

/** The success toast counts the payments sent, not the employees ticked. */
export const paidText = (n: number) => `Successfully processed payments for ${n} employees`

export interface PayFilters {
  frequency: number
  /** 0 all, 1 selected only. */
  view: number
  search: string
}

export function payableEmployees(employees: Iterable<Employee>, sel: PaySelection, f: PayFilters): Employee[] {
  const term = f.search.trim().toLowerCase()
  const out: Employee[] = []
  for (const e of employees) {
    if (e.status !== EmployeeStatus.ACTIVE) continue
    if (f.frequency !== -1 && e.pfrequency !== f.frequency) continue
    if (f.view === 1 && !sel.selected.has(e.id)) continue
    if (term !== '' && ![e.name, e.phone, e.position].some((t) => t.toLowerCase().includes(term))) continue
    out.push(e)
  }
  return out.sort((a, b) => a.name.localeCompare(b.name) || a.id - b.id)
}
