// The payments area (web/payments/): its records and enums, its business
// store, how other areas reach the payment methods, and the list mechanics
// shared by the transaction views. Other areas import from here. It carries
// no components: the bundler places the shared control chunks by what each
// page could reach, so a component here would put the select's chunk under
// every page that takes a record from this index.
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
