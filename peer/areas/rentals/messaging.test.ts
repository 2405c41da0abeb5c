// The rental stand-in's messages and returns: one message to chosen tenants
// with its placeholders filled per tenant, refused whole on a bad list or
// message; the generic rule of SMS templates; and the monthly workbook of a
// building, checked inside, with the test control of its next reply.
import { describe, expect, it } from 'vitest'
import { inflateRawSync } from 'node:zlib'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { StoreOp } from '../../../web/foundation/business/types'
import { base64ToBytes } from '../../../web/foundation/sfs/base64'
import { seedDemoCompany } from '../../seed'
import { fixedToday, peerPerTest, type Json } from '../../testing/testPeer'
import {
  BAD_MONTH, BAD_YEAR, KRA_BUILDING_NOT_FOUND, MESSAGE_REQUIRED, MESSAGE_TOO_LONG, NO_RECIPIENTS, REPEATED_RECIPIENT, TEMPLATE_MESSAGE_TOO_LONG,
  TEMPLATE_NAME_TOO_LONG, UNKNOWN_TENANT, bulkSmsOutbox, setNextKraReply,
} from './index'

const stand = peerPerTest()
const RENTALS = 3
fixedToday(new Date(2026, 2, 15, 12, 0, 0))
const start = () => stand.start({ company: seedDemoCompany(new Date()) })
const last = (frames: Json[]) => frames.at(-1)!
const bulk = (users: number[], message: string) => ({ c: MessageCode.MESSAGE_ADMIN_TENANT_BULK_SMS, b: RENTALS, users, message })
const kra = (over: Json = {}) => ({ c: MessageCode.MESSAGE_ADMIN_TENANT_KRA_EXCEL_REPORT, b: RENTALS, month: 3, year: 2026, bid: 1, ...over })

/** The files of a ZIP archive, by name. */
function unzip(bytes: Uint8Array): Map<string, string> {
  const b = Buffer.from(bytes)
  const out = new Map<string, string>()
  for (let at = 0; b.readUInt32LE(at) === 0x04034b50; ) {
    const method = b.readUInt16LE(at + 8)
    const size = b.readUInt32LE(at + 18)
    const nameLength = b.readUInt16LE(at + 26)
    const start = at + 30 + nameLength + b.readUInt16LE(at + 28)
    const body = b.subarray(start, start + size)
    out.set(b.subarray(at + 30, at + 30 + nameLength).toString('utf8'), (method === 8 ? inflateRawSync(body) : body).toString('utf8'))
    at = start + size
  }
  return out
}

describe('one message to chosen tenants', () => {
  it('fills the placeholders per tenant into the outbox', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    expect(last(await c.request(bulk([4, 7], '  Dear {name} of {building} {unit}, balance {balance}, phone {phone}, on {date}. {rent} ')))).toMatchObject({ status: true })
    expect(bulkSmsOutbox(peer.company).map((m) => [m.tenantId, m.phone, m.text])).toEqual([
      [4, '0711222333', expect.stringMatching(/^Dear Peter Kamau of Block A A4, balance [\d,.]+, phone 0711222333, on 2026-03-15\. \{rent\}$/)],
      [7, '0711444555', expect.stringMatching(/^Dear Mary Achieng of Block B B2, /)],
    ])
  })

  it.each([
    ['no tenants', [], 'Hello', NO_RECIPIENTS],
    ['a tenant twice', [4, 4], 'Hello', REPEATED_RECIPIENT],
    ['a tenant of no business of ours', [4, 999], 'Hello', UNKNOWN_TENANT],
    ['a blank message', [4], '   ', MESSAGE_REQUIRED],
    ['721 characters', [4], 'x'.repeat(721), MESSAGE_TOO_LONG],
  ])('refuses %s and sends nothing', async (_, users, message, error) => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    expect(last(await c.request(bulk(users, message)))).toMatchObject({ status: false, error })
    expect(bulkSmsOutbox(peer.company)).toEqual([])
  })

  it('takes 720 characters, counting an emoji as one', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    expect(last(await c.request(bulk([4], '😀'.repeat(720))))).toMatchObject({ status: true })
    expect(bulkSmsOutbox(peer.company)).toHaveLength(1)
  })
})

