// A page that works out statuses, deposit cover, totals and report rows reads
// every ticket's details several times per render; decoding the bytes each
// time would dominate the page. Sync replaces a changed ticket's details with
// a new byte array, so the decoded details are kept per ticket id for as long
// as the ticket still holds the very same array.
//
// A render walks the same tickets pass after pass, in the same order or in
// its reverse, so the ticket asked for next is nearly always one that came
// right after the last one before. Each entry remembers two such followers;
// a walk checks those before looking the ticket up by id, which on a page of
// thousands of tickets costs more than everything else it reads of them.

export interface DecodableTicket {
  id: number
  details: unknown
}

export interface TicketDecodeCache<T extends DecodableTicket, D> {
  (ticket: T): D
  /** Number of tickets held decoded. */
  readonly size: number
  /** Forgets tickets whose ids are not in `keep` (tickets no longer held). */
  prune(keep: Iterable<number>): void
  clear(): void
}

interface Entry<D> {
  id: number
  bytes: unknown
  decoded: D
  /** Tickets asked for right after this one, one per direction of walk. */
  first: Entry<D> | null
  second: Entry<D> | null
  /** Which follower was found last: a new one replaces the other. */
  firstFound: boolean
}

/** Bytes no ticket holds: an entry forgotten (replaced, pruned, cleared) never matches again, even where a neighbour still points at it. */
const FORGOTTEN = {}

function forget<D>(e: Entry<D>): void {
  e.bytes = FORGOTTEN
  e.decoded = undefined as D
  e.first = e.second = null
}

const holds = <D>(e: Entry<D> | null, ticket: DecodableTicket): boolean => e !== null && e.id === ticket.id && e.bytes === ticket.details

/** Wraps `decode` so that a ticket is decoded again only when its `details` object changes. */
export function createTicketDecodeCache<T extends DecodableTicket, D>(decode: (ticket: T) => D): TicketDecodeCache<T, D> {
  const entries = new Map<number, Entry<D>>()
  let last: Entry<D> | null = null

  const cached = ((ticket: T): D => {
    const l = last
    if (l !== null) {
      const a = l.first
      if (holds(a, ticket)) {
        l.firstFound = true
        return (last = a!).decoded
      }
      const b = l.second
      if (holds(b, ticket)) {
        l.firstFound = false
        return (last = b!).decoded
      }
      if (holds(l, ticket)) return l.decoded
    }
    let e = entries.get(ticket.id)
    if (!e || e.bytes !== ticket.details) {
      if (e) forget(e)
      e = { id: ticket.id, bytes: ticket.details, decoded: decode(ticket), first: null, second: null, firstFound: false }
      entries.set(ticket.id, e)
    }
    if (l !== null && l.bytes !== FORGOTTEN) {
      if (l.first === null || (l.second !== null && !l.firstFound)) l.first = e
      else l.second = e
    }
    last = e
    return e.decoded
  }) as TicketDecodeCache<T, D>
  Object.defineProperty(cached, 'size', { get: () => entries.size })
  cached.prune = (keep: Iterable<number>): void => {
    const ids = new Set(keep)
    for (const [id, e] of [...entries]) {
      if (ids.has(id)) continue
      forget(e)
      entries.delete(id)
    }
  }
  cached.clear = (): void => {
    for (const e of entries.values()) forget(e)
    entries.clear()
    last = null
  }
  return cached
}
