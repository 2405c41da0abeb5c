// The car wash on the stand-in: its price list, washers and a month of
// washes with their photos; the requests that record and correct a wash,
// send its receipt and set its payment status; and the checks on services
// and washers saved through the generic record request. Those two lists
// are the car wash's settings: the super user and the manager hold
// "sidebar.settings" for them, the washers who record washes do not.
import { createHash } from 'node:crypto'
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { uploadFileName, uploadStoredPath } from '../../../web/foundation/format/uploadPaths'
import { WashEntry, WashService, Washer } from '../../../web/operations/carwash/records'
import { records, type DemoBusiness, type DemoCompany } from '../../company'
import type { CollectionRule, RecordChange } from '../../collectionRules'
import type { UploadStore } from '../../uploads'
import { ReplyError } from '../../messageService'
import { installArea, type AreaHost, type AreaRequest } from '../area'
import { washPicture } from './washPictures'
import { ModuleType } from '../../../web/foundation/business/types'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { idOf, textOf } from '../../requestFields'
import { nextId } from './payments'
import { checkBalanceCents, checkMoneyFields } from '../../limits'
import { toCentsOrNaN } from '../../../web/foundation/format/money'
import { addPermissions } from '../../permissions'
import { SEED_TIME } from '../../seed'

export const NO_SUCH_WASHER = 'Choose a washer from the list.'
export const NO_SUCH_SERVICE = 'Choose services from the price list.'
export const PAYABLE_MISMATCH = 'The payable amount does not match the chosen services.'
export const NOT_ENOUGH_PAID = 'The amount paid must cover the payable amount and be more than 0.'
export const NAME_NEEDED = 'Enter the item name or tag.'
export const PHOTO_NOT_FOUND = 'The wash photo was not uploaded for this business.'
export const NO_SUCH_WASH = 'No such wash.'
export const BAD_RECEIPT = 'The receipt data is not valid.'
export const RECEIPT_NAME_NEEDED = 'Enter the customer name for the receipt.'
export const PRICE_NEEDED = 'Enter a name and a price of 0 or more.'
export const WASHER_NAME_NEEDED = 'Enter the washer name.'

/** Largest receipt data accepted, in bytes. */
export const MAX_RECEIPT_BYTES = 16 * 1024

const WASHES = 'washManual'
const SERVICES = 'washServices'
const WASHERS = 'washWashers'

const SERVICE_LIST: [string, number, boolean][] = [
  ['Normal Wash', 300, true], ['Vacuum', 200, true], ['Wax', 500, true], ['Engine Wash', 400, true],
  ['Polishing', 800, true], ['Mat Wash', 150, true], ['Underbody Spray', 250, false],
]
const WASHER_LIST: [string, boolean][] = [['Otieno Ouma', true], ['Wanjiru Kamau', true], ['Kiprono Bett', true], ['Juma Mwangi', false]]
const ITEMS = ['KCA 123X', 'KDB 457Q', 'KBZ 902L', 'KCK 311M', 'KDA 780T', 'KCE 045A', 'Blue Mat', 'Red Carpet', 'KMEB 204P', 'Mountain Bike']

/** A seeded wash photo, put in the upload store once the area is installed. */
export interface SeededWashPhoto {
  businessId: number
  fileName: string
  /** The washed item's name: its picture shows a car, a mat or a bike by it. */
  item: string
}

/** The permission of the car wash's settings (its services and washers), and who of the demo staff holds it. */
export const SETTINGS_PERMISSION = 'sidebar.settings'
const SETTINGS_HOLDERS = [1, 2]

