// The payments area (web/payments/): its records and enums, its business
// store, how other areas reach the payment methods, and the list mechanics
// and parts shared by the transaction views. Other areas import from here.
export * from './enums'
export * from './records'
export * from './pageState'
export * from './whatsapp'
export * from './actions'
export * from './store'
export * from './usePaymentsBusiness'
export * from './transactionList'
export * from './providerTransactions'
export * from './methods/index'
export { default as TransactionFilterBar } from './TransactionFilterBar.vue'
export { default as TransactionPager } from './TransactionPager.vue'
