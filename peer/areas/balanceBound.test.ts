// Balances and running totals the stand-in keeps stay within the money
// bound: each amount a request carries may be money while what the balance
// adds up to is not. For every request that moves one, a table brings the
// balance to the bound exactly (taken) and then sends what would pass it by
// a cent: refused with the bound's text, and nothing of the business kept.
import { describe, expect, it } from 'vitest'
import { MessageCode } from '../../web/foundation/messageCodes'
import { StoreOp } from '../../web/foundation/business/types'
import { sfsToJson, type SFSObject } from '../../web/foundation/sfs/index'
import { toCents } from '../../web/foundation/format/money'
import { PosCustomer, PosProduct, PosSession, PosTicket, SessionDetails, TicketDetails, TicketItem } from '../../web/pos/core/records/index'
import { buildEditedTicket } from '../../web/pos/core/ticketBuilding'
import { addToItem, openWorkingCopy } from '../../web/pos/kiosk/ticketEditor'
import { RentalTenant, UnitRent } from '../../web/rentals/records'
import { UtilityCustomer, UtilityReading } from '../../web/utility/records'
import { WashEntry } from '../../web/operations/carwash/records'
import { seedDemoCompany } from '../seed'
import type { Peer } from '../server'
import { MONEY_MAX_CENTS, MONEY_OUT_OF_RANGE } from '../limits'
import { fixedToday, peerPerTest, type Json, type PeerClient } from '../testing/testPeer'
import { CASH_METHOD } from './utility/index'
import { posOf } from './pos/index'

const stand = peerPerTest()
fixedToday(new Date(2026, 2, 15, 12, 0, 0))

const SHOP = 2
const RENTALS = 3
const WATER = 4
const WASH = 7
const MANAGER = 2
/** Lucy Wanjiru in unit A8 of Block A, who has paid nothing and owes. */
const LUCY = { uid: 10, bid: 1, hid: 18 }
const JANE = 2
const TILL = 2
const RECEIVED = '2026-03-14 10:00:00'

const cents = (n: number) => n / 100

/** Everything a business holds, as comparable JSON. */
function holdings(peer: Peer, business: number): Json {
  const out: Json = {}
  for (const [name, col] of peer.company.collectionsOf(business)) {
    out[name] = col.kind === 'records' ? Object.fromEntries([...col.records].map(([k, o]) => [k, sfsToJson(o)])) : sfsToJson(col.record)
  }
  // The shop's cash drawer is kept beside its records.
  const ledger = business === SHOP ? posOf(peer.company)?.ledger : undefined
  if (ledger) {
    out.drawer = {
      entries: [...ledger.entries].map(([s, list]) => [s, list.map((e) => sfsToJson(e.encode()))]),
      openings: [...ledger.openings],
      audit: [...ledger.audit].map(([s, list]) => [s, list.map((a) => sfsToJson(a.encode()))]),
    }
  }
  return out
}

function heldRecords(peer: Peer, business: number, name: string): Map<string, SFSObject> {
  const col = peer.company.collectionsOf(business).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}

interface Tools {
  peer: Peer
  c: PeerClient
  /** Sends a request that must be taken; resolves with its reply. */
  take(body: Json): Promise<Json>
}

