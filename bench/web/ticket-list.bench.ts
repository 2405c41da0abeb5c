// The tickets page's list on a busy day: 3,000 tickets of one session (and
// as many of the day before), filtered by session, day and search and
// counted by payment state, against decoding every listed ticket's details
// once, the least any count by payment state must do, measured in the same
// run. Prints the ratio; the target is within 2×.
// Run: npx tsx bench/web/ticket-list.bench.ts
import { PosTicket, TicketDetails, TicketItem } from '../../web/pos/core/records/index'
import { decodeTicketDetails } from '../../web/pos/core/ticketBuilding'
import { listedTickets, ticketCounters } from '../../web/pos/kiosk/ticketList'
import { printPair, timePair } from './pair'

const N = 3_000
const ROUNDS = 41

function ticket(i: number, session: number, day: string): PosTicket {
  const d = new TicketDetails()
  for (let k = 0; k < 1 + (i % 4); k++) d.items.set(100 + k, Object.assign(new TicketItem(), { id: 100 + k, quantity: 1 + k, unit: 65, total: 65 * (1 + k) }))
  const total = [...d.items.values()].reduce((s, it) => s + it.total, 0)
  d.payments.set(1, i % 5 === 0 ? 0 : i % 7 === 0 ? total / 2 : total)
  const minute = String(i % 60).padStart(2, '0')
  return Object.assign(new PosTicket(), { id: i + 1, session, uid: 2 + (i % 2), cid: 1, total, address: i % 9 === 0 ? `T${i % 8}` : '', created: `${day} 1${i % 10}:${minute}:00`, details: d.toBytes() })
}

const tickets = [...Array.from({ length: N }, (_, i) => ticket(i, 5, '2026-01-15')), ...Array.from({ length: N }, (_, i) => ticket(N + i, 4, '2026-01-14'))]
const customers = new Map<number, { name: string }>()
const filter = { day: '2026-01-15', sessionId: 5, status: 'all', search: '', uid: 2, isAdmin: true, userFilter: 0 }
const today = tickets.filter((t) => t.session === 5)

const baseline = () => today.map((t) => decodeTicketDetails(t).payments.size)
const listed = () => {
  const list = listedTickets(tickets, customers, filter)
  return { list, counters: ticketCounters(list) }
}

const measure = (rounds: number) =>
  timePair(
    { run: baseline, check: (decoded) => { if (decoded.length !== N) throw new Error('baseline decoded the wrong tickets') } },
    { run: listed, check: ({ list, counters }) => { if (list.length !== N || counters.total !== N) throw new Error(`listed ${list.length}, not ${N}`) } },
    rounds,
  )

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `tickets page list, ${N} tickets of the session among ${2 * N}, counted by payment state`,
  ['decoding each listed ticket\'s details', base],
  ['the page\'s list and counters', full],
  ROUNDS,
  '2×',
)
