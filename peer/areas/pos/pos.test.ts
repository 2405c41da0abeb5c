// The point of sale of the stand-in: the demo supermarket as initialisation
// sends it (and its older months by range), the sidebar permissions, sales
// accepted and refused, stock and session totals after a sale, the pushes
// before the reply, receipts by the settings, quotes and reprints.
import { describe, expect, it } from 'vitest'
import { SFSObject, sfsToJson } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import {
  PosProduct,
  PosSession,
  PosSettings,
  PosTicket,
  SessionDetails,
  StockSheet,
  StockSheetDetails,
  TicketDetails,
  TicketItem,
} from '../../../web/pos/core/records/index'
import { decodeTicketDetails } from '../../../web/pos/core/ticketBuilding'
import type { ReceiptData } from '../../../web/pos/core/receipts/receiptData'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { NOT_FOR_THIS_BUSINESS } from '../area'
import { LOOSE_GOODS } from './inventory'
import { PRODUCTS } from './catalogue'
import { LIVE_DAYS, SIDEBAR_PERMISSIONS } from './seed'
import {
  BAD_DISCOUNT,
  BAD_DRAWER_ENTRY,
  BAD_QUANTITY,
  EMPTY_TICKET,
  NEGATIVE_AMOUNT,
  NO_OPEN_SESSION,
  PRODUCT_NOT_ON_SALE,
  QUOTE_PAID,
  TICKET_NOT_FOUND,
  TOTALS_OFF,
  UNKNOWN_CUSTOMER,
  UNKNOWN_METHOD,
  UNREADABLE_TICKET,
  posOf,
  runPosControl,
} from './index'

const stand = peerPerTest()
const SHOP = 2
const SALE = MessageCode.MESSAGE_POS_CREATE_TICKET
const MILK = 101 // Fresh Milk 500ml, 65
const SUGAR = 301 // Sugar by the kg, 180
const CHEESE = 106 // Cheddar Cheese 200g, 450, none in stock
const GHEE = 109 // withdrawn from sale
const CASH = 1
const TILL = 2

/** A stand-in whose company was made at noon on 15 January 2026, local time. */
async function shop(): Promise<Peer> {
  return stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
}

const reply = (frames: Json[]) => frames[frames.length - 1]
const pushes = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined)
const updatesOf = (frames: Json[]) => pushes(frames).flatMap((p) => p.updates as Json[])

/** A record held by the stand-in, read back. */
function held<R extends { decode(o: SFSObject): R }>(peer: Peer, name: string, key: number | string, make: () => R): R {
  const col = peer.company.collectionsOf(SHOP).get(name)
  const record = col?.kind === 'records' ? col.records.get(String(key)) : col?.record
  if (!record) throw new Error(`${name} ${key} not held`)
  return make().decode(record)
}

function activeSessionId(peer: Peer): number {
  const col = peer.company.collectionsOf(SHOP).get('activeSession')
  return col?.kind === 'dict' ? (col.record.getLong('session') ?? 0) : 0
}

interface TicketSpec {
  lines?: [number, number, number, number?][] // product, quantity, unit price, line total (quantity × price when left out)
  payments?: [number, number][]
  discount?: number
  tax?: number
  total?: number
  cid?: number
  bytes?: Uint8Array
}

/** A till's ticket as the client sends it. */
function ticketJson(spec: TicketSpec): Json {
  const lines = spec.lines ?? [[MILK, 2, 65], [SUGAR, 1.5, 180]]
  const details = new TicketDetails()
  let subtotal = 0
  for (const [id, quantity, unit, total] of lines) {
    const line = total ?? Math.round(quantity * unit * 100) / 100
    subtotal += quantity * unit
    details.items.set(id, Object.assign(new TicketItem(), { id, quantity, unit, unittype: 'pcs', total: line }))
  }
  const discount = spec.discount ?? 0
  const tax = spec.tax ?? 0
  const total = spec.total ?? Math.round((subtotal - discount + tax) * 100) / 100
  for (const [id, amount] of spec.payments ?? [[CASH, total]]) details.payments.set(id, amount)
  const t = Object.assign(new PosTicket(), { cid: spec.cid ?? 1, total, discount, tax, details: spec.bytes ?? details.toBytes() })
  return sfsToJson(t.encode()) as Json
}

