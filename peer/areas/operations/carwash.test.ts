// The car wash on the stand-in: its seed, a wash recorded and corrected
// against the price list, the washers and the uploads, a receipt checked and
// kept, the payment status set, and the price list's own checks.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StoreOp } from '../../../web/foundation/business/types'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import { METER_PHOTOS } from '../../media/meterPhotos'
import { WASH_PICTURE_HEIGHT, WASH_PICTURE_WIDTH, drawWashPicture, washPicture, washPictureKind } from './washPictures'
import { startPeer } from '../../server'
import {
  BAD_RECEIPT, NAME_NEEDED, NOT_ENOUGH_PAID, NO_SUCH_SERVICE, NO_SUCH_WASH, NO_SUCH_WASHER, PAYABLE_MISMATCH, PHOTO_NOT_FOUND,
  PRICE_NEEDED, RECEIPT_NAME_NEEDED, sentReceipts,
} from './carwash'

const stand = peerPerTest()
const WASH = 7
const WASHER_USER = 4
// The price list is the car wash's settings, which the washer may not change.
const MANAGER_USER = 2

async function client(uid = WASHER_USER) {
  await stand.start({ company: seedDemoCompany(new Date(2026, 2, 15, 12, 0, 0)) })
  const c = await stand.signedIn(stand.peer, uid)
  const cols = stand.peer.company.collectionsOf(WASH)
  const held = (name: string) => {
    const col = cols.get(name)
    return col?.kind === 'records' ? col.records : new Map()
  }
  const photo = [...held('washManual').values()][0].getUtfString('photo') as string
  const send = async (code: number, body: Json, name = 'washManual') => {
    const frames = await c.request({ c: code, b: WASH, ...body })
    const pushed = frames.slice(0, -1).flatMap((f: Json) => (f.updates ?? []).filter((u: Json) => u.k === name).flatMap((u: Json) => Object.values(u.p)))
    return { error: frames[frames.length - 1].error as string | undefined, pushed: pushed as Json[] }
  }
  return { send, held, photo }
}

