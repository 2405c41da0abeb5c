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
import { RentPayment } from '../../../web/rentals/records'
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
      // Peter: an opening of 2,400 and February's and March's 18,000, one of them paid; Mary paid both her months of 22,000.
      [4, '0711222333', 'Dear Peter Kamau of Block A A4, balance 20,400.00, phone 0711222333, on 2026-03-15. {rent}'],
      [7, '0711444555', 'Dear Mary Achieng of Block B B2, balance 0.00, phone 0711444555, on 2026-03-15. {rent}'],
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
    // June 2024 of Block A holds only these: three of its own, one of Block B and one of July beside them.
    const col = peer.company.collectionsOf(RENTALS).get('payments')!
    if (col.kind !== 'records') throw new Error('no payments held')
    const pay = (id: number, bid: number, amount: number, received: string, code: string) =>
      col.records.set(String(id), Object.assign(new RentPayment(), { id, pid: 3, bid, hid: 11, uid: 4, amount, created: received, received, name: 'PETER KAMAU', code }).encode())
    pay(9_001, 1, 10_000.1, '2024-06-05 09:00:00', 'SF1AAAAAA1')
    pay(9_002, 1, 19.99, '2024-06-30 23:59:59', 'SF1AAAAAA3')
    pay(9_003, 1, 0.29, '2024-06-01 00:00:00', 'SF1AAAAAA2')
    pay(9_004, 2, 500, '2024-06-10 09:00:00', 'SF1BBBBBB1')
    pay(9_005, 1, 700, '2024-07-01 00:00:00', 'SF1AAAAAA4')
    const reply = last(await c.request(kra({ year: 2024, month: 6 })))
    expect(reply).toMatchObject({ status: true, filename: 'KRA_RA-A_2024_06.xlsx' })
    const files = unzip(base64ToBytes(reply.report as string))
    expect([...files.keys()]).toEqual(['[Content_Types].xml', '_rels/.rels', 'xl/workbook.xml', 'xl/_rels/workbook.xml.rels', 'xl/worksheets/sheet1.xml'])
    const sheet = files.get('xl/worksheets/sheet1.xml')!
    const rows = [...sheet.matchAll(/<row r="\d+">(.*?)<\/row>/g)].map((m) => [...m[1].matchAll(/<(?:v|t[^>]*)>(.*?)<\/(?:v|t)>/g)].map((x) => x[1]))
    expect(rows).toEqual([
      ['Rental income: Block A', '2024-06'],
      ['Date received', 'Transaction code', 'Paid by', 'Amount (KES)'],
      ['2024-06-01 00:00:00', 'SF1AAAAAA2', 'PETER KAMAU', '0.29'],
      ['2024-06-05 09:00:00', 'SF1AAAAAA1', 'PETER KAMAU', '10000.1'],
      ['2024-06-30 23:59:59', 'SF1AAAAAA3', 'PETER KAMAU', '19.99'],
      // 0.29 + 10,000.10 + 19.99
      ['Total', '', '', '10020.38'],
    ])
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
