// The shop's night trade and the customers whose accounts reach back before
// the month sent at start: yesterday's evening session sits between
// yesterday's and today's, sells on both sides of midnight and never after
// the stand-in started; its sheet and deliveries keep the stock in step; a
// request by customer over all time brings the older tickets and deposits,
// which then cover the older tickets first.
import { describe, expect, it } from 'vitest'
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { MessageCode } from '../../../web/foundation/messageCodes'
import { formatDateTime } from '../../../web/foundation/format/date'
import { allocateDeposits, ticketCoverage } from '../../../web/pos/core/allocateDeposits'
import { isPriceEdited } from '../../../web/pos/core/adjustments'
import { offeredSessions } from '../../../web/pos/kiosk/ticketList'
import { ActiveSession, CustomerDeposit, Delivery, DeliveryDetails, PosCustomer, PosSession, PosTicket, SessionDetails, StockSheet, StockSheetDetails, TicketDetails } from '../../../web/pos/core/records/index'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { peerPerTest, type Json } from '../../testing/testPeer'
import { YESTERDAY_EVENING_SESSION } from './seed'
import { EVENING_OPENS_AT, HISTORY_CUSTOMERS, OPTED_OUT_WITH_OPEN_TICKET, OVERPAID_CUSTOMER } from './salesSeed'

const stand = peerPerTest()
const SHOP = 2
const MANAGER = 2
const CASHIER = 3
const cents = (x: number) => Math.round(x * 100)

const start = (now: Date) => stand.start({ company: seedDemoCompany(now) })

function live(peer: Peer, name: string): Map<string, SFSObject> {
  const col = peer.company.collectionsOf(SHOP).get(name)
  return col?.kind === 'records' ? col.records : new Map()
}
const tickets = (peer: Peer) => [...live(peer, 'tickets').values()].map((o) => new PosTicket().decode(o))
const sessions = (peer: Peer) => [...live(peer, 'sessions').values()].map((o) => new PosSession().decode(o))
const paidOf = (t: PosTicket) => [...TicketDetails.fromBytes(t.details).payments.values()].reduce((s, x) => s + cents(x), 0) / 100
const activeId = (peer: Peer) => {
  const col = peer.company.collectionsOf(SHOP).get('activeSession')
  return col?.kind === 'dict' ? new ActiveSession().decode(col.record).session : 0
}
const localDay = (d: Date) => formatDateTime(d).slice(0, 10)

