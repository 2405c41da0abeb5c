// The payroll business: the employee register as the service syncs it, the
// state of the employee and disbursement pages, and the requests that save
// an employee, pay employees and disburse in bulk.
import { SFSObject } from '../../foundation/sfs/index'
import { MessageCode } from '../../foundation/messageCodes'
import type { BusinessStoreContext } from '../../foundation/business/types'
import { defineBusinessStore, recordCollection } from '../../foundation/business/store'
import { browserOperationsEnvironment, sendWithOutcome, type OperationsEnvironment, type Outcome } from '../requests'
import { NOT_CONNECTED } from '../../foundation/business/requestOutcome'
import { paidText, sendPaymentsBody, type Payment } from './payEmployees'
import { Employee } from './records'
import { PAYROLL_ADMIN_ROUTES } from '../sidebars'

export interface EmployeesState {
  searchQuery: string
  saving: boolean
  /** The employee to create (id 0) or to update goes into one of these; the action sends that one. */
  createForm: Employee
  editForm: Employee
  /** 0 the list, 1 the editor. */
  viewMode: number
}

export type DisburseMode = 'client' | 'agent'

export interface DisburseEntry {
  /** Normalised phone. */
  phone: string
  amount: number
  /** ID number; agent mode only. */
  kid: string
}

export interface DisburseState {
  rawInput: string
  description: string
  activeTab: 'input' | 'review'
  defaultAmount: number
  entries: DisburseEntry[]
  selectedProviderId: number
  selectedProviderSourceId: number
  selectedExpenseCategory: number
  isProcessing: boolean
  paymentMode: DisburseMode
}

export function newEmployeesState(): EmployeesState {
  return { searchQuery: '', saving: false, createForm: new Employee(), editForm: new Employee(), viewMode: 0 }
}

export function newDisburseState(): DisburseState {
  return {
    rawInput: '',
    description: '',
    activeTab: 'input',
    defaultAmount: 0,
    entries: [],
    selectedProviderId: 0,
    selectedProviderSourceId: 0,
    selectedExpenseCategory: 0,
    isProcessing: false,
    paymentMode: 'client',
  }
}

export function payrollCollections() {
  return { employees: recordCollection(() => new Employee()) }
}

/** The store of a business of module type `SUITE_USER_PAYROLL`. */
export function createPayrollBusiness(ctx: BusinessStoreContext, env: OperationsEnvironment = browserOperationsEnvironment()) {
  return defineBusinessStore(ctx, {
    collections: payrollCollections(),
    extend: (base) => {
      const store = base as typeof base & { employeesState: EmployeesState; disburseState: DisburseState }
      return {
        employeesState: newEmployeesState(),
        disburseState: newDisburseState(),
        makeAdminRoutes(): void {
          store.adminRoutes = PAYROLL_ADMIN_ROUTES.map((r) => ({ ...r }))
        },

        /**
         * Saves the editor's copy: it goes into `createForm` when new (id 0),
         * else into `editForm`, and that form is sent; back to the list once
         * saved, the editor kept as it was after a refusal.
         */
        API_CREATE_UPDATE_EMPLOYEE(employee: Employee): number {
          const state = store.employeesState
          const creating = employee.id === 0
          if (creating) state.createForm = employee
          else state.editForm = employee
          const form = creating ? state.createForm : state.editForm
          const body = new SFSObject()
          body.putSFSObject('employee', form.encode())
          state.saving = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_PAYROLL_CREATE_UPDATE_EMPLOYEE, body, {
            title: creating ? 'Create Employee' : 'Update Employee',
            success: creating ? 'Employee created successfully!' : 'Employee updated successfully!',
            failureTitle: 'Employee Error',
            done: () => void (state.saving = false),
            succeeded: () => {
              if (creating) state.createForm = new Employee()
              else state.editForm = new Employee()
              state.viewMode = 0
            },
          })
        },

        /**
         * Pays the employees the pay-employees page chose; the page keeps its
         * own busy flag and selection, which `page` clears as the request settles.
         */
        API_PAY_EMPLOYEES(payments: readonly Payment[], page: Pick<Outcome, 'done' | 'succeeded'>): number {
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_PAYROLL_SEND_PAYMENTS, sendPaymentsBody(payments), {
            title: 'Pay Employees',
            success: paidText(payments.length),
            unexplained: NOT_CONNECTED,
            done: page.done,
            succeeded: page.succeeded,
          })
        },

        /** The body is built by the disbursement page; a refusal keeps everything for another try. */
        API_BULK_DISBURSE(body: SFSObject): number {
          const state = store.disburseState
          state.isProcessing = true
          return sendWithOutcome(store, env, MessageCode.MESSAGE_ADMIN_PAYROLL_BULK_DISBURSE, body, {
            title: 'Bulk Disburse',
            success: 'Bulk disburse started succesfully!',
            done: () => void (state.isProcessing = false),
            succeeded: () => {
              Object.assign(state, {
                rawInput: '', description: '', entries: [], defaultAmount: 0,
                selectedProviderId: 0, selectedProviderSourceId: 0, selectedExpenseCategory: 0, activeTab: 'input',
              })
            },
          })
        },
      }
    },
  })
}

export type PayrollBusiness = ReturnType<typeof createPayrollBusiness>
