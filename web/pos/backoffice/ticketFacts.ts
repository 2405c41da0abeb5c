// What the lists and ledgers read of a ticket again and again, worked out
// once per ticket: its parsed time and its decoded details. A record pushed
// by sync is a new object, and one changed in place gets a new `created` or
// new details bytes, so the remembered facts are checked against both
// before use and never go stale.
import type { PosTicket } from '../core/records/index'
import { decodeTicketDetails, type DecodedTicketDetails } from '../core/ticketBuilding'
import { toCents } from '../../foundation/format/money'
import { parseDateTime } from '../../foundation/format/date'

export interface TicketFacts {
  /** The ticket they were read from. */
  readonly ticket: PosTicket
  /** Parsed `created`; NaN when unreadable. */
  readonly ms: number
  readonly details: DecodedTicketDetails
  /** Σ of the payments, in cents. */
  readonly creditCents: number
  /** The number of items; -1 when the details cannot be read. */
  readonly itemCount: number
  /** The product id of the lone item; NaN unless there is exactly one. */
  readonly soleItem: number
}

/** The facts and what they were read from, in one object: a list of thousands reads it for every ticket. */
interface Remembered extends TicketFacts {
  readonly created: string
  readonly bytes: Uint8Array
  /** Its place on the last walk it was met on. */
  at: number
}

const remembered = new WeakMap<PosTicket, Remembered>()

const current = (r: Remembered | undefined, t: PosTicket): r is Remembered => r !== undefined && r.ticket === t && r.created === t.created && r.bytes === t.details

export function ticketFacts(t: PosTicket): TicketFacts {
  const r = remembered.get(t)
  return current(r, t) ? r : learn(t)
}

function learn(t: PosTicket): Remembered {
  const details = decodeTicketDetails(t)
  let creditCents = 0
  for (const v of details.payments.values()) creditCents += toCents(v)
  const itemCount = details.failed ? -1 : details.items.size
  const soleItem = itemCount === 1 ? details.items.values().next().value!.id : NaN
  const r: Remembered = { ticket: t, created: t.created, bytes: t.details, ms: parseDateTime(t.created).getTime(), details, creditCents, itemCount, soleItem, at: -1 }
  remembered.set(t, r)
  return r
}

// Lists walk the whole held collection, in the same order every time; the
// facts met on the last walk are kept in that order, and a walk checks the
// one at its place before looking the ticket up (a lookup per ticket of a
// collection of thousands costs more than the rest of a listing). A ticket
// added, removed or replaced puts a walk out of step only until the next
// ticket it finds at its old place. The last walk's facts are held until
// the next walk ends.
let lastWalk: Remembered[] = []

/** Calls `visit` with the facts of each ticket of `tickets` in turn. */
export function eachTicketFacts(tickets: Iterable<PosTicket>, visit: (f: TicketFacts, t: PosTicket) => void): void {
  const before = lastWalk
  // The walk is the last one until it first differs; only then is it copied.
  let walk: Remembered[] | null = null
  let n = 0
  let at = 0
  for (const t of tickets) {
    let r: Remembered | undefined = before[at]
    if (current(r, t)) at++
    else {
      r = remembered.get(t)
      if (!current(r, t)) r = learn(t)
      // Back in step after the ticket's place on the last walk; a ticket
      // pushed in place of another takes over its place.
      at = before[r.at] === r ? r.at + 1 : at + 1
    }
    if (walk === null && before[n] !== r) walk = before.slice(0, n)
    if (walk !== null) {
      r.at = n
      walk.push(r)
    }
    n++
    visit(r, t)
  }
  if (walk !== null) lastWalk = walk
  else if (n < before.length) lastWalk = before.slice(0, n)
}

// A ledger reads the facts of the very tickets a period's listing just read;
// the listing leaves them beside its result so that the ledger finds each by
// its place instead of looking every ticket up again.
const besideList = new WeakMap<readonly PosTicket[], readonly TicketFacts[]>()

/** Leaves `facts[i]` (the facts of `list[i]`) beside a list just made. */
export function keepFactsOfList(list: readonly PosTicket[], facts: readonly TicketFacts[]): void {
  if (facts.length === list.length) besideList.set(list, facts)
}

/** The facts of `list[i]` for every i: those left beside the list where they still hold, else read afresh. */
export function factsOfList(list: readonly PosTicket[]): (i: number) => TicketFacts {
  const kept = besideList.get(list) as readonly Remembered[] | undefined
  if (!kept) return (i) => ticketFacts(list[i])
  return (i) => {
    const t = list[i]
    const r = kept[i]
    return current(r, t) ? r : ticketFacts(t)
  }
}
