// A page that works out statuses, deposit cover, totals and report rows reads
// every ticket's details several times per render; decoding the bytes each
// time would dominate the page. Sync replaces a changed ticket's details with
// a new byte array, so the decoded details are kept per ticket id for as long
// as the ticket still holds the very same array.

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
  bytes: unknown
  decoded: D
}

/** Wraps `decode` so that a ticket is decoded again only when its `details` object changes. */
export function createTicketDecodeCache<T extends DecodableTicket, D>(decode: (ticket: T) => D): TicketDecodeCache<T, D> {
  const entries = new Map<number, Entry<D>>()
  const cached = ((ticket: T): D => {
    const e = entries.get(ticket.id)
    if (e && e.bytes === ticket.details) return e.decoded
    const decoded = decode(ticket)
    entries.set(ticket.id, { bytes: ticket.details, decoded })
    return decoded
  }) as TicketDecodeCache<T, D>
  Object.defineProperty(cached, 'size', { get: () => entries.size })
  cached.prune = (keep: Iterable<number>): void => {
    const ids = new Set(keep)
    for (const id of [...entries.keys()]) if (!ids.has(id)) entries.delete(id)
  }
  cached.clear = (): void => entries.clear()
  return cached
}