const crud = (b: number, key: string, item: Json) => ({ c: MessageCode.MESSAGE_STORE_CRUD_REQUEST, b, command: StoreOp.STORE_UPSERT, key, item })
const rentPayment = (amount: number, code: string, over: Json = {}) => ({
  c: MessageCode.MESSAGE_ADMIN_PAYMENT_CREATE, b: RENTALS, id: 0, pid: 0, ...LUCY, amount, created: '', received: RECEIVED, name: 'LUCY WANJIRU', code, ...over,
})
const tenant = (peer: Peer, id: number) => new RentalTenant().decode(heldRecords(peer, RENTALS, 'tenants').get(String(id))!)
const waterCustomer = (peer: Peer, id: number) => new UtilityCustomer().decode(heldRecords(peer, WATER, 'utilityCustomers').get(String(id))!)
const shopCustomer = (peer: Peer, id: number) => new PosCustomer().decode(heldRecords(peer, SHOP, 'customers').get(String(id))!)
/** A water customer whose readings come to more than their payments, and so owes even without an opening debt. */
function waterDebtor(peer: Peer): UtilityCustomer {
  return [...heldRecords(peer, WATER, 'utilityCustomers').values()].map((o) => new UtilityCustomer().decode(o)).find((c) => toCents(c.balance) + toCents(c.debt) < 0)!
}
const waterPayment = (cid: number, amount: number) => crud(WATER, 'utilityCustomerPayments', { id: 0, cid, amount, method: CASH_METHOD, notes: '', reference: '', deleted: false, completed: RECEIVED, created: RECEIVED })
const takings = (peer: Peer) => [...heldRecords(peer, WASH, 'washManual').values()].reduce((s, o) => s + toCents(new WashEntry().decode(o).paid_amount), 0)
const wash = (photo: string, paid: number) => ({ c: MessageCode.MESSAGE_ADMIN_CARWASH_CREATE_MANUAL, b: WASH, model: { name: 'KCA 123X', washer: 1, services: '1', payable_amount: 300, paid_amount: paid, photo, is_paid: true } })
const MILK = 101
const CASH = 1
/** A sale at the till of the given lines (product, quantity, price) and payments. */
function sale(lines: [number, number, number][], payments: [number, number][], cid = 1): Json {
  const details = new TicketDetails()
  let total = 0
  for (const [id, quantity, unit] of lines) {
    details.items.set(id, Object.assign(new TicketItem(), { id, quantity, unit, unittype: 'pcs', total: cents(toCents(quantity * unit)) }))
    total += toCents(quantity * unit)
  }
  for (const [id, amount] of payments) details.payments.set(id, amount)
  return { c: MessageCode.MESSAGE_POS_CREATE_TICKET, b: SHOP, ticket: sfsToJson(Object.assign(new PosTicket(), { cid, total: cents(total), details: details.toBytes() }).encode()) }
}
const topUp = (fields: Json) => ({ c: MessageCode.MESSAGE_POS_TOPUP_CUSTOMER, b: SHOP, ...fields })

/**
 * Each case takes the balance to the bound (checking it lands exactly there)
 * and returns the requests that would pass it, with the business they touch.
 */
