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
import { OPENING_DEBT_WITH_DEPOSITS } from './customersSeed'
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

describe('the seeded customers', () => {
  it('owe in their balance the unpaid tickets and the opening debt, less the deposits that stand', async () => {
    const peer = await stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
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
    expect(customers.filter((c) => c.debt !== 0).map((c) => [c.name, c.debt]).sort()).toEqual(
      [[customers.find((c) => c.id === OPENING_DEBT_WITH_DEPOSITS.id)!.name, OPENING_DEBT_WITH_DEPOSITS.debt], [OPENING_DEBT_CUSTOMER, 500]].sort(),
    )
    // Deposits were taken by the manager and the cashier.
    expect(new Set(deposits.map((d) => d.uid))).toEqual(new Set([2, 3]))
  })

  it('gives the customer with an opening debt deposits that still cover some open tickets, the last only in part', async () => {
    const peer = await stand.start({ company: seedDemoCompany(new Date(2026, 0, 15, 12, 0, 0)) })
    const col = peer.company.collectionsOf(SHOP)
    const live = (name: string) => {
      const c = col.get(name)
      return c?.kind === 'records' ? [...c.records.values()] : []
    }
    const customer = live('customers').map((o) => new PosCustomer().decode(o)).find((c) => c.id === OPENING_DEBT_WITH_DEPOSITS.id)!
    const tickets = live('tickets').map((o) => new PosTicket().decode(o)).filter((t) => t.cid === customer.id)
    const open = tickets.filter((t) => t.status !== 1).map((t) => ({ id: t.id, cid: t.cid, status: t.status, total: t.total, paid: paidOf(t) / 100 }))
    const deposits = all(peer, 'customerDeposits').map((o) => new CustomerDeposit().decode(o))
    expect(customer.debt).toBe(OPENING_DEBT_WITH_DEPOSITS.debt)
    const given = allocateDeposits(customer, open, deposits)
    const standing = open.sort((a, b) => a.id - b.id).map((t) => ticketCoverage(t.total, t.paid, given.get(t.id)).status)
    expect(standing.filter((s) => s === 'paid').length).toBeGreaterThan(0)
    expect(standing.at(-1)).toBe('partial')
    // Without the opening debt taken off, the same deposits would pay more.
    const without = allocateDeposits({ id: customer.id, debt: 0 }, open, deposits)
    expect([...without.values()].reduce((s, x) => s + cents(x), 0) - [...given.values()].reduce((s, x) => s + cents(x), 0)).toBeGreaterThan(0)
  })
})
