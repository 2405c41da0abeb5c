// Wire records (web/foundation/records/): the record convention and the
// foundation's and payments' records. Business stores and synced collections
// live in web/foundation/business/, number, money, date and media-address
// formatting in web/foundation/format/.
export * from './wire'
export * from './foundation'
export * from './payments'
