// The point of sale's core (web/pos/core/): the business store and how pages
// reach it, its records, units and ticket adjustments, receipts, and the
// print templates. The other point-of-sale folders and other areas import
// from here.
export * from './records/index'
export * from './units'
export * from './adjustments'
export * from './posState'
export * from './posStore'
export * from './usePosBusiness'
export * from './ticketBuilding'
export * from './letterhead'
export * from './sidebar'
export * from './rangeRequests'
export { NOT_SENT_ERROR, type PosNotifier } from './requests'
export * from './receipts/escPos'
export * from './receipts/receiptData'
export * from './receipts/receiptBuilder'
export * from './receipts/receiptPrint'
export * from './print/invoiceModel'
export * from './print/statementModel'
export * from './print/documentModels'
export { formatLocalMoney, formatWholeMoney } from './print/money'
export { registerPosPrintTemplates } from './print/registerTemplates'