describe('the car wash on the stand-in', () => {
  it('seeds the price list, the washers and a month of washes with stored photos', async () => {
    const { held } = await client()
    const services = [...held('washServices').values()]
    expect(services.map((s) => s.getLong('id'))).toEqual([1, 2, 3, 4, 5, 6, 7])
    expect(services.filter((s) => s.getBool('enabled') === false).length).toBe(1)
    expect([...held('washWashers').values()].map((w) => w.getBool('enabled'))).toEqual([true, true, true, false])
    const washes = [...held('washManual').values()]
    const days = new Set(washes.map((w) => (w.getUtfString('washtime') ?? '').slice(0, 10)))
    expect(days.has('2026-03-15') && days.has('2026-02-13')).toBe(true)
    expect(washes.some((w) => w.getBool('is_paid') === false)).toBe(true)
    const meterPictures = Object.values(METER_PHOTOS).map((b64) => Buffer.from(b64, 'base64'))
    for (const w of washes) {
      const m = /^\/uploads\/7\/(wash-\d+-[0-9a-f]{32}\.webp)$/.exec(w.getUtfString('photo') ?? '')
      expect(m && stand.peer.uploads.files.has(`7/${m[1]}`), w.getUtfString('photo')).toBe(true)
      // the photo is the picture of the washed item, never a water meter's
      const stored = stand.peer.uploads.files.get(`7/${m![1]}`)!
      expect(Buffer.compare(Buffer.from(stored), Buffer.from(washPicture(w.getUtfString('name') ?? ''))), w.getUtfString('name')).toBe(0)
      expect(meterPictures.some((p) => Buffer.compare(p, Buffer.from(stored)) === 0)).toBe(false)
    }
  })

  it.each([
    ['KCA 123X', 'car'],
    ['KMEB 204P', 'car'],
    ['Blue Mat', 'mat'],
    ['Red Carpet', 'mat'],
    ['Mountain Bike', 'bike'],
  ])('draws %s as a %s, a lossless WebP of the picture size', (name, kind) => {
    expect(washPictureKind(name)).toBe(kind)
    const webp = Buffer.from(washPicture(name))
    expect([webp.toString('ascii', 0, 4), webp.toString('ascii', 8, 16)]).toEqual(['RIFF', 'WEBPVP8L'])
    // VP8L header: 14-bit width − 1, then 14-bit height − 1
    const bits = webp.readUInt32LE(21)
    expect([(bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1]).toEqual([WASH_PICTURE_WIDTH, WASH_PICTURE_HEIGHT])
  })

  it('gives every stand-in the same pictures as a fresh drawing, each its own bytes', async () => {
    const at = new Date(2026, 2, 15, 12, 0, 0)
    const [a, b] = [await startPeer({ company: seedDemoCompany(at) }), await startPeer({ company: seedDemoCompany(at) })]
    try {
      const pictures = (p: typeof a) => [...p.uploads.files].filter(([key]) => /^7\/wash-/.test(key))
      const [inA, inB] = [pictures(a), pictures(b)]
      expect(inA.length).toBeGreaterThan(0)
      expect(inB.map(([key]) => key)).toEqual(inA.map(([key]) => key))
      const washes = a.company.collectionsOf(WASH).get('washManual')
      const names = new Map((washes?.kind === 'records' ? [...washes.records.values()] : []).map((w) => [
        (w.getUtfString('photo') ?? '').replace('/uploads/', ''), w.getUtfString('name') ?? '',
      ]))
      for (const [key, bytes] of inA) {
        const fresh = Buffer.from(drawWashPicture(names.get(key)!))
        expect([Buffer.compare(bytes, fresh), Buffer.compare(b.uploads.files.get(key)!, fresh)], key).toEqual([0, 0])
      }
      // one stand-in's change to its stored picture reaches neither the other nor a later start
      const [key, bytes] = inA[0]
      const before = Buffer.from(b.uploads.files.get(key)!)
      bytes.fill(0)
      expect(Buffer.compare(b.uploads.files.get(key)!, before)).toBe(0)
      expect(Buffer.compare(Buffer.from(washPicture(names.get(key)!)), before)).toBe(0)
    } finally {
      await Promise.all([a.close(), b.close()])
    }
  })

  it('records a wash with the service time, refusing what does not add up, and corrects it keeping its times', async () => {
    const { send, photo } = await client()
    const wash = { name: ' KCA 123X ', washer: 1, services: '1,3', payable_amount: 800, paid_amount: 800, photo, is_paid: true }
    for (const [change, error] of [
      [{ name: '  ' }, NAME_NEEDED],
      [{ washer: 4 }, NO_SUCH_WASHER],
      [{ washer: 99 }, NO_SUCH_WASHER],
      [{ services: '1,99' }, NO_SUCH_SERVICE],
      [{ services: '' }, NO_SUCH_SERVICE],
      [{ payable_amount: 700 }, PAYABLE_MISMATCH],
      [{ paid_amount: 799.99 }, NOT_ENOUGH_PAID],
      [{ photo: photo.replace('/7/', '/4/') }, PHOTO_NOT_FOUND],
      [{ photo: '/uploads/7/wash-1-00000000000000000000000000000000.webp' }, PHOTO_NOT_FOUND],
    ] as const) {
      expect((await send(MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL, { model: { ...wash, ...change } })).error, JSON.stringify(change)).toBe(error)
    }
    const made = await send(MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL, { model: wash })
    expect(made.error).toBeUndefined()
    const saved = made.pushed[0]
    expect([saved.name, saved.services, saved.washtime !== '', saved.washtime === saved.created]).toEqual(['KCA 123X', '1,3', true, true])

    const fixed = await send(MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL, { model: { ...saved, name: 'KCA 124X', washtime: '', created: '' } })
    expect(fixed.pushed.map((w) => [w.id, w.name, w.washtime, w.created])).toEqual([[saved.id, 'KCA 124X', saved.washtime, saved.created]])
    expect((await send(MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL, { model: { ...saved, id: 9999 } })).error).toBe(NO_SUCH_WASH)
    // A wash by a washer who has since left can still be corrected, but not moved to one.
    const byLeaver = { ...saved, washer: 4 }
    const col = stand.peer.company.collectionsOf(WASH).get('washManual')
    if (col?.kind === 'records') col.records.get(String(saved.id))!.putLong('washer', 4)
    expect((await send(MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL, { model: { ...byLeaver, paid_amount: 900 } })).pushed.map((w) => [w.washer, w.paid_amount])).toEqual([[4, 900]])
    if (col?.kind === 'records') col.records.get(String(saved.id))!.putLong('washer', 1)
    expect((await send(MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL, { model: byLeaver })).error).toBe(NO_SUCH_WASHER)
  })

  it('takes a receipt of a known wash with its number and a name, and sets the payment status', async () => {
    const { send } = await client()
    const receipt = (wid: number, data: unknown) => send(MessageCode.MESSAGE_ADMIN_CARWASH_USER_RECEIPT, { wid, data: typeof data === 'string' ? data : JSON.stringify(data) })
    expect((await receipt(57, { receiptNumber: 'w-#57', name: 'Jane' })).error).toBeUndefined()
    expect(sentReceipts(stand.peer.company).map((r) => [r.businessId, r.wid, r.data.name])).toEqual([[WASH, 57, 'Jane']])
    for (const [wid, data, error] of [
      [9999, { receiptNumber: 'w-#9999', name: 'Jane' }, NO_SUCH_WASH],
      [57, { receiptNumber: 'w-#58', name: 'Jane' }, BAD_RECEIPT],
      [57, { receiptNumber: 'w-#57', name: ' ' }, RECEIPT_NAME_NEEDED],
      [57, '{not json', BAD_RECEIPT],
      [57, { receiptNumber: 'w-#57', name: 'Jane', pad: 'x'.repeat(17_000) }, BAD_RECEIPT],
    ] as const) {
      expect((await receipt(wid, data)).error, String(wid)).toBe(error)
    }
    const paid = await send(MessageCode.MESSAGE_ADMIN_CARWASH_PAYMENT_UPDATE, { wid: 7, isPaid: true })
    expect(paid.pushed.map((w) => [w.id, w.is_paid])).toEqual([[7, true]])
    expect((await send(MessageCode.MESSAGE_ADMIN_CARWASH_PAYMENT_UPDATE, { wid: 0, isPaid: true })).error).toBe(NO_SUCH_WASH)
  })

  it('keeps services with a name and a price of 0 or more', async () => {
    const { send } = await client(MANAGER_USER)
    const upsert = (item: Json) => send(MessageCode.MESSAGE_STORE_CRUD_REQUEST, { command: StoreOp.STORE_UPSERT, key: 'washServices', item }, 'washServices')
    expect((await upsert({ id: 0, name: 'Tyre Shine', price: 0, enabled: true })).pushed.map((s) => [s.name, s.price])).toEqual([['Tyre Shine', 0]])
    expect((await upsert({ id: 0, name: ' ', price: 100, enabled: true })).error).toBe(PRICE_NEEDED)
    expect((await upsert({ id: 0, name: 'Odd', price: -1, enabled: true })).error).toBe(PRICE_NEEDED)
  })
})
