// The operations area (web/operations/): payroll, expenses and the car wash.
// Other areas reach it from here: the M-Pesa business shows the payroll's
// disbursement page among its own.
export { default as PayrollDisbursePage } from './payroll/PayrollDisbursePage.vue'