describe('SMS templates by the generic edit', () => {
  const upsert = (item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b: RENTALS, command: StoreOp.STORE_UPSERT, key: 'smsTemplates', item: { id: 0, ...item } })
  it.each([
    ['a name of 80 characters', { name: 'n'.repeat(80), message: 'Hi {name}' }, null],
    ['a message of 720 characters', { name: 'Long', message: 'm'.repeat(720) }, null],
    ['a name of 81 characters', { name: 'n'.repeat(81), message: 'Hi' }, TEMPLATE_NAME_TOO_LONG],
    ['a message of 721 characters', { name: 'Long', message: 'm'.repeat(721) }, TEMPLATE_MESSAGE_TOO_LONG],
  ])('%s', async (_, item, error) => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    expect(last(await c.request(upsert(item)))).toMatchObject(error ? { status: false, error } : { status: true })
  })
})

describe('the monthly workbook of a building', () => {
  it('holds one row per rent payment of that building and month, and their total', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    // The month of the building's newest payment, whatever today's date.
    const col = peer.company.collectionsOf(RENTALS).get('payments')!
    const held = col.kind === 'records' ? [...col.records.values()].filter((p) => p.getLong('bid') === 1) : []
    const newest = held.map((p) => p.getUtfString('received') ?? '').sort().at(-1)!
    const [year, month] = [Number(newest.slice(0, 4)), Number(newest.slice(5, 7))]
    const reply = last(await c.request(kra({ year, month })))
    expect(reply).toMatchObject({ status: true, filename: `KRA_RA-A_${year}_${newest.slice(5, 7)}.xlsx` })
    const files = unzip(base64ToBytes(reply.report as string))
    expect([...files.keys()]).toEqual(['[Content_Types].xml', '_rels/.rels', 'xl/workbook.xml', 'xl/_rels/workbook.xml.rels', 'xl/worksheets/sheet1.xml'])
    const sheet = files.get('xl/worksheets/sheet1.xml')!
    const rows = [...sheet.matchAll(/<row r="\d+">(.*?)<\/row>/g)].map((m) => [...m[1].matchAll(/<(?:v|t[^>]*)>(.*?)<\/(?:v|t)>/g)].map((x) => x[1]))
    const expected = held.filter((p) => (p.getUtfString('received') ?? '').startsWith(newest.slice(0, 7)))
    expect(expected.length).toBeGreaterThan(0)
    expect(rows.slice(2, -1).map((r) => r[1]).sort()).toEqual(expected.map((p) => p.getUtfString('code')).sort())
    const total = expected.reduce((s, p) => s + (p.getDouble('amount') ?? 0), 0)
    expect(rows.at(-1)).toEqual(['Total', '', '', String(total)])
  })

  it.each([
    ['month 0', { month: 0 }, BAD_MONTH],
    ['month 13', { month: 13 }, BAD_MONTH],
    ['next year', { year: 2027 }, BAD_YEAR],
    ['eleven years ago', { year: 2015 }, BAD_YEAR],
    ['no building', { bid: 0 }, KRA_BUILDING_NOT_FOUND],
    ['a building of no business of ours', { bid: 99 }, KRA_BUILDING_NOT_FOUND],
  ])('refuses %s', async (_, over, error) => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    expect(last(await c.request(kra(over)))).toMatchObject({ status: false, error })
  })

  it('answers the next request once with the name or the error a test sets', async () => {
    const peer = await start()
    const c = await stand.signedIn(peer)
    setNextKraReply(peer.company, { filename: '../Rent Jan.xlsx' })
    expect(last(await c.request(kra()))).toMatchObject({ status: true, filename: '../Rent Jan.xlsx' })
    setNextKraReply(peer.company, { error: 'The tax service is down.' })
    expect(last(await c.request(kra()))).toMatchObject({ status: false, error: 'The tax service is down.' })
    expect(last(await c.request(kra()))).toMatchObject({ status: true, filename: expect.stringMatching(/^KRA_RA-A_/) })
  })
})