describe("yesterday's evening session", () => {
  it.each([
    ['at noon', new Date(2026, 0, 15, 12, 0, 0)],
    ['twenty minutes after midnight', new Date(2026, 0, 15, 0, 20, 0)],
  ])('opened at 20:00 yesterday, numbered before today\'s, sells past midnight and no later than the start (%s)', async (_, now) => {
    const peer = await start(now)
    const evening = sessions(peer).find((s) => s.id === YESTERDAY_EVENING_SESSION)!
    const today = localDay(now)
    const yesterday = localDay(new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1))
    expect(evening).toMatchObject({ status: 1, started: `${yesterday} ${String(EVENING_OPENS_AT).padStart(2, '0')}:00:00` })
    expect(evening.stopped > `${today} 00:00:00` && evening.stopped <= formatDateTime(now)).toBe(true)
    // Today's live session comes after it, so the day's newest session is still the live one.
    expect(activeId(peer)).toBe(YESTERDAY_EVENING_SESSION + 1)
    expect(offeredSessions(sessions(peer), tickets(peer), today).map((s) => s.id).slice(0, 2)).toEqual([activeId(peer), YESTERDAY_EVENING_SESSION])

    const sold = tickets(peer).filter((t) => t.session === evening.id)
    const after = sold.filter((t) => t.created.startsWith(today))
    const before = sold.filter((t) => t.created.startsWith(yesterday))
    expect(before.length + after.length).toBe(sold.length)
    expect(after.every((t) => t.created <= evening.stopped)).toBe(true)
    for (const side of [before, after]) expect(new Set(side.map((t) => t.uid))).toEqual(new Set([MANAGER, CASHIER]))

    const items = sold.flatMap((t) => [...TicketDetails.fromBytes(t.details).items.values()])
    expect(new Set(items.flatMap((i) => i.adjustments.map((a) => a.type)))).toEqual(new Set(['+', '-']))
    expect(items.filter((i) => isPriceEdited(i)).length).toBeGreaterThanOrEqual(2)
    for (const i of items.filter((x) => x.adjustments.length > 0)) {
      expect(i.quantity).toBe(i.baseQuantity! + (i.adjustments[0].type === '+' ? 1 : -1) * i.adjustments[0].quantity)
      // Changed after the sale, before the stand-in started.
      const at = new Date(i.adjustments[0].at!)
      expect(at.getTime()).toBeLessThanOrEqual(now.getTime())
    }
    for (const t of sold) {
      const d = TicketDetails.fromBytes(t.details)
      expect(cents(t.total)).toBe([...d.items.values()].reduce((s, i) => s + cents(i.quantity * i.unit), 0))
      expect(t.status).toBe(cents(paidOf(t)) >= cents(t.total) ? 1 : 0)
    }
    // A deposit was paid in during it.
    const inSession = [...live(peer, 'customerDeposits').values()].map((o) => new CustomerDeposit().decode(o)).filter((d) => d.created >= evening.started && d.created <= evening.stopped)
    expect(inSession.map((d) => [d.cid, d.deleted])).toEqual([[HISTORY_CUSTOMERS[1].id, false]])
    // Its takings are its tickets', in total and by cashier.
    const details = SessionDetails.fromBytes(evening.details)
    expect(cents(details.total)).toBe(sold.reduce((s, t) => s + cents(t.total), 0))
    expect([...details.cashiers.keys()].sort()).toEqual([MANAGER, CASHIER])
  })

  it('has a sheet that opens at yesterday\'s closing, and deliveries that brought what it sold', async () => {
    const peer = await start(new Date(2026, 0, 15, 12, 0, 0))
    const sheetOf = (session: number) => {
      const s = sessions(peer).find((x) => x.id === session)!
      return StockSheetDetails.fromBytes(new StockSheet().decode(live(peer, 'stocksheets').get(String(s.stocksheet))!).details)
    }
    const evening = sheetOf(YESTERDAY_EVENING_SESSION)
    const dayBefore = sheetOf(YESTERDAY_EVENING_SESSION - 1)
    const sold = new Map<number, number>()
    for (const t of tickets(peer).filter((x) => x.session === YESTERDAY_EVENING_SESSION)) {
      for (const i of TicketDetails.fromBytes(t.details).items.values()) sold.set(i.id, (sold.get(i.id) ?? 0) + i.quantity)
    }
    const delivered = new Map<number, number>()
    const deliveries = [...live(peer, 'deliveries').values()].map((o) => new Delivery().decode(o)).filter((d) => d.session === YESTERDAY_EVENING_SESSION)
    expect(deliveries.length).toBeGreaterThan(1)
    expect(SessionDetails.fromBytes(sessions(peer).find((s) => s.id === YESTERDAY_EVENING_SESSION)!.details).deliveries).toEqual(deliveries.map((d) => d.id))
    for (const d of deliveries) for (const i of DeliveryDetails.fromBytes(d.details).items.values()) delivered.set(i.id, (delivered.get(i.id) ?? 0) + i.quantity)
    expect(delivered).toEqual(sold)
    expect([...evening.items.keys()].sort()).toEqual([...dayBefore.items.keys()].sort())
    for (const [id, item] of evening.items) {
      expect([item.open, item.add, item.sold, item.close]).toEqual([dayBefore.items.get(id)!.close, sold.get(id) ?? 0, sold.get(id) ?? 0, dayBefore.items.get(id)!.close])
      expect(item.total).toBeCloseTo(item.open + item.add, 9)
    }
  })
})