export function seedCarwash(business: DemoBusiness, company: DemoCompany): SeededWashPhoto[] {
  addPermissions(company, business.id, [{ name: SETTINGS_PERMISSION, description: 'Change the services and washers' }], SETTINGS_HOLDERS, SEED_TIME)
  const services = SERVICE_LIST.map(([name, price, enabled], i) => Object.assign(new WashService(), { id: i + 1, name, price, enabled }))
  const washers = WASHER_LIST.map(([name, enabled], i) => Object.assign(new Washer(), { id: i + 1, name, enabled }))
  const madeAt = company.createdAt
  const photos: SeededWashPhoto[] = []
  const washes: WashEntry[] = []
  // Three or four washes a day over the last 30 days, today's included.
  for (let daysAgo = 30; daysAgo >= 0; daysAgo--) {
    for (let n = 0; n < 3 + (daysAgo % 2); n++) {
      const id = washes.length + 1
      const when = new Date(madeAt.getFullYear(), madeAt.getMonth(), madeAt.getDate() - daysAgo, 8 + n * 2, (id * 7) % 60)
      const chosen = [1 + (id % 6), ...(id % 3 === 0 ? [2] : []), ...(id % 5 === 0 ? [5] : [])].filter((v, i, a) => a.indexOf(v) === i)
      const payable = chosen.reduce((s, sid) => s + services[sid - 1].price, 0)
      const fileName = uploadFileName('wash', when.getTime(), () => createHash('sha256').update(`sparkle-wash-${id}`).digest('hex').slice(0, 32))
      photos.push({ businessId: business.id, fileName, item: ITEMS[id % ITEMS.length] })
      washes.push(Object.assign(new WashEntry(), {
        id,
        washer: 1 + (id % 3),
        payable_amount: payable,
        paid_amount: id % 4 === 0 ? payable + 50 : payable,
        is_paid: id % 7 !== 0 && id % 11 !== 0,
        name: ITEMS[id % ITEMS.length],
        services: chosen.join(','),
        photo: uploadStoredPath(business.id, fileName),
        washtime: formatDateTime(when),
        created: formatDateTime(when),
      }))
    }
  }
  const cols = company.collectionsOf(business.id)
  cols.set(SERVICES, records(services.map((s) => [s.id, s.encode()])))
  cols.set(WASHERS, records(washers.map((w) => [w.id, w.encode()])))
  cols.set(WASHES, records(washes.map((w) => [w.id, w.encode()])))
  return photos
}

/** The wash of a request, checked against the business's price list, washers and uploads. */
/** `keptWasher`: the washer a corrected wash already names, taken even when since disabled. */
function checkedWash(req: SFSObject, ctx: AreaRequest, uploads: UploadStore | undefined, keptWasher = 0): WashEntry {
  const model = req.getSFSObject('model')
  if (!model) throw new ReplyError(NAME_NEEDED)
  checkMoneyFields(model, ['payable_amount', 'paid_amount'])
  const e = new WashEntry().decode(model)
  e.name = e.name.trim()
  if (e.name === '') throw new ReplyError(NAME_NEEDED)
  const washer = ctx.records(WASHERS).get(String(e.washer))
  if (!washer || (!new Washer().decode(washer).enabled && e.washer !== keptWasher)) throw new ReplyError(NO_SUCH_WASHER)
  const parts = e.services.split(',').map((s) => s.trim())
  if (parts.length === 0 || parts.some((p) => !/^\d+$/.test(p))) throw new ReplyError(NO_SUCH_SERVICE)
  let payable = 0
  for (const p of parts) {
    const held = ctx.records(SERVICES).get(p)
    if (!held) throw new ReplyError(NO_SUCH_SERVICE)
    payable += toCentsOrNaN(new WashService().decode(held).price)
  }
  if (toCentsOrNaN(e.payable_amount) !== payable) throw new ReplyError(PAYABLE_MISMATCH)
  if (!(toCentsOrNaN(e.paid_amount) > 0 && toCentsOrNaN(e.paid_amount) >= payable)) throw new ReplyError(NOT_ENOUGH_PAID)
  const m = /^\/uploads\/(\d+)\/([^/]+)$/.exec(e.photo)
  if (!m || Number(m[1]) !== ctx.business.id || (uploads && !uploads.files.has(`${m[1]}/${m[2]}`))) throw new ReplyError(PHOTO_NOT_FOUND)
  e.services = parts.join(',')
  return e
}

/**
 * The car wash's takings (what its washes were paid, as its pages total
 * them) may not pass the bound once `e` is kept in place of the wash of its
 * id: each payment may be money while their sum is not.
 */
function checkTakings(ctx: AreaRequest, e: WashEntry): void {
  let before = 0
  let replaced = 0
  for (const [key, o] of ctx.records(WASHES)) {
    const paid = toCentsOrNaN(new WashEntry().decode(o).paid_amount)
    before += paid
    if (key === String(e.id)) replaced = paid
  }
  checkBalanceCents(before - replaced + toCentsOrNaN(e.paid_amount), before)
}

export function createWash(uploads: UploadStore | undefined, now: () => Date = () => new Date()) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const e = checkedWash(req, ctx, uploads)
    const at = formatDateTime(now())
    Object.assign(e, { id: nextId(ctx.records(WASHES)), washtime: at, created: at })
    checkTakings(ctx, e)
    ctx.save(WASHES, [[e.id, e.encode()]])
  }
}

