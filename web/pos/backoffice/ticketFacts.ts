// What the lists and ledgers read of a ticket again and again, worked out
// once per ticket: its parsed time and its decoded details. A record pushed
// by sync is a new object, and one changed in place gets a new `created` or
// new details bytes, so the remembered facts are checked against both
// before use and never go stale.
import { parseDateTime } from '../../foundation/kit/dates'
import type { PosTicket } from '../core/records/index'
import { decodeTicketDetails, type DecodedTicketDetails } from '../core/ticketBuilding'

export interface TicketFacts {
  /** Parsed `created`; NaN when unreadable. */
  ms: number
  details: DecodedTicketDetails
  /** Σ of the payments, in cents. */
  creditCents: number
}

interface Remembered {
  created: string
  bytes: Uint8Array
  facts: TicketFacts
}

const remembered = new WeakMap<PosTicket, Remembered>()

export function ticketFacts(t: PosTicket): TicketFacts {
  const r = remembered.get(t)
  if (r && r.created === t.created && r.bytes === t.details) return r.facts
  const details = decodeTicketDetails(t)
  let creditCents = 0
  for (const v of details.payments.values()) creditCents += Number.isFinite(v) ? Math.round(v * 100) : 0
  const facts = { ms: parseDateTime(t.created).getTime(), details, creditCents }
  remembered.set(t, { created: t.created, bytes: t.details, facts })
  return facts
}