const CASES: [string, (t: Tools) => Promise<{ business: number; past: Json[] }>][] = [
  ['rent payments (106) and their corrections (107) on a tenant’s credit', async ({ peer, take }) => {
    const owed = toCents(tenant(peer, LUCY.uid).balance)
    expect(owed).toBeGreaterThan(0)
    // The issue's case: the largest payment twice would have been taken.
    await take(rentPayment(cents(MONEY_MAX_CENTS), 'BIGPAY001'))
    const second = await take(rentPayment(cents(owed), 'BIGPAY002'))
    expect(toCents(tenant(peer, LUCY.uid).balance)).toBe(-MONEY_MAX_CENTS)
    return {
      business: RENTALS,
      past: [
        rentPayment(0.01, 'BIGPAY003'),
        rentPayment(cents(MONEY_MAX_CENTS), 'BIGPAY004'),
        rentPayment(cents(owed + 1), 'BIGPAY002', { c: MessageCode.MESSAGE_ADMIN_PAYMENT_UPDATE, id: second.id }),
      ],
    }
  }],
  ['penalties (generic) on what a tenant owes', async ({ peer, take }) => {
    const owed = toCents(tenant(peer, LUCY.uid).balance)
    const fine = (amount: number) => crud(RENTALS, 'penalties', { id: 0, uid: LUCY.uid, status: 0, category: 3, amount, created: '', remarks: 'Fine' })
    await take(fine(cents(MONEY_MAX_CENTS - owed)))
    expect(toCents(tenant(peer, LUCY.uid).balance)).toBe(MONEY_MAX_CENTS)
    return { business: RENTALS, past: [fine(0.01)] }
  }],
  ['a tenant’s opening balance and relief (98)', async ({ peer, take }) => {
    const held = tenant(peer, LUCY.uid)
    const owed = toCents(held.balance)
    const profile = { ...(sfsToJson(held.encode()) as Json), c: MessageCode.MESSAGE_ADMIN_PROFILE_UPDATE, b: RENTALS, uid: LUCY.uid, password: '', cost: 0 }
    await take({ ...profile, opening: cents(toCents(held.opening) + MONEY_MAX_CENTS - owed) })
    expect(toCents(tenant(peer, LUCY.uid).balance)).toBe(MONEY_MAX_CENTS)
    const opening = tenant(peer, LUCY.uid).opening
    return {
      business: RENTALS,
      past: [
        { ...profile, opening: cents(toCents(opening) + 1) },
        // Relief counts as paid: the largest relief swings the balance from one end past the other.
        { ...profile, opening: cents(toCents(opening) - MONEY_MAX_CENTS - 1), relief: cents(MONEY_MAX_CENTS) },
      ],
    }
  }],
  ['rent history (generic) on what a tenant owes', async ({ peer, take }) => {
    const owed = toCents(tenant(peer, LUCY.uid).balance)
    // This month's rent, as held, is part of what Lucy owes; a rent from the 1st replaces it.
    const rent = (cost: number) => crud(RENTALS, 'unitRents', { id: 0, hid: LUCY.hid, cost, created: '', started: '2026-03-01 00:00:00', enabled: true })
    const monthly = toCents(tenant(peer, LUCY.uid).rent)
    await take(rent(cents(MONEY_MAX_CENTS - owed + monthly)))
    expect(toCents(tenant(peer, LUCY.uid).balance)).toBe(MONEY_MAX_CENTS)
    return { business: RENTALS, past: [rent(cents(MONEY_MAX_CENTS - owed + monthly + 1))] }
  }],
  ['water payments (generic) on a customer’s credit', async ({ peer, take }) => {
    const debtor = waterDebtor(peer)
    await take(waterPayment(debtor.id, cents(MONEY_MAX_CENTS)))
    await take(waterPayment(debtor.id, cents(-toCents(debtor.balance))))
    expect(toCents(waterCustomer(peer, debtor.id).balance)).toBe(MONEY_MAX_CENTS)
    return { business: WATER, past: [waterPayment(debtor.id, 0.01)] }
  }],
  ['a water customer’s opening debt (generic)', async ({ peer, take }) => {
    const debtor = waterDebtor(peer)
    // What the readings and payments leave, without the opening debt.
    const rest = toCents(debtor.balance) + toCents(debtor.debt)
    const withDebt = (debt: number) => crud(WATER, 'utilityCustomers', { ...(sfsToJson(waterCustomer(peer, debtor.id).encode()) as Json), debt })
    await take(withDebt(cents(MONEY_MAX_CENTS + rest)))
    expect(toCents(waterCustomer(peer, debtor.id).balance)).toBe(-MONEY_MAX_CENTS)
    return { business: WATER, past: [withDebt(cents(MONEY_MAX_CENTS + rest + 1))] }
  }],
  ['meter readings (generic) on what a water customer owes', async ({ peer, take }) => {
    const debtor = waterDebtor(peer)
    const photo = new UtilityReading().decode([...heldRecords(peer, WATER, 'utilityReadings').values()][0]).photo
    const reading = (rate: number) => crud(WATER, 'utilityReadings', { id: 0, cid: debtor.id, prev: 100, reading: 101, rate, photo, notes: '', rdate: '2026-03-15 00:00:00', created: '' })
    await take(reading(cents(MONEY_MAX_CENTS + toCents(debtor.balance))))
    expect(toCents(waterCustomer(peer, debtor.id).balance)).toBe(-MONEY_MAX_CENTS)
    return { business: WATER, past: [reading(0.01)] }
  }],
  ['washes (create and correct) on the car wash’s takings', async ({ peer, take }) => {
    const photo = [...heldRecords(peer, WASH, 'washManual').values()][0].getUtfString('photo') as string
    const paid = cents(MONEY_MAX_CENTS - takings(peer))
    await take(wash(photo, paid))
    expect(takings(peer)).toBe(MONEY_MAX_CENTS)
    const big = [...heldRecords(peer, WASH, 'washManual').values()].map((o) => new WashEntry().decode(o)).find((w) => toCents(w.paid_amount) === toCents(paid))!
    return {
      business: WASH,
      past: [
        // The issue's case: a wash paid the largest amount on 800.
        { ...wash(photo, cents(MONEY_MAX_CENTS)), model: { ...wash(photo, 0).model, services: '1,3', payable_amount: 800, paid_amount: cents(MONEY_MAX_CENTS) } },
        wash(photo, 300),
        { c: MessageCode.MESSAGE_ADMIN_CARWASH_UPDATE_MANUAL, b: WASH, model: { ...(sfsToJson(big.encode()) as Json), paid_amount: cents(toCents(paid) + 1) } },
      ],
    }
  }],
  ['shop deposits: added, restored (2014) and restored through the deposits page (generic)', async ({ peer, take }) => {
    const start = shopCustomer(peer, JANE)
    heldRecords(peer, SHOP, 'customers').set(String(JANE), Object.assign(start, { balance: cents(MONEY_MAX_CENTS - 100_000) }).encode())
    await take(topUp({ cid: JANE, amount: 10, method: TILL, notes: '' }))
    const deposit = [...heldRecords(peer, SHOP, 'customerDeposits').values()].map((o) => sfsToJson(o) as Json).sort((a, b) => b.id - a.id)[0]
    await take(topUp({ id: deposit.id, deleted: true }))
    await take(topUp({ cid: JANE, amount: 1000, method: TILL, notes: '' }))
    expect(toCents(shopCustomer(peer, JANE).balance)).toBe(MONEY_MAX_CENTS)
    return {
      business: SHOP,
      past: [topUp({ cid: JANE, amount: 0.01, method: TILL, notes: '' }), topUp({ id: deposit.id, deleted: false }), crud(SHOP, 'customerDeposits', { ...deposit, deleted: false })],
    }
  }],
  ['credit sales (2003), their corrections (2004) and quotes turned into sales (2031) on what a shop customer owes', async ({ peer, take }) => {
    heldRecords(peer, SHOP, 'customers').set(String(JANE), Object.assign(shopCustomer(peer, JANE), { balance: cents(-MONEY_MAX_CENTS + 6500) }).encode())
    const sold = await take(sale([[MILK, 1, 65]], [], JANE))
    expect(toCents(shopCustomer(peer, JANE).balance)).toBe(-MONEY_MAX_CENTS)
    // The ticket corrected with one more milk, not paid for.
    const ticket = new PosTicket().decode(heldRecords(peer, SHOP, 'tickets').get(String(sold.ticketId))!)
    const more = openWorkingCopy(ticket).copy
    expect(addToItem(more, MILK, 1, new PosProduct().decode(heldRecords(peer, SHOP, 'products').get(String(MILK))!), 0)).toBeNull()
    // A seeded quote, made out to Jane.
    const [key, quote] = [...heldRecords(peer, SHOP, 'invoices')].find(([, o]) => new PosTicket().decode(o).total > 0)!
    heldRecords(peer, SHOP, 'invoices').set(key, Object.assign(new PosTicket().decode(quote), { cid: JANE }).encode())
    return {
      business: SHOP,
      past: [
        sale([[MILK, 1, 0.01]], [], JANE),
        { c: MessageCode.MESSAGE_POS_CONVERT_QUOTE, b: SHOP, invoiceId: Number(key) },
        { c: MessageCode.MESSAGE_POS_UPDATE_TICKET, b: SHOP, ticket: sfsToJson(buildEditedTicket(more.id, more).encode()) },
      ],
    }
  }],
  ['sales (2003) on the live session’s takings', async ({ peer, take }) => {
    const sessions = heldRecords(peer, SHOP, 'sessions')
    const [key, record] = [...sessions].find(([, o]) => new PosSession().decode(o).status === 0)!
    const session = new PosSession().decode(record)
    const details = SessionDetails.fromBytes(session.details)
    details.total = cents(MONEY_MAX_CENTS - 6500 - 2)
    sessions.set(key, Object.assign(session, { details: details.toBytes() }).encode())
    await take(sale([[MILK, 1, 65.02]], [[CASH, 65.02]]))
    expect(toCents(SessionDetails.fromBytes(new PosSession().decode(sessions.get(key)!).details).total)).toBe(MONEY_MAX_CENTS)
    return { business: SHOP, past: [sale([[MILK, 1, 0.01]], [[CASH, 0.01]])] }
  }],
  ['the cash drawer: cash recorded (2028), an opening set (2029) and an entry restored (2030)', async ({ peer, take }) => {
    // A fresh session, its drawer empty.
    await take({ c: MessageCode.MESSAGE_POS_ROLLOVER_SESSION, b: SHOP })
    const active = peer.company.collectionsOf(SHOP).get('activeSession')
    const session = active?.kind === 'dict' ? (active.record.getLong('session') ?? 0) : 0
    const drawer = (body: Json) => ({ b: SHOP, ...body })
    await take(drawer({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, session, day: '', source: 'manual', opening: MONEY_MAX_CENTS - 100_000 }))
    await take(drawer({ c: MessageCode.MESSAGE_POS_DRAWER_OPEN, credit: 500, debit: 0, note: '' }))
    const five = posOf(peer.company)!.ledger.entries.get(session)!.at(-1)!
    await take(drawer({ c: MessageCode.MESSAGE_POS_DRAWER_ENTRY, session, id: five.id, deleted: true }))
    const reached = await take(drawer({ c: MessageCode.MESSAGE_POS_DRAWER_OPEN, credit: 100_000, debit: 0, note: '' }))
    expect(reached.drawer.closing).toBe(MONEY_MAX_CENTS)
    return {
      business: SHOP,
      past: [
        drawer({ c: MessageCode.MESSAGE_POS_DRAWER_OPEN, credit: 1, debit: 0, note: '' }),
        drawer({ c: MessageCode.MESSAGE_POS_DRAWER_ENTRY, session, id: five.id, deleted: false }),
        drawer({ c: MessageCode.MESSAGE_POS_DRAWER_OPENING, session, day: '', source: 'manual', opening: MONEY_MAX_CENTS - 99_999 }),
        // A cash sale puts its cash in the drawer too.
        { ...sale([[MILK, 1, 0.01]], [[CASH, 0.01]]), cashDrawer: { credit: 1, debit: 0, note: '' } },
      ],
    }
  }],
]