const sale = (spec: TicketSpec = {}, extra: Json = {}) => ({ c: SALE, b: SHOP, ticket: ticketJson(spec), ...extra })

describe('the demo supermarket', () => {
  it('initialises with its settings, catalogue, customers and a month of trading, the last session open', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 1)
    const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: SHOP })
    expect(reply(frames).status).toBe(true)
    const col = Object.fromEntries(updatesOf(frames).map((u) => [u.k, u.p]))
    expect(Object.keys(col).sort()).toEqual(
      [
        'activeSession', 'categories', 'customerDeposits', 'customerHoldMovements', 'customerHolds', 'customers', 'deliveries', 'invoices',
        'paymentProviders', 'posSettings', 'products', 'sessions', 'smsTemplates', 'stocksheets', 'supplierPayments', 'suppliers', 'tickets',
      ].sort(),
    )
    expect(col.posSettings).toMatchObject({ businessName: 'Duka Kuu Supermarket', printerName: 'counter', receiptMode: 0 })

    const products = Object.values<Json>(col.products)
    // The catalogue's sixty and the goods kept loose in grams and millilitres.
    expect(products).toHaveLength(60 + LOOSE_GOODS.length)
    expect(new Set(products.map((p) => p.category)).size).toBe(6)
    expect(new Set(products.map((p) => p.sku)).size).toBe(60 + LOOSE_GOODS.length)
    expect(products.map((p) => p.name)).toContain('Fresh Milk 500ml')
    expect(new Set(products.map((p) => p.baseunit))).toEqual(new Set(['pcs', 'kg', 'l', 'g', 'ml']))
    expect(products.filter((p) => !p.enabled).length).toBeGreaterThan(0)
    expect(products.filter((p) => p.enabled && p.quantity === 0).length).toBeGreaterThan(0)
    expect(products.filter((p) => p.quantity > 0 && p.quantity < 5).length).toBeGreaterThan(0)
    // 25 of the sales seed and the walk-in, the one whose debt came from the previous system, one with a zero balance,
    // and two whose older tickets and deposits lie before the month.
    expect(Object.keys(col.customers)).toHaveLength(30)
    expect(col.customers['1'].name).toBe('Walk-in Customer')
    // Providers go out without their PIN fields.
    expect(Object.values<Json>(col.paymentProviders).map((p) => [p.id, p.account4])).toEqual([[CASH, ''], [TILL, '']])

    const sessions = Object.values<Json>(col.sessions).sort((a, b) => a.id - b.id)
    // A session a day, and yesterday's evening session.
    expect(sessions).toHaveLength(LIVE_DAYS + 1)
    expect(sessions.filter((s) => s.status === 0).map((s) => s.id)).toEqual([sessions.at(-1)!.id])
    expect(col.activeSession.session).toBe(sessions.at(-1)!.id)
    expect(Object.keys(col.stocksheets)).toHaveLength(LIVE_DAYS + 1)
    // Nothing older than the month goes out at initialisation.
    const oldest = sessions[0].started
    expect(oldest >= '2025-12-17').toBe(true)
    const tickets = Object.values<Json>(col.tickets)
    expect(tickets.every((t) => t.created >= oldest.slice(0, 10))).toBe(true)
    const perDay = new Map<string, number>()
    for (const t of tickets) perDay.set(t.created.slice(0, 10), (perDay.get(t.created.slice(0, 10)) ?? 0) + 1)
    const fullDays = [...perDay].filter(([day]) => day < '2026-01-15').map(([, n]) => n)
    expect(Math.min(...fullDays)).toBeGreaterThanOrEqual(30)
    expect(Math.max(...fullDays)).toBeLessThanOrEqual(60)
    expect(Object.keys(col.invoices).length).toBeGreaterThan(0)
  })

  it('keeps each day\'s stock sheet in step: a closing is the next opening, and today\'s figures give the stock held', async () => {
    const peer = await shop()
    const sheets = peer.company.collectionsOf(SHOP).get('stocksheets')
    if (sheets?.kind !== 'records') throw new Error('no stock sheets')
    const byId = [...sheets.records.values()].map((r) => new StockSheet().decode(r)).sort((a, b) => a.id - b.id)
    for (let i = 0; i + 1 < byId.length - 1; i++) {
      const today = StockSheetDetails.fromBytes(byId[i].details)
      const next = StockSheetDetails.fromBytes(byId[i + 1].details)
      for (const [id, item] of today.items) {
        expect(item.close, `product ${id}, sheet ${byId[i].id}`).toBeCloseTo(next.items.get(id)!.open, 6)
        expect(item.close).toBeCloseTo(item.open + item.add - item.sold, 6)
      }
    }
    const open = StockSheetDetails.fromBytes(byId.at(-1)!.details)
    for (const p of PRODUCTS) {
      const item = open.items.get(p.id)!
      expect(item.open + item.add - item.sold, p.name).toBeCloseTo(held(peer, 'products', p.id, () => new PosProduct()).quantity, 6)
    }
  })

  it('finds the two older months by range request only', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 1)
    const range = (keys: string[], startDate: string, endDate: string) => ({
      c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
      b: SHOP,
      request: { dataReady: false, dataError: '', keys, searchFields: [], filters: [], existingKeys: [], lastId: 0, pageSize: 0, startDate, endDate },
    })
    const frames = await c.request(range(['tickets', 'sessions', 'stocksheets'], '2025-11-20 00:00:00', '2025-11-20 23:59:59'))
    const got = Object.fromEntries(updatesOf(frames).map((u) => [u.k, Object.values<Json>(u.p)]))
    expect(got.sessions.map((s: Json) => s.started.slice(0, 10))).toEqual(['2025-11-20'])
    expect(got.stocksheets.map((s: Json) => s.session)).toEqual([got.sessions[0].id])
    expect(got.tickets.length).toBeGreaterThanOrEqual(30)
    expect(got.tickets.every((t: Json) => t.created.startsWith('2025-11-20'))).toBe(true)
    const before = await c.request(range(['tickets'], '2025-10-01 00:00:00', '2025-10-16 23:59:59'))
    expect(pushes(before)).toEqual([])
  })

  it('gives the point of sale\'s sidebar permissions to the administrators, and the till and the payments to claim to the cashier', async () => {
    const peer = await shop()
    const names = async (uid: number) => {
      const c = await stand.signedIn(peer, uid)
      const frames = await c.request({ c: MessageCode.MESSAGE_INIT_ADMIN, b: 0 })
      const col = Object.fromEntries(updatesOf(frames).map((u) => [u.k, u.p]))
      const byId = new Map(Object.values<Json>(col.allPermissions).map((p) => [p.id, p]))
      return Object.keys(col.adminPermissions)
        .map((pid) => byId.get(Number(pid)))
        .filter((p) => p && p.business === SHOP && p.name.startsWith('sidebar.'))
        .map((p) => p!.name)
        .sort()
    }
    expect(await names(1)).toEqual([...SIDEBAR_PERMISSIONS].sort())
    expect(await names(3)).toEqual(['sidebar.kiosk.cashier', 'sidebar.payments.transactions'])
  })
})

