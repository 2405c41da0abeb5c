// The water utility area (web/utility/): its records, business store, the
// balance and filter rules its pages share, the statement and the printouts.
// Other areas import utility records and rules from here.
export * from './records'
export * from './customerFilters'
export * from './statement'
export * from './letterhead'
export * from './pageState'
export * from './printing'
export * from './store'
export * from './collections'
export * from './editors'
export * from './readingPhoto'
export * from './printActions'
export * from './bulkSms'
export * from './rangeRequests'
export * from './useUtilityBusiness'
