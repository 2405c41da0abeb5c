// The sales page's sets, statuses, deposit allocation and figures for one
// session of 10,000 tickets over 2,000 customers, with the ticket decode
// cache warm, against filtering, sorting and summing a plain array of the
// same tickets with their details already decoded, measured in the same run.
// Prints the ratio (target within 3×) and, beside it, a cold render in which
// every ticket's details are decoded.
// Run: npx tsx bench/web/sales-page.bench.ts
import { SFSObject } from '../../web/foundation/sfs/index'
import { CustomerDeposit, PosCustomer, PosTicket, TicketDetails, TicketItem } from '../../web/pos/core/records/index'
import { decodeTicketDetails } from '../../web/pos/core/ticketBuilding'
import { createTicketDecodeCache } from '../../web/pos/backoffice/ticketDecodeCache'
import { salesFigures, ticketSets, ticketStatus, type DecodeTicket, type SaleTicket } from '../../web/pos/backoffice/salesModel'
import { median, printPair, timePair } from './pair'

const N = 10_000
const CUSTOMERS = 2_000
const SESSION = 41
const DAY = '2026-03-15'
const ROUNDS = 31
const COLD_ROUNDS = 7
const pad = (n: number) => String(n).padStart(2, '0')

/** The session's tickets: a third unpaid, a third part paid, the rest paid; two items each. */
function tickets(): PosTicket[] {
  return Array.from({ length: N }, (_, i) => {
    const total = 100 + ((i * 37) % 4_900)
    const details = new TicketDetails()
    for (const id of [101 + (i % 50), 201 + (i % 30)]) details.items.set(id, Object.assign(new TicketItem(), { id, quantity: 1, unit: total / 2, total: total / 2 }))
    if (i % 3 === 1) details.payments.set(i % 2, total / 2)
    else if (i % 3 === 2) details.payments.set(4, total)
    const created = `${DAY} ${pad(7 + (i % 14))}:${pad(i % 60)}:00`
    const made = Object.assign(new PosTicket(), { id: i + 1, cid: 2 + (i % CUSTOMERS), uid: 2 + (i % 4), session: SESSION, total, created, details: details.toBytes() })
    // Held tickets are read from the service's messages, as sync reads them.
    return new PosTicket().decode(SFSObject.newFromBinaryData(made.encode().toBinary()))
  })
}

const customers = new Map(
  Array.from({ length: CUSTOMERS }, (_, i) => {
    const c = Object.assign(new PosCustomer(), { id: i + 2, name: `Customer ${i + 2}`, debt: i % 5 === 0 ? 300 : 0 })
    return [c.id, c] as const
  }),
)
const deposits = Array.from({ length: CUSTOMERS }, (_, i) => Object.assign(new CustomerDeposit(), { id: i + 1, cid: i + 2, amount: 500 + (i % 7) * 100, created: `${DAY} 08:00:00` }))
const held = tickets()

interface PlainTicket {
  id: number
  session: number
  created: string
  total: number
  details: { payments: Map<number, number> }
}

/** The same tickets, each with its details decoded beside it. */
const plain: PlainTicket[] = held.map((t) => ({ id: t.id, session: t.session, created: t.created, total: t.total, details: decodeTicketDetails(t) }))

/** The day's tickets of the session, newest first, with their total, paid and payments by method summed. */
function plainRender(): number {
  const list = plain.filter((t) => t.session === SESSION && t.created.startsWith(DAY)).sort((a, b) => b.id - a.id)
  let total = 0
  let paid = 0
  const methods = new Map<number, number>()
  for (const t of list) {
    total += t.total
    for (const [id, amount] of t.details.payments) {
      paid += amount
      methods.set(id, (methods.get(id) ?? 0) + amount)
    }
  }
  return total - paid
}

function render(decode: DecodeTicket) {
  const sets = ticketSets({ tickets: held, customers, deposits, session: SESSION, day: DAY, cashier: 0, status: 'all', decode })
  let paid = 0
  for (const t of sets.L) if (ticketStatus(t, sets.allocation, decode) === 'paid') paid++
  return { figures: salesFigures(sets.L, sets.allocation, decode), paid }
}

const warm = createTicketDecodeCache((t: SaleTicket) => decodeTicketDetails(t))
const expectedOpen = Math.round(plainRender())
const first = render(warm)
if (first.figures.tickets !== N) throw new Error(`listed ${first.figures.tickets} tickets`)

function measure(rounds: number): [number, number] {
  return timePair(
    { run: plainRender, check: (sum) => { if (Math.round(sum) !== expectedOpen) throw new Error('baseline changed') } },
    {
      run: () => render(warm),
      check: (r) => {
        const open = Math.round(r.figures.totalSales - r.figures.paidByPayments)
        if (open !== expectedOpen) throw new Error(`open ${open} against ${expectedOpen}`)
        if (r.paid !== r.figures.paidCount) throw new Error('statuses differ from the figures')
      },
    },
    rounds,
  )
}

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `sales page, one session of ${N} tickets over ${CUSTOMERS} customers`,
  ['filter, sort and sum decoded tickets', base],
  ['sets, statuses, allocation, figures', full],
  ROUNDS,
  '3×',
)

const cold: number[] = []
for (let r = 0; r < COLD_ROUNDS; r++) {
  const decode = createTicketDecodeCache((t: SaleTicket) => decodeTicketDetails(t))
  const t0 = performance.now()
  render(decode)
  cold.push(performance.now() - t0)
}
console.log(`  cold render, every ticket decoded: ${median(cold).toFixed(2)} ms (median of ${COLD_ROUNDS}), ${(median(cold) / base).toFixed(1)}× the baseline`)