describe('selling at the till (2003)', () => {
  it.each([
    { name: 'a cash sale', spec: {}, error: null },
    { name: 'a sale paid by till and cash together', spec: { payments: [[TILL, 100], [CASH, 200]] as [number, number][] }, error: null },
    { name: 'a total one cent off', spec: { total: 400.01 }, error: null },
    { name: 'a discount of the whole subtotal', spec: { lines: [[MILK, 1, 65]] as [number, number, number][], discount: 65, payments: [] as [number, number][] }, error: null },
    { name: 'one of a product none is left of', spec: { lines: [[CHEESE, 1, 450]] as [number, number, number][] }, error: null },
    { name: 'a total two cents off', spec: { total: 400.02 }, error: TOTALS_OFF },
    // 19.99 and 3 × 0.29 (0.8699999999999999) sit just below their cents in binary.
    { name: 'a total one cent under a line of 19.99', spec: { lines: [[MILK, 1, 19.99]] as [number, number, number][], total: 19.98 }, error: null },
    { name: 'a total two cents under a line of 19.99', spec: { lines: [[MILK, 1, 19.99]] as [number, number, number][], total: 19.97 }, error: TOTALS_OFF },
    { name: 'a line of 3 at 0.29 given as 0.86', spec: { lines: [[SUGAR, 3, 0.29, 0.86]] as [number, number, number, number][], total: 0.86 }, error: null },
    { name: 'a line of 3 at 0.29 given as 0.85', spec: { lines: [[SUGAR, 3, 0.29, 0.85]] as [number, number, number, number][], total: 0.85 }, error: TOTALS_OFF },
    { name: 'a line whose total is not its quantity times its price', spec: { lines: [[MILK, 2, 65, 140]] as [number, number, number, number][] }, error: TOTALS_OFF },
    { name: 'an unknown product', spec: { lines: [[9999, 1, 10]] as [number, number, number][] }, error: PRODUCT_NOT_ON_SALE },
    { name: 'a product withdrawn from sale', spec: { lines: [[GHEE, 1, 520]] as [number, number, number][] }, error: PRODUCT_NOT_ON_SALE },
    { name: 'a quantity of 0', spec: { lines: [[MILK, 0, 65]] as [number, number, number][] }, error: BAD_QUANTITY },
    { name: 'a negative quantity', spec: { lines: [[MILK, -1, 65]] as [number, number, number][] }, error: BAD_QUANTITY },
    { name: 'a negative price', spec: { lines: [[MILK, 1, -65]] as [number, number, number][] }, error: NEGATIVE_AMOUNT },
    { name: 'an unknown payment method', spec: { payments: [[77, 400]] as [number, number][] }, error: UNKNOWN_METHOD },
    { name: 'a negative payment', spec: { payments: [[CASH, -5]] as [number, number][] }, error: NEGATIVE_AMOUNT },
    { name: 'a discount above the subtotal', spec: { lines: [[MILK, 1, 65]] as [number, number, number][], discount: 66, total: 0 }, error: BAD_DISCOUNT },
    { name: 'a negative discount', spec: { discount: -10 }, error: BAD_DISCOUNT },
    { name: 'an unknown customer', spec: { cid: 999 }, error: UNKNOWN_CUSTOMER },
    { name: 'no items', spec: { lines: [] as [number, number, number][] }, error: EMPTY_TICKET },
    { name: 'details that are not a typed object', spec: { bytes: Uint8Array.from([9, 9, 9]) }, error: UNREADABLE_TICKET },
  ])('$name', async ({ spec, error }) => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 3)
    const before = new Map(PRODUCTS.map((p) => [p.id, held(peer, 'products', p.id, () => new PosProduct()).quantity]))
    const frames = await c.request(sale(spec))
    const r = reply(frames)
    if (error === null) {
      expect(r.status).toBe(true)
      expect(held(peer, 'tickets', r.ticketId, () => new PosTicket()).uid).toBe(3)
    } else {
      expect([r.status, r.error]).toEqual([false, error])
      expect(pushes(frames)).toEqual([])
      for (const p of PRODUCTS) expect(held(peer, 'products', p.id, () => new PosProduct()).quantity).toBe(before.get(p.id))
    }
  })

  it('keeps the sale, lowers the stock (below zero if need be), adds it to the session, and pushes all that before the reply', async () => {
    const peer = await shop()
    const cashier = await stand.signedIn(peer, 3)
    const other = await stand.signedIn(peer, 2)
    const active = held(peer, 'sessions', activeSessionId(peer), () => new PosSession())
    const milk = held(peer, 'products', MILK, () => new PosProduct()).quantity
    const totalsBefore = SessionDetails.fromBytes(active.details).cashiers.get(3)?.total ?? 0
    const frames = await cashier.request(sale({ lines: [[MILK, 2, 65], [CHEESE, 1, 450]], payments: [[TILL, 580]] }))
    expect(frames.map((f) => (f.r === undefined ? 'push' : 'reply'))).toEqual([...Array(pushes(frames).length).fill('push'), 'reply'])
    expect(new Set(updatesOf(frames).map((u) => u.k))).toEqual(new Set(['tickets', 'products', 'sessions', 'stocksheets']))
    const r = reply(frames)
    const ticket = held(peer, 'tickets', r.ticketId, () => new PosTicket())
    expect([ticket.status, ticket.session, ticket.total, ticket.cid]).toEqual([1, active.id, 580, 1])
    expect([...decodeTicketDetails(ticket).items.keys()]).toEqual([MILK, CHEESE])
    expect(held(peer, 'products', MILK, () => new PosProduct()).quantity).toBe(milk - 2)
    expect(held(peer, 'products', CHEESE, () => new PosProduct()).quantity).toBe(-1)
    const after = SessionDetails.fromBytes(held(peer, 'sessions', active.id, () => new PosSession()).details)
    expect(after.cashiers.get(3)!.total).toBe(totalsBefore + 580)
    const sheet = StockSheetDetails.fromBytes(held(peer, 'stocksheets', active.stocksheet, () => new StockSheet()).details)
    const openSheet = held(peer, 'products', CHEESE, () => new PosProduct())
    expect(sheet.items.get(CHEESE)!.open + sheet.items.get(CHEESE)!.add - sheet.items.get(CHEESE)!.sold).toBeCloseTo(openSheet.quantity, 6)
    // Every other session of the business saw the same pushes.
    await expect.poll(() => pushes(other.got).length).toBe(pushes(frames).length)
  })

  // Amounts such as 19.99 and 0.29 are not exact in binary: 19.99 * 100 is
  // 1998.9999999999998, so anything that cuts to cents instead of rounding
  // to the nearest cent loses one.
  const ODD = [[MILK, 1, 19.99], [SUGAR, 3, 0.29, 0.87]] as [number, number, number, number?][]
  it.each([
    { name: 'paid to the cent by till and cash, in amounts not exact in binary', spec: { lines: ODD, total: 20.86, payments: [[TILL, 19.99], [CASH, 0.87]] as [number, number][] }, status: 1, added: { total: 2086, paid: 2086, pending: 0, till: 1999, cash: 87 } },
    { name: 'one cent short of 19.99', spec: { lines: [[MILK, 1, 19.99]] as [number, number, number][], payments: [[CASH, 19.98]] as [number, number][] }, status: 0, added: { total: 1999, paid: 1998, pending: 1, till: 0, cash: 1998 } },
    { name: 'paid in part', spec: { cid: 5, payments: [[CASH, 100]] as [number, number][] }, status: 0, added: { total: 40_000, paid: 10_000, pending: 30_000, till: 0, cash: 10_000 } },
  ])('marks a sale $name as paid or not, and adds it to the cashier\'s figures to the cent', async ({ spec, status, added }) => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 3)
    const sessionId = activeSessionId(peer)
    const cashier = () => SessionDetails.fromBytes(held(peer, 'sessions', sessionId, () => new PosSession()).details).cashiers.get(3)
    const inCents = (x: number | undefined) => Math.round((x ?? 0) * 100)
    const figures = () => {
      const t = cashier()
      return { total: inCents(t?.total), paid: inCents(t?.paid), pending: inCents(t?.pending), till: inCents(t?.payments.get(TILL)), cash: inCents(t?.payments.get(CASH)) }
    }
    const before = figures()
    const r = reply(await c.request(sale(spec)))
    expect(held(peer, 'tickets', r.ticketId, () => new PosTicket()).status).toBe(status)
    const after = figures()
    expect(Object.fromEntries(Object.entries(after).map(([k, v]) => [k, v - before[k as keyof typeof before]]))).toEqual(added)
  })

  it.each([
    { name: 'change within the cash received', drawer: { credit: 50_000, debit: 9_980, note: 'Cash sale; received 500.00; change 99.80' }, error: null },
    { name: 'more change than cash received', drawer: { credit: 1_000, debit: 2_000, note: '' }, error: BAD_DRAWER_ENTRY },
    { name: 'a note over 60 characters', drawer: { credit: 1_000, debit: 0, note: 'x'.repeat(61) }, error: BAD_DRAWER_ENTRY },
    { name: 'a negative amount', drawer: { credit: -1, debit: 0, note: '' }, error: BAD_DRAWER_ENTRY },
  ])('records the cash drawer entry of a sale: $name', async ({ drawer, error }) => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 3)
    const r = reply(await c.request(sale({}, { cashDrawer: drawer })))
    const entries = [...posOf(peer.company)!.drawer.values()].flat()
    if (error === null) {
      expect(r.status).toBe(true)
      expect(entries.map((e) => [e.credit, e.debit, e.note, e.uid, e.kickOk])).toEqual([[drawer.credit, drawer.debit, drawer.note, 3, true]])
    } else {
      expect(r.error).toBe(error)
      expect(entries).toEqual([])
    }
  })

  it('refuses a sale when no session is open', async () => {
    const peer = await shop()
    const active = activeSessionId(peer)
    const sessions = peer.company.collectionsOf(SHOP).get('sessions') as { records: Map<string, SFSObject> }
    sessions.records.set(String(active), Object.assign(new PosSession().decode(sessions.records.get(String(active))!), { status: 1 }).encode())
    const c = await stand.signedIn(peer, 3)
    expect(reply(await c.request(sale()))).toMatchObject({ status: false, error: NO_OPEN_SESSION })
  })

  it('answers only for the point-of-sale business', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 1)
    expect(reply(await c.request({ ...sale(), b: 3 }))).toMatchObject({ status: false, error: NOT_FOR_THIS_BUSINESS })
  })
})

