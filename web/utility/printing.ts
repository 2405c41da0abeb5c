// What the utility prints: the water bill, the payment receipt and the
// customer statement, as print data for the print pipeline's templates.
import { PageOrientation, PageSize } from '../foundation/print/printerState'
import type { UtilityLetterhead } from './letterhead'
import type { UtilityCustomer } from './records'
import { receiptFileName, statementFileName, type Statement, type StatementEntry } from './statement'

export interface PrintJobRequest {
  name: string
  filename: string
  pageSize: PageSize
  orientation: PageOrientation
  data: unknown
}

export interface WaterBill {
  invoiceNumber: string
  date: string
  dueDate: string
  customerName: string
  customerAddress: string
  customerPhone: string
  accountNumber: string
  previousReading: number
  currentReading: number
  unitsConsumed: number
  rate: number
  amount: number
  openingBalance: number
  totalDue: number
  /** A letterhead of the caller's own instead of the business's. */
  letterhead?: UtilityLetterhead
}

export interface BillLine {
  description: string
  quantity: number
  unit: string
  unitPrice: number
  amount: number
}

export function waterBillJob(bill: WaterBill, letterhead: UtilityLetterhead): PrintJobRequest {
  const { letterhead: own, ...fields } = bill
  const line: BillLine = {
    description: `Water consumption (${bill.unitsConsumed} units @ KES ${bill.rate}/unit)`,
    quantity: bill.unitsConsumed,
    unit: 'units',
    unitPrice: bill.rate,
    amount: bill.amount,
  }
  return {
    name: 'waterBill',
    filename: `WATER_BILL_${bill.invoiceNumber}.pdf`,
    pageSize: PageSize.A4,
    orientation: PageOrientation.Portrait,
    data: { ...(own ?? letterhead), ...fields, subtotal: bill.amount, tax: 0, total: bill.amount, items: [line] },
  }
}

export interface PaymentReceipt {
  receiptNumber: string
  date: string
  time: string
  customerName: string
  customerAddress: string
  customerPhone: string
  accountNumber: string
  amount: number
  balanceAfter: number
  paymentMethod: string
  letterhead?: UtilityLetterhead
}

export function paymentReceiptJob(receipt: PaymentReceipt, letterhead: UtilityLetterhead): PrintJobRequest {
  const { letterhead: own, ...fields } = receipt
  return {
    name: 'paymentReceipt',
    filename: receiptFileName(receipt.receiptNumber),
    pageSize: PageSize.A4,
    orientation: PageOrientation.Portrait,
    data: { ...(own ?? letterhead), ...fields },
  }
}

export const STATEMENT_JOB = 'utility-customer-statement'

/** The printed statement's data. */
export interface StatementPrintData extends UtilityLetterhead {
  customer: Pick<UtilityCustomer, 'id' | 'name' | 'account' | 'phone' | 'address'>
  /** ISO 8601. */
  statementDate: string
  openingBalance: number
  readingTotal: number
  paymentTotal: number
  closingBalance: number
  entries: StatementEntry[]
}

export function statementJob(customer: UtilityCustomer, statement: Statement, letterhead: UtilityLetterhead, now: Date): PrintJobRequest {
  const data: StatementPrintData = {
    ...letterhead,
    customer: { id: customer.id, name: customer.name, account: customer.account, phone: customer.phone, address: customer.address },
    statementDate: now.toISOString(),
    openingBalance: customer.debt,
    readingTotal: statement.totalDebit,
    paymentTotal: statement.totalCredit,
    closingBalance: statement.closingBalance,
    entries: statement.entries.map((e) => ({ ...e })),
  }
  return { name: STATEMENT_JOB, filename: statementFileName(customer.name, now), pageSize: PageSize.A4, orientation: PageOrientation.Portrait, data }
}