/** Corrects a held wash; when it was washed and recorded stay as they were. */
export function updateWash(uploads: UploadStore | undefined) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const id = req.getSFSObject('model')?.getLong('id') ?? 0
    const held = ctx.records(WASHES).get(String(id))
    if (id <= 0 || !held) throw new ReplyError(NO_SUCH_WASH)
    const before = new WashEntry().decode(held)
    const e = checkedWash(req, ctx, uploads, before.washer)
    Object.assign(e, { washtime: before.washtime, created: before.created })
    checkTakings(ctx, e)
    ctx.save(WASHES, [[e.id, e.encode()]])
  }
}

function heldWash(req: SFSObject, ctx: AreaRequest): WashEntry {
  const held = ctx.records(WASHES).get(String(idOf(req, 'wid')))
  if (!held) throw new ReplyError(NO_SUCH_WASH)
  return new WashEntry().decode(held)
}

export interface SentReceipt {
  businessId: number
  wid: number
  data: Record<string, unknown>
}

const outboxes = new WeakMap<DemoCompany, SentReceipt[]>()

/** The receipts a company's car washes were asked to send, oldest first (the last 100). */
export function sentReceipts(company: DemoCompany): SentReceipt[] {
  let list = outboxes.get(company)
  if (!list) outboxes.set(company, (list = []))
  return list
}

export function sendReceipt(company: DemoCompany) {
  return (req: SFSObject, ctx: AreaRequest): void => {
    const e = heldWash(req, ctx)
    const text = textOf(req, 'data')
    if (Buffer.byteLength(text, 'utf8') > MAX_RECEIPT_BYTES) throw new ReplyError(BAD_RECEIPT)
    let data: unknown
    try {
      data = JSON.parse(text)
    } catch {
      throw new ReplyError(BAD_RECEIPT)
    }
    if (typeof data !== 'object' || data === null || Array.isArray(data)) throw new ReplyError(BAD_RECEIPT)
    const fields = data as Record<string, unknown>
    if (fields.receiptNumber !== `w-#${e.id}`) throw new ReplyError(BAD_RECEIPT)
    if (typeof fields.name !== 'string' || fields.name.trim() === '') throw new ReplyError(RECEIPT_NAME_NEEDED)
    const outbox = sentReceipts(company)
    outbox.push({ businessId: ctx.business.id, wid: e.id, data: fields })
    if (outbox.length > 100) outbox.shift()
  }
}

export function updatePayment(req: SFSObject, ctx: AreaRequest): void {
  const e = heldWash(req, ctx)
  e.is_paid = req.getBool('isPaid') ?? false
  ctx.save(WASHES, [[e.id, e.encode()]])
}

function checkService(change: RecordChange): void {
  if (!change.item) return
  checkMoneyFields(change.item, ['price'])
  const s = new WashService().decode(change.item)
  if (s.name.trim() === '' || !(Number.isFinite(s.price) && s.price >= 0)) throw new ReplyError(PRICE_NEEDED)
}

function checkWasher(change: RecordChange): void {
  if (change.item && new Washer().decode(change.item).name.trim() === '') throw new ReplyError(WASHER_NAME_NEEDED)
}

export function carwashCollectionRules(): Record<string, CollectionRule> {
  return {
    [WASHES]: { dateField: 'washtime' },
    [SERVICES]: { crud: true, check: checkService },
    [WASHERS]: { crud: true, check: checkWasher },
  }
}

/** The car-wash business (module type SUITE_USER_CARWASH) with its photos in the upload store. */
export function installCarwash(peer: AreaHost, now: () => Date = () => new Date()): void {
  const photos: SeededWashPhoto[] = []
  installArea(peer, {
    moduleType: ModuleType.SUITE_USER_CARWASH,
    seed: (business, company) => photos.push(...seedCarwash(business, company)),
    collections: carwashCollectionRules(),
    requests: {
      [MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL]: createWash(peer.uploads, now),
      [MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL]: updateWash(peer.uploads),
      [MessageCode.MESSAGE_ADMIN_CARWASH_USER_RECEIPT]: sendReceipt(peer.company),
      [MessageCode.MESSAGE_ADMIN_CARWASH_PAYMENT_UPDATE]: updatePayment,
    },
  })
  // The demo washes' pictures are in the upload store, as an upload from the page would put them.
  const pictures = new Map<string, Buffer>()
  for (const p of photos) {
    let picture = pictures.get(p.item)
    if (!picture) {
      const bytes = washPicture(p.item)
      pictures.set(p.item, (picture = Buffer.from(bytes.buffer, bytes.byteOffset, bytes.byteLength)))
    }
    peer.uploads?.files.set(`${p.businessId}/${p.fileName}`, picture)
  }
}