describe('receipts', () => {
  const receiptsOf = (r: Json): ReceiptData[] => (r.receipts as string[]).map((t) => JSON.parse(t))

  it.each([
    { mode: 0, copies: 1, want: [true, false] },
    { mode: 0, copies: 2, want: [true, true, false] },
    { mode: 1, copies: 2, want: [true] },
    { mode: 2, copies: 1, want: [true, false] },
    { mode: 3, copies: 1, want: [] },
  ])('receipt mode $mode with $copies copies: prices shown on $want', async ({ mode, copies, want }) => {
    const peer = await shop()
    const settings = peer.company.collectionsOf(SHOP).get('posSettings') as { record: SFSObject }
    settings.record = Object.assign(new PosSettings().decode(settings.record), { receiptMode: mode, numOfReceipts: copies }).encode()
    const c = await stand.signedIn(peer, 3)
    const r = reply(await c.request(sale()))
    expect(receiptsOf(r).map((d) => d.showPrices)).toEqual(want)
    expect(r.agentPrinted).toBe(false)
  })

  it('builds the receipt from the kept ticket: lines, total, the till\'s instruction and the cashier', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 3)
    const [customer] = receiptsOf(reply(await c.request(sale({ lines: [[MILK, 2, 65], [SUGAR, 1.5, 180]], payments: [[TILL, 400]] }))))
    expect(customer).toMatchObject({
      businessName: 'Duka Kuu Supermarket',
      businessPhone: '0722 000 111',
      products: [
        { name: 'Fresh Milk 500ml', quantity: 2, unitPrice: 65, totalPrice: 130 },
        { name: 'Sugar', quantity: 1.5, unitPrice: 180, totalPrice: 270 },
      ],
      total: 400,
      paymentMode: 2,
      mpesaAccount: '5123456',
      cashier: 'Akinyi Cashier',
      isReprint: false,
    })
    expect(customer.date).toMatch(/^\d{2}\/\d{2}\/\d{4}$/)
  })

  it('a sale with a discount and tax carries both, so its lines, less the discount, plus the tax, make its total', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 3)
    const [customer] = receiptsOf(reply(await c.request(sale({ lines: [[MILK, 2, 65], [SUGAR, 1, 180]], discount: 20, tax: 16, payments: [[CASH, 306]] }))))
    expect([customer.discount, customer.tax, customer.total]).toEqual([20, 16, 306])
    const lines = customer.products!.reduce((sum, l) => sum + (l.totalPrice ?? 0), 0)
    expect(lines - customer.discount! + customer.tax!).toBe(customer.total)
  })

  it('says the controller printed while controller printing is on, receipts still attached', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 3)
    expect(runPosControl(peer.company, 'controller-printing on')).toContain('on')
    const on = reply(await c.request(sale()))
    expect([on.agentPrinted, on.receipts.length]).toEqual([true, 2])
    runPosControl(peer.company, 'controller-printing off')
    expect(reply(await c.request(sale())).agentPrinted).toBe(false)
    expect(runPosControl(peer.company, 'asset-version 3')).toBeNull()
    expect(() => runPosControl(peer.company, 'controller-printing maybe')).toThrow()
  })

  it('reprints a kept ticket, also one of an older month, and refuses one that does not exist', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 1)
    const olderKey = [...peer.company.history.get(SHOP)!.get('tickets')!.keys()][0]
    const liveKey = [...(peer.company.collectionsOf(SHOP).get('tickets') as { records: Map<string, SFSObject> }).records.keys()].at(-1)!
    for (const id of [Number(liveKey), Number(olderKey)]) {
      const r = reply(await c.request({ c: MessageCode.MESSAGE_POS_REPRINT_RECEIPT, b: SHOP, ticketId: id }))
      const copies = receiptsOf(r)
      expect(copies).toHaveLength(1)
      expect(copies[0]).toMatchObject({ receiptNumber: String(id), isReprint: true })
    }
    expect(reply(await c.request({ c: MessageCode.MESSAGE_POS_REPRINT_RECEIPT, b: SHOP, ticketId: 999_999 }))).toMatchObject({ status: false, error: TICKET_NOT_FOUND })
  })

  it('a combined bill is built from the kept tickets, whatever items the request claims', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 3)
    const a = reply(await c.request(sale({ lines: [[MILK, 2, 65]], payments: [[CASH, 130]] }))).ticketId
    const b = reply(await c.request(sale({ lines: [[MILK, 1, 65], [SUGAR, 1, 180]], payments: [[CASH, 245]] }))).ticketId
    const r = reply(
      await c.request({
        c: MessageCode.MESSAGE_POS_REPRINT_RECEIPT,
        b: SHOP,
        combinedTicket: { ticketId: a, total: 1, items: [{ id: 7, quantity: 99, unit: 1, total: 1, unittype: 'pcs' }], ticketIds: [a, 999_999, b] },
      }),
    )
    const [bill] = receiptsOf(r)
    expect(bill.products).toEqual([
      { name: 'Fresh Milk 500ml', quantity: 3, unitPrice: 65, totalPrice: 195 },
      { name: 'Sugar', quantity: 1, unitPrice: 180, totalPrice: 180 },
    ])
    expect([bill.total, bill.receiptNumber, bill.isReprint]).toEqual([375, `${a} + ${b}`, true])
  })
})

describe('quotes (2015)', () => {
  it('keeps a quote with the invoices, moves no stock and takes no money', async () => {
    const peer = await shop()
    const c = await stand.signedIn(peer, 2)
    const milk = held(peer, 'products', MILK, () => new PosProduct()).quantity
    const frames = await c.request({ c: MessageCode.MESSAGE_POS_CREATE_INVOICE, b: SHOP, invoice: ticketJson({ cid: 5, payments: [] }) })
    expect(updatesOf(frames).map((u) => u.k)).toEqual(['invoices'])
    const quote = held(peer, 'invoices', reply(frames).invoiceId, () => new PosTicket())
    expect([quote.cid, quote.status, quote.total]).toEqual([5, 0, 400])
    expect(held(peer, 'products', MILK, () => new PosProduct()).quantity).toBe(milk)
    const paid = reply(await c.request({ c: MessageCode.MESSAGE_POS_CREATE_INVOICE, b: SHOP, invoice: ticketJson({ payments: [[CASH, 400]] }) }))
    expect(paid).toMatchObject({ status: false, error: QUOTE_PAID })
  })
})
