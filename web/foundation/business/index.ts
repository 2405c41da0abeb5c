// Business stores and synced collections (web/foundation/business/): the
// registry slice, the base store and its factories by module type, sync
// application, range requests and the composables pages use. Records are in
// web/foundation/records/, formatting in web/foundation/format/.
export * from './types'
export * from './store'
export * from './sync'
export * from './recordMap'
export * from './dataRequest'
export * from './moduleStores'
export * from './registry'
export * from './composables'
