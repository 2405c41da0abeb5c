// Deposits spent on a customer's open tickets, oldest first: with and
// without what the customer overpaid, after a deposit is deleted, and the
// tickets that never take a share; many customers walked at once.
import { describe, expect, it } from 'vitest'
import { allocateDeposits, allocateDepositsOfCustomers, ticketCoverage, type AllocationDeposit, type AllocationTicket } from './allocateDeposits'

// Amounts a double cannot hold exactly (19.99 is 1998.99.. cents): a walk that rounds down loses a cent.
const CUSTOMER = { id: 12, debt: 300.29 }
const ticket = (id: number, total: number, paid: number, status = 0, cid = CUSTOMER.id): AllocationTicket => ({ id, cid, status, total, paid })
const deposit = (amount: number, deleted = false, cid = CUSTOMER.id): AllocationDeposit => ({ cid, amount, deleted })

/** Ticket 5 owes 399.99, ticket 9 owes 400.10. */
const OPEN = [ticket(9, 400.1, 0), ticket(5, 500.29, 100.3)]
/** Overpaid by 50.29. */
const OVERPAID_OLDER = ticket(2, 200.1, 250.39, 1)
/** 619.99 + 400.59 standing, less the debt of 300.29: 720.29 to spend. */
const DEPOSITS = [deposit(619.99), deposit(400.59), deposit(5000, true), deposit(800, false, 99)]

describe('allocating deposits to open tickets', () => {
  it.each([
    ['without the overpaid term', OPEN, false, [[5, 399.99], [9, 320.3]]],
    ['with it and nothing overpaid', OPEN, true, [[5, 399.99], [9, 320.3]]],
    ['with it and an older ticket overpaid by 50.29', [...OPEN, OVERPAID_OLDER], true, [[5, 399.99], [9, 370.59]]],
    ['without it, the same overpaid ticket', [...OPEN, OVERPAID_OLDER], false, [[5, 399.99], [9, 320.3]]],
  ] as const)('%s', (_, tickets, overpaid, expected) => {
    expect([...allocateDeposits(CUSTOMER, tickets, DEPOSITS, { overpaid })]).toEqual(expected)
  })

  it('covers the first ticket in full and the next in part, then neither once the deposit is deleted', () => {
    const tickets = [ticket(8, 400, 0), ticket(3, 500, 0)]
    const given = allocateDeposits(CUSTOMER, tickets, [deposit(1000)])
    // 1000 less the debt of 300.29
    expect([...given]).toEqual([[3, 500], [8, 199.71]])
    expect([ticketCoverage(500, 0, given.get(3)), ticketCoverage(400, 0, given.get(8))]).toEqual([
      { covered: 500, status: 'paid', due: 0 },
      { covered: 199.71, status: 'partial', due: 200.29 },
    ])
    expect(allocateDeposits(CUSTOMER, tickets, [deposit(1000, true)]).size).toBe(0)
    expect(ticketCoverage(400, 0).status).toBe('pending')
  })

  it.each([
    ['a settled ticket short of its total', { id: 12, debt: 0 }, [ticket(4, 500, 100, 1)], [deposit(1000)]],
    ['the walk-in customer', { id: 1 }, [ticket(4, 500, 0, 0, 1)], [deposit(1000, false, 1)]],
    ['debt above the deposits', { id: 12, debt: 2000 }, [ticket(4, 500, 0)], [deposit(1000)]],
    ['a ticket paid in full', { id: 12 }, [ticket(4, 500, 500)], [deposit(1000)]],
  ])('gives nothing to %s', (_, customer, tickets, deposits) => {
    expect(allocateDeposits(customer, tickets, deposits).size).toBe(0)
  })

  it('works in cents: ten deposits of 0.10 cover exactly 1.00', () => {
    const given = allocateDeposits({ id: 12 }, [ticket(1, 1, 0), ticket(2, 5, 0)], Array.from({ length: 10 }, () => deposit(0.1)))
    expect([...given]).toEqual([[1, 1]])
  })

  it.each([
    ['19.99 covers a ticket of 19.99', [ticket(1, 19.99, 0)], [deposit(19.99)], [[1, 19.99]], [{ covered: 19.99, status: 'paid', due: 0 }]],
    ['0.1 + 0.2 covers 0.30 and leaves nothing', [ticket(1, 0.3, 0), ticket(2, 1, 0)], [deposit(0.1), deposit(0.2)], [[1, 0.3]], [{ covered: 0.3, status: 'paid', due: 0 }, { covered: 0, status: 'pending', due: 1 }]],
    ['0.29 goes to a ticket of 2.675 paid 1.67', [ticket(1, 2.675, 1.67)], [deposit(0.29)], [[1, 0.29]], [{ covered: 1.96, status: 'partial', due: 0.72 }]],
  ] as const)('to the cent: %s', (_, tickets, deposits, given, coverage) => {
    const walked = allocateDeposits({ id: 12 }, tickets, deposits)
    expect([...walked]).toEqual(given)
    expect(tickets.map((t) => ticketCoverage(t.total, t.paid, walked.get(t.id)))).toEqual(coverage)
  })
})

describe('allocating for many customers in one walk', () => {
  // Three customers with tickets in no particular order; customer 40 is not asked about.
  const tickets = [
    OPEN[0],
    ticket(21, 100, 0, 0, 13),
    OPEN[1],
    ticket(3, 80, 0, 0, 40),
    ticket(14, 300, 50, 0, 13),
    OVERPAID_OLDER,
    ticket(7, 60, 0, 0, 1),
  ]
  const deposits = [...DEPOSITS, deposit(320.29, false, 13), deposit(90, false, 40), deposit(500, false, 1)]
  const customers = [CUSTOMER, { id: 13 }, { id: 1 }]

  it.each([false, true])('gives each customer what their own walk gives them (overpaid %s)', (overpaid) => {
    const together = allocateDepositsOfCustomers(customers, tickets, (t) => t.paid, deposits, { overpaid })
    const alone = new Map(customers.flatMap((c) => [...allocateDeposits(c, tickets, deposits, { overpaid })]))
    expect(new Map([...together].sort((a, b) => a[0] - b[0]))).toEqual(new Map([...alone].sort((a, b) => a[0] - b[0])))
    expect(together.get(14)).toBe(250)
    expect(together.get(5)).toBe(399.99)
    expect(together.get(21)).toBe(70.29)
    expect(together.has(3)).toBe(false)
    expect(together.has(7)).toBe(false)
    expect(together.get(9)).toBe(overpaid ? 370.59 : 320.3)
  })
})
