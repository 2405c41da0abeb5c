// The sessions page's figures over 10,000 tickets of a 14-day window (per-
// session sums, daily trends, collections, payment methods, top cashiers),
// against decoding the same tickets' details into a plain array of payments
// and summing it, measured in the same run. Prints the ratio; the target is
// within 2×. Run: npx tsx bench/web/session-figures.bench.ts
import { SFSObject } from '../../web/foundation/sfs/index'
import { CustomerDeposit, PosSession, PosTicket, TicketDetails, TicketItem } from '../../web/pos/core/records/index'
import { sessionPageFigures } from '../../web/pos/backoffice/sessionFigures'
import { printPair, timePair } from './pair'

const N = 10_000
const DAYS = 14
const ROUNDS = 31
const NOW = new Date(2026, 2, 15, 18, 0, 0)
const pad = (n: number) => String(n).padStart(2, '0')

function stamp(d: Date): string {
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`
}

function sessions(): PosSession[] {
  return Array.from({ length: DAYS }, (_, i) => {
    const day = DAYS - 1 - i
    const started = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() - day, 6)
    const stopped = day === 0 ? '' : stamp(new Date(started.getTime() + 15 * 3_600_000))
    return Object.assign(new PosSession(), { id: i + 1, status: day === 0 ? 0 : 1, started: stamp(started), stopped })
  })
}

/** Tickets spread over the window's days, each with two items and one or two payments. */
function tickets(): PosTicket[] {
  return Array.from({ length: N }, (_, i) => {
    const day = i % DAYS
    const at = new Date(NOW.getFullYear(), NOW.getMonth(), NOW.getDate() - (DAYS - 1 - day), 7 + (i % 11), i % 60)
    const total = 100 + ((i * 37) % 4_900)
    const details = new TicketDetails()
    for (const id of [101 + (i % 50), 201 + (i % 30)]) details.items.set(id, Object.assign(new TicketItem(), { id, quantity: 1, unit: total / 2, unittype: 'pcs', total: total / 2 }))
    if (i % 4 === 0) {
      details.payments.set(1, total / 2)
      details.payments.set(2, total / 2)
    } else details.payments.set(1 + (i % 3), total)
    return Object.assign(new PosTicket(), { id: i + 1, session: i % 50 === 0 ? 0 : day + 1, uid: 2 + (i % 3), total, created: stamp(at), details: details.toBytes() })
  })
}

/** Decoding every ticket's details into one plain array of payment amounts, then summing it. */
function plainSum(list: PosTicket[]): number {
  const amounts: number[] = []
  for (const t of list) {
    const o = SFSObject.newFromBinaryData(t.details)
    const p = o.getSFSObject('payments')
    if (!p) continue
    for (const k of p.getKeysArray()) amounts.push(p.getDouble(k) ?? 0)
  }
  let sum = 0
  for (const a of amounts) sum += a
  return sum
}


const held = { sessions: sessions(), tickets: tickets(), deposits: [] as CustomerDeposit[] }
const figures = () => sessionPageFigures({ sessions: held.sessions, tickets: held.tickets, deposits: held.deposits, now: NOW, days: DAYS })

function measure(rounds: number): [number, number] {
  const expected = Math.round(plainSum(held.tickets))
  return timePair(
    { run: () => plainSum(held.tickets), check: (sum) => { if (Math.round(sum) !== expected) throw new Error('baseline changed') } },
    {
      run: figures,
      check: (f) => {
        const collected = Math.round(f.collections.reduce((a, b) => a + b, 0))
        if (collected !== expected) throw new Error(`collections ${collected} against ${expected}`)
      },
    },
    rounds,
  )
}

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `sessions page figures, ${N} tickets over ${DAYS} days`,
  ['decode payments to an array and sum', base],
  ['every figure of the page', full],
  ROUNDS,
  '2×',
)
