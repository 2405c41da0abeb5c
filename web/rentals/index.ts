// The rental area (web/rentals/): its records, times, store and how pages
// reach it. Other areas import rental records from here.
export * from './records'
export * from './time'
export * from './state'
export * from './actions'
export * from './store'
export * from './useRentalBusiness'
