// Point-of-sale records (web/pos/core/records/): the records of the point of
// sale's synced collections, the objects their "details" byte fields hold,
// and the business's settings. Other areas reach point-of-sale data through
// this module alone.
export { parseMapKey } from './fields'
export * from './catalog'
export * from './tickets'
export * from './sessions'
export * from './stock'
export * from './suppliers'
export * from './customers'
export * from './settings'
export * from './drawer'
export * from './desktop'