describe('balances the stand-in keeps stay within the money bound', () => {
  it.each(CASES)('%s: taken up to the bound, refused past it with nothing kept', async (_, arrange) => {
    const peer = await stand.start({ company: seedDemoCompany(new Date()) })
    const c = await stand.signedIn(peer)
    const manager = await stand.signedIn(peer, MANAGER)
    const take = async (body: Json) => {
      const reply = await (body.b === SHOP ? manager : c).reply(body)
      expect(reply, JSON.stringify(body)).toMatchObject({ status: true })
      return reply
    }
    const { business, past } = await arrange({ peer, c, take })
    const before = holdings(peer, business)
    for (const body of past) {
      expect(await (business === SHOP ? manager : c).reply(body), JSON.stringify(body)).toMatchObject({ status: false, error: MONEY_OUT_OF_RANGE })
      expect(holdings(peer, business)).toEqual(before)
    }
  })
})

describe('a balance already past the bound', () => {
  it('leaves a tenant whose rent fell due past it free to pay it down and to be edited, but not to go further', async () => {
    const peer = await stand.start({ company: seedDemoCompany(new Date()) })
    const c = await stand.signedIn(peer)
    // Rent history entered straight into the records (no request checks it): this month's rent alone is past the bound.
    heldRecords(peer, RENTALS, 'unitRents').set('999', Object.assign(new UnitRent(), { id: 999, hid: LUCY.hid, cost: 2 * MONEY_MAX_CENTS / 100, created: RECEIVED, started: '2026-03-01 00:00:00', enabled: true }).encode())
    const notice = { c: MessageCode.MESSAGE_ADMIN_NOTICE_ISSUE, b: RENTALS, uid: LUCY.uid, expiry: '2026-04-30 00:00:00', reason: 'Moving' }
    expect(await c.reply(notice)).toMatchObject({ status: true })
    expect(tenant(peer, LUCY.uid).balance).toBeGreaterThan(MONEY_MAX_CENTS / 100)
    expect(await c.reply(rentPayment(1000, 'PAYDOWN01'))).toMatchObject({ status: true })
    const before = holdings(peer, RENTALS)
    const fine = crud(RENTALS, 'penalties', { id: 0, uid: LUCY.uid, status: 0, category: 3, amount: 0.01, created: '', remarks: 'Fine' })
    expect(await c.reply(fine)).toMatchObject({ status: false, error: MONEY_OUT_OF_RANGE })
    expect(holdings(peer, RENTALS)).toEqual(before)
  })
})