describe('customers whose accounts reach back before the month', () => {
  const updatesOf = (frames: Json[]) => frames.filter((f) => f.c === MessageCode.MESSAGE_STORE_SYNC && f.r === undefined).flatMap((f) => f.updates as Json[])
  const history = (keys: string[], filters: number[], existingKeys: number[]) => ({
    c: MessageCode.MESSAGE_STORE_DATA_REQUEST,
    b: SHOP,
    request: { dataReady: false, dataError: '', keys, searchFields: [], filters, existingKeys, lastId: 0, pageSize: 0, startDate: '2020-01-01 00:00:00', endDate: '2030-12-31 00:00:00' },
  })

  it('are brought in by a request by customer over all time, which then covers their older tickets first', async () => {
    const peer = await start(new Date(2026, 0, 15, 12, 0, 0))
    const c = await stand.signedIn(peer, CASHIER)
    const ids: number[] = HISTORY_CUSTOMERS.map((x) => x.id)
    const heldTickets = tickets(peer).filter((t) => ids.includes(t.cid))
    // At start only the night's tickets are held, and none of their deposits.
    expect(heldTickets.length).toBeGreaterThan(0)
    expect(heldTickets.every((t) => t.session === YESTERDAY_EVENING_SESSION)).toBe(true)
    // Of their deposits only the one paid in last night is held.
    const heldDeposits = [...live(peer, 'customerDeposits').values()].map((o) => new CustomerDeposit().decode(o)).filter((d) => ids.includes(d.cid))
    expect(heldDeposits.map((d) => d.created.slice(0, 10))).toEqual([formatDateTime(new Date(2026, 0, 14)).slice(0, 10)])

    const ticketUpdates = updatesOf(await c.request(history(['tickets'], ids, heldTickets.map((t) => t.id))))
    const older = ticketUpdates.flatMap((u) => Object.values<Json>(u.p))
    expect(ticketUpdates.map((u) => u.k)).toEqual(['tickets'])
    expect(older.length).toBeGreaterThan(0)
    expect(older.every((t) => ids.includes(t.cid) && t.created < '2025-12-16')).toBe(true)
    expect(new Set(older.map((t) => t.cid))).toEqual(new Set(ids))
    const deposits = updatesOf(await c.request(history(['customerDeposits'], ids, heldDeposits.map((d) => d.id)))).flatMap((u) => Object.values<Json>(u.p))
    expect(deposits.every((d) => d.created < '2025-12-16')).toBe(true)
    expect(new Set(deposits.map((d) => d.cid))).toEqual(new Set(ids))
    expect(deposits.some((d) => d.deleted)).toBe(true)
    // Without the filter's customers nothing else comes: a second ask with all of them held brings nothing.
    expect(updatesOf(await c.request(history(['tickets'], ids, [...heldTickets.map((t) => t.id), ...older.map((t) => t.id)])))).toEqual([])

    const customer = new PosCustomer().decode(live(peer, 'customers').get(String(OVERPAID_CUSTOMER))!)
    // The older tickets as the page holds them once pushed: the records themselves.
    const olderTickets = older.map((t) => new PosTicket().decode(peer.company.history.get(SHOP)!.get('tickets')!.get(String(t.id))!))
    const all = [...heldTickets, ...olderTickets].filter((t) => t.cid === OVERPAID_CUSTOMER)
    expect(all.filter((t) => paidOf(t) > t.total).map((t) => cents(paidOf(t) - t.total))).toEqual([5_000])
    const given = allocateDeposits(customer, all.map((t) => ({ id: t.id, cid: t.cid, status: t.status, total: t.total, paid: paidOf(t) })), deposits.map((d) => ({ cid: d.cid, amount: d.amount, deleted: d.deleted })), { overpaid: true })
    const open = all.filter((t) => t.status !== 1).sort((a, b) => a.id - b.id)
    const standing = open.map((t) => [t.session === YESTERDAY_EVENING_SESSION ? 'night' : 'older', ticketCoverage(t.total, paidOf(t), given.get(t.id) ?? 0).status])
    expect(standing).toEqual([['older', 'paid'], ['older', 'paid'], ['night', 'partial'], ['night', 'partial']])
    expect((given.get(open[2].id) ?? 0) > 0 && (given.get(open[3].id) ?? 0) === 0).toBe(true)
  })

  it('include one who takes no texts with a ticket left open after midnight', async () => {
    const now = new Date(2026, 0, 15, 12, 0, 0)
    const peer = await start(now)
    const customer = new PosCustomer().decode(live(peer, 'customers').get(String(OPTED_OUT_WITH_OPEN_TICKET))!)
    expect(customer.smsDisabled).toBe(true)
    const open = tickets(peer).filter((t) => t.cid === customer.id && t.session === YESTERDAY_EVENING_SESSION)
    expect(open.map((t) => [t.created.slice(0, 10), paidOf(t), t.status])).toEqual([[localDay(now), 0, 0]])
  })
})
