// The water utility area of the stand-in: the demo utility (module type
// SUITE_USER_UTILITY) with its customers, readings and their meter photos,
// payments and SMS templates (seed.ts); the checks on every change of its
// records and the balances it keeps (rules.ts); and the bulk SMS request
// (sms.ts), whose messages land in an outbox tests read.
import { ModuleType } from '../../../web/foundation/business/types'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { installArea, type AreaHost } from '../area'
import { METER_PHOTOS } from '../../media/meterPhotos'
import { seedUtility, type SeededMeterPhoto } from './seed'
import { utilityCollectionRules } from './rules'
import { bulkSmsHandler } from './sms'

export * from './rules'
export * from './sms'
export * from './books'
export { CUSTOMER_COUNT, CASH_METHOD, PAYBILL_METHOD } from './seed'
export { MAJI_PAYBILL, MAJI_PAYBILL_NUMBER, UNASSIGNED, PENDING_CODE } from './paybill'

const PICTURES = Object.values(METER_PHOTOS)

export function installUtilityArea(peer: AreaHost, now: () => Date = () => new Date()): void {
  const photos: SeededMeterPhoto[] = []
  installArea(peer, {
    moduleType: ModuleType.SUITE_USER_UTILITY,
    seed: (business, company) => photos.push(...seedUtility(business, company)),
    collections: utilityCollectionRules(peer.company, peer.uploads),
    requests: { [MessageCode.MESSAGE_UTILITY_BULK_SMS]: bulkSmsHandler(peer.company, now) },
  })
  // Every seeded reading's photo is in the upload store, as a reading saved
  // from the page would have it.
  for (const p of photos) peer.uploads?.files.set(`${p.businessId}/${p.fileName}`, Buffer.from(PICTURES[p.picture % PICTURES.length], 'base64'))
}
