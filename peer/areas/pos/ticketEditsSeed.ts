// The demo shop's changed tickets and its voided hold, laid over the sales
// seed.ts makes: on a few recent tickets one piece was returned after the
// sale, or one added, so the quantities, totals, payments and stock the
// sales seed worked out stay exactly as they were; and one hold keyed by
// mistake was voided, so the ledger has holds of every status.
import type { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { CustomerHold, HoldMovement, PosTicket, TicketDetails, type TicketItem } from '../../../web/pos/core/records/index'
import type { DemoBusiness, DemoCompany } from '../../company'

/** How many recent tickets get a saved change. */
const CHANGED_TICKETS = 6
const TEN_MINUTES = 600_000

function recordsOf(company: DemoCompany, businessId: number, name: string): Map<string, SFSObject> | undefined {
  const col = company.collectionsOf(businessId).get(name)
  return col?.kind === 'records' ? col.records : undefined
}

const localTime = (created: string): Date => new Date(created.replace(' ', 'T'))

/**
 * Gives a ticket's first item of two pieces or more a saved change made ten
 * minutes after the sale: even tickets had one piece returned (sold one
 * more), odd ones had one piece added (sold one fewer).
 */
function withSavedChange(ticket: PosTicket, n: number): boolean {
  const details = TicketDetails.fromBytes(ticket.details)
  const item: TicketItem | undefined = [...details.items.values()].find((i) => Number.isInteger(i.quantity) && i.quantity >= 2 && i.adjustments.length === 0)
  if (!item) return false
  const at = new Date(localTime(ticket.created).getTime() + TEN_MINUTES).toISOString()
  const returned = n % 2 === 0
  item.baseQuantity = item.quantity + (returned ? 1 : -1)
  item.adjustments = [{ type: returned ? '-' : '+', quantity: 1, at, by: ticket.uid }]
  ticket.details = details.toBytes()
  return true
}

export function seedTicketEdits(business: DemoBusiness, company: DemoCompany): void {
  const tickets = recordsOf(company, business.id, 'tickets')
  if (tickets) {
    // The newest tickets of sessions before today's: today's stay as sold.
    const sold = [...tickets.values()].map((o) => new PosTicket().decode(o)).filter((t) => t.session > 0).sort((a, b) => b.id - a.id)
    const today = sold[0]?.session ?? 0
    let changed = 0
    for (const t of sold) {
      if (changed >= CHANGED_TICKETS) break
      if (t.session === today || !withSavedChange(t, changed)) continue
      tickets.set(String(t.id), t.encode())
      changed++
    }
  }

  const holds = recordsOf(company, business.id, 'customerHolds')
  const movements = recordsOf(company, business.id, 'customerHoldMovements')
  const open = holds && [...holds.values()].map((o) => new CustomerHold().decode(o)).find((h) => h.status === 0)
  if (!holds || !movements || !open) return
  const id = Math.max(...[...holds.keys()].map(Number)) + 1
  const created = formatDateTime(new Date(localTime(open.created).getTime() + TEN_MINUTES))
  const voided = Object.assign(new CustomerHold(), { ...open, id, quantity: 1, remaining: 0, status: 2, note: 'Kept twice by mistake', created, updated: created })
  holds.set(String(id), voided.encode())
  let movementId = Math.max(0, ...[...movements.keys()].map(Number))
  const move = (action: string, quantity: number, note: string) => {
    movementId++
    movements.set(String(movementId), Object.assign(new HoldMovement(), { id: movementId, hold: id, action, quantity, session: voided.session, ticket: voided.ticket, uid: voided.uid, username: voided.username, created, note }).encode())
  }
  move('open', 1, 'Kept for the customer')
  move('void', -1, 'Kept twice by mistake')
}
