// Formatting (web/foundation/format/): numbers and money, local date-times
// and the named date ranges of list filters, uploaded images and their
// addresses. Records are in web/foundation/records/, business stores in
// web/foundation/business/.
export * from './number'
export * from './date'
export * from './media'
export * from './uploadPaths'
export * from './textLimits'
