// The seeded customers' accounts: a balance is what their deposits hold less
// what their tickets left unpaid and less the debt a previous system handed
// over, and `debt` is that handed-over debt alone, so that the deposits a
// customer has left after it cover their open tickets as the pages show.
import { describe, expect, it } from 'vitest'
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { allocateDeposits, ticketCoverage } from '../../../web/pos/core/allocateDeposits'
import { CustomerDeposit, PosCustomer, PosTicket, TicketDetails } from '../../../web/pos/core/records/index'
import { seedDemoCompany } from '../../seed'
import type { Peer } from '../../server'
import { peerPerTest } from '../../testing/testPeer'
import { OPENING_DEBT } from './customersSeed'
import { OPENING_DEBT_CUSTOMER } from './invoices'

const stand = peerPerTest()
const SHOP = 2
const cents = (x: number) => Math.round(x * 100)

/** Records of a collection, live and older, the live copy winning. */
function all(peer: Peer, name: string): SFSObject[] {
  const col = peer.company.collectionsOf(SHOP).get(name)
  const live = col?.kind === 'records' ? col.records : new Map<string, SFSObject>()
  const older = [...(peer.company.history.get(SHOP)?.get(name) ?? [])].filter(([key]) => !live.has(key)).map(([, r]) => r)
  return [...live.values(), ...older]
}

const paidOf = (t: PosTicket) => [...TicketDetails.fromBytes(t.details).payments.values()].reduce((s, x) => s + cents(x), 0)

// The trading seed varies with the hour it runs at: a few times of day and year.
const TIMES = [new Date(2026, 0, 15, 12, 0, 0), new Date(2026, 5, 3, 7, 45, 0), new Date(2026, 11, 17, 15, 38, 0), new Date(2027, 1, 28, 23, 10, 0)]

describe.each(TIMES)('the customers seeded at %s', (when) => {
  it('owe in their balance the unpaid tickets and the opening debt, less the deposits that stand', async () => {
    const peer = await stand.start({ company: seedDemoCompany(when) })
    const customers = all(peer, 'customers').map((o) => new PosCustomer().decode(o))
    const tickets = all(peer, 'tickets').map((o) => new PosTicket().decode(o))
    const deposits = all(peer, 'customerDeposits').map((o) => new CustomerDeposit().decode(o))
    const expected = (c: PosCustomer) =>
      deposits.filter((d) => d.cid === c.id && !d.deleted).reduce((s, d) => s + cents(d.amount), 0) -
      tickets.filter((t) => t.cid === c.id).reduce((s, t) => s + Math.max(0, cents(t.total) - paidOf(t)), 0) -
      cents(c.debt)
    const registered = customers.filter((c) => c.id > 1)
    expect(registered.map((c) => [c.id, cents(c.balance)])).toEqual(registered.map((c) => [c.id, expected(c)]))
    // Only two brought a debt over; the rest start from nothing.
    const kamau = customers.find((c) => c.name === OPENING_DEBT_CUSTOMER)!
    const others = customers.filter((c) => c.debt !== 0 && c !== kamau)
    expect([kamau.debt, others.length, others[0].debt >= OPENING_DEBT]).toEqual([500, 1, true])
    // Deposits were taken by the manager and the cashier.
    expect(new Set(deposits.map((d) => d.uid))).toEqual(new Set([2, 3]))
  })

  it('gives one customer an opening debt and deposits that, less it, pay their older open tickets and half the newest', async () => {
    const peer = await stand.start({ company: seedDemoCompany(when) })
    const customer = all(peer, 'customers').map((o) => new PosCustomer().decode(o)).find((c) => c.debt > 0 && c.name !== OPENING_DEBT_CUSTOMER)!
    const live = peer.company.collectionsOf(SHOP).get('tickets')
    const tickets = (live?.kind === 'records' ? [...live.records.values()] : []).map((o) => new PosTicket().decode(o)).filter((t) => t.cid === customer.id)
    const open = tickets.filter((t) => t.status !== 1).map((t) => ({ id: t.id, cid: t.cid, status: t.status, total: t.total, paid: paidOf(t) / 100 }))
    const deposits = all(peer, 'customerDeposits').map((o) => new CustomerDeposit().decode(o))
    expect([customer.smsDisabled, deposits.some((d) => d.cid === customer.id && !d.deleted)]).toEqual([false, true])
    const given = allocateDeposits(customer, open, deposits)
    const standing = open.filter((t) => cents(t.total) > cents(t.paid)).sort((a, b) => a.id - b.id).map((t) => ticketCoverage(t.total, t.paid, given.get(t.id)).status)
    expect(standing.length).toBeGreaterThanOrEqual(2)
    expect(standing).toEqual([...standing.slice(0, -1).map(() => 'paid'), 'partial'])
    // Were the opening debt not taken off, the same deposits would pay more.
    const sum = (m: Map<number, number>) => [...m.values()].reduce((s, x) => s + cents(x), 0)
    expect(sum(allocateDeposits({ id: customer.id, debt: 0 }, open, deposits))).toBeGreaterThan(sum(given))
  })
})
