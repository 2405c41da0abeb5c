// The stand-in's invoices and quotes: WhatsApp sends checked and recorded,
// an edited quote saved only when its total follows from its lines, a quote
// converted into a sale only while a session is live, and the demo records.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { sfsToJson } from '../../../web/foundation/sfs/json'
import { PosCustomer, PosProduct, PosTicket, TicketDetails } from '../../../web/pos/core/records/index'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { BAD_PHONE, NO_SESSION_FOR_SALE, OPENING_DEBT_CUSTOMER, QUOTE_NOT_FOUND, QUOTE_TOTAL_OFF, RECORD_NOT_FOUND, TOTALS_OFF, whatsAppSendsOf } from './index'

const stand = peerPerTest()
const SHOP = 2
const MANAGER = 2

const shop = (): Promise<Peer> => stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })

function records(peer: Peer, name: string): Map<string, import('../../../web/foundation/sfs/index').SFSObject> {
  const col = peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}
const decoded = (peer: Peer, name: string) => [...records(peer, name).values()].map((o) => new PosTicket().decode(o))
const pushedKeys = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined).flatMap((p) => (p.updates as Json[]).map((u) => u.k))

/** The newest seeded quote with a line in grams on a kilogram product. */
function gramQuote(peer: Peer): PosTicket {
  const products = records(peer, 'products')
  const q = decoded(peer, 'invoices')
    .sort((a, b) => b.id - a.id)
    .find((t) => [...TicketDetails.fromBytes(t.details).items.values()].some((i) => i.unittype === 'g' && new PosProduct().decode(products.get(String(i.id))!).baseunit === 'kg'))
  if (!q) throw new Error('no quote in grams')
  return q
}

describe('the demo records of the invoices and ledgers pages', () => {
  it('hold quotes in grams on kilogram products and a customer with an opening debt of 500', async () => {
    const peer = await shop()
    expect(gramQuote(peer).total).toBeGreaterThan(0)
    const kamau = [...records(peer, 'customers').values()].map((o) => new PosCustomer().decode(o)).find((c) => c.name === OPENING_DEBT_CUSTOMER)!
    expect(kamau.debt).toBe(500)
    expect(decoded(peer, 'tickets').filter((t) => t.cid === kamau.id)).toHaveLength(2)
  })
})

describe('2016 send by WhatsApp', () => {
  it.each([
    ['a quote to an international number', 'quote', '+254712345678', null],
    ['a ticket to a local number', 'ticket', '0712345678', null],
    ['a number of 9 digits', 'quote', '071234567', BAD_PHONE],
    ['a number with a space', 'quote', '+254 712345678', BAD_PHONE],
    ['a record not held', 'none', '+254712345678', RECORD_NOT_FOUND],
  ])('%s', async (_, which, phone, error) => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const id = which === 'quote' ? gramQuote(peer).id : which === 'ticket' ? decoded(peer, 'tickets')[0].id : 999_999
    const reply = await c.reply({ c: MessageCode.MESSAGE_POS_SEND_INVOICE_WHATSAPP, b: SHOP, invoiceId: id, phoneNumber: phone })
    if (error) {
      expect(reply).toMatchObject({ status: false, error })
      expect(whatsAppSendsOf(peer.company)).toHaveLength(0)
    } else {
      expect(reply.status).toBe(true)
      expect(whatsAppSendsOf(peer.company)).toEqual([expect.objectContaining({ invoiceId: id, phoneNumber: phone, uid: MANAGER })])
    }
  })
})

describe('2018 save an edited quote', () => {
  const edited = (q: PosTicket, total: number) => {
    const d = TicketDetails.fromBytes(q.details)
    const [first] = d.items.values()
    first.quantity = first.quantity * 2
    first.total = Math.round(first.quantity * first.unit * 100) / 100
    const lines = [...d.items.values()].reduce((s, i) => s + Math.round(i.total * 100), 0) / 100
    const t = Object.assign(new PosTicket(), { ...q, total: total === 0 ? lines : total, details: d.toBytes() })
    return { json: sfsToJson(t.encode()) as Json, lines, first }
  }

  it('keeps a quote whose total follows from its lines and pushes it', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const q = gramQuote(peer)
    const { json, lines, first } = edited(q, 0)
    const frames = await c.request({ c: MessageCode.MESSAGE_POS_UPDATE_INVOICE, b: SHOP, invoice: json })
    expect(frames.at(-1)!.status).toBe(true)
    expect(pushedKeys(frames)).toEqual(['invoices'])
    const kept = new PosTicket().decode(records(peer, 'invoices').get(String(q.id))!)
    expect(kept).toMatchObject({ id: q.id, total: lines, created: q.created, uid: q.uid })
    expect(TicketDetails.fromBytes(kept.details).items.get(first.id)?.quantity).toBe(first.quantity)
  })

  it('refuses a total that does not follow from the lines, and a quote not held', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const q = gramQuote(peer)
    const { json, lines } = edited(q, 0)
    const before = records(peer, 'invoices').get(String(q.id))
    // A cent off is refused too: the total must follow to the cent.
    for (const [total, error] of [[lines + 5, TOTALS_OFF], [lines + 0.01, QUOTE_TOTAL_OFF]] as const) {
      const off = await c.request({ c: MessageCode.MESSAGE_POS_UPDATE_INVOICE, b: SHOP, invoice: { ...json, total } })
      expect(off.at(-1)).toMatchObject({ status: false, error })
      expect(pushedKeys(off)).toEqual([])
    }
    expect(records(peer, 'invoices').get(String(q.id))).toBe(before)
    expect(await c.reply({ c: MessageCode.MESSAGE_POS_UPDATE_INVOICE, b: SHOP, invoice: { ...json, id: 999_999 } })).toMatchObject({ status: false, error: QUOTE_NOT_FOUND })
  })
})

describe('2031 convert a quote into a sale', () => {
  it('makes the next ticket of the live session and takes the quote off the quotes', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    const q = gramQuote(peer)
    const next = Math.max(...decoded(peer, 'tickets').map((t) => t.id)) + 1
    const balance = () => new PosCustomer().decode(records(peer, 'customers').get(String(q.cid))!).balance
    const owedBefore = balance()
    const frames = await c.request({ c: MessageCode.MESSAGE_POS_CONVERT_QUOTE, b: SHOP, invoiceId: q.id })
    expect(frames.at(-1)!.status).toBe(true)
    // The customer now owes the unpaid ticket.
    expect(pushedKeys(frames)).toEqual(['tickets', 'customers', 'invoices'])
    expect(balance()).toBeCloseTo(owedBefore - q.total, 2)
    expect(records(peer, 'invoices').has(String(q.id))).toBe(false)
    expect(new PosTicket().decode(records(peer, 'tickets').get(String(next))!)).toMatchObject({ id: next, cid: q.cid, total: q.total, status: 0 })
  })

  it('is refused with no live session, and the quote stays', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, MANAGER)
    expect((await c.request({ c: MessageCode.MESSAGE_POS_STOP_SESSION, b: SHOP })).at(-1)!.status).toBe(true)
    const q = gramQuote(peer)
    expect(await c.reply({ c: MessageCode.MESSAGE_POS_CONVERT_QUOTE, b: SHOP, invoiceId: q.id })).toMatchObject({ status: false, error: NO_SESSION_FOR_SALE })
    expect(records(peer, 'invoices').has(String(q.id))).toBe(true)
  })
})
