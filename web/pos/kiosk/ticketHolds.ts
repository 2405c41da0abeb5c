// Keeping paid goods of a ticket for its customer: who may, how much of each
// item is still free to keep (the item less what its holds not voided
// already keep), and the checks before the request. Nothing here moves
// stock or changes the sale: the goods stay on the ticket they were paid on.
import type { CustomerHold } from '../core/records/index'
import type { EditingTicket } from '../core/state/tickets'
import type { HoldLine } from '../core/backOfficeActions'
import { withoutFloatNoise } from '../core/numbers'

export const KEEP_TITLE = 'Keep goods'
export const SELECT_TICKET_FIRST = 'Select a ticket first'
export const REGISTERED_CUSTOMER_FIRST = 'Assign a registered customer to this ticket first'
export const KEEP_ALLOWED = 'Keep goods from this ticket for the customer'
export const ENTER_KEEP_QUANTITY = 'Enter a quantity to keep.'
const TOLERANCE = 0.00001
const VOIDED = 2

/** Why keeping goods is not possible (also the button's tooltip), or null when it is. */
export function keepRefusal(copy: Pick<EditingTicket, 'cid'> | null): string | null {
  if (!copy) return SELECT_TICKET_FIRST
  return copy.cid > 1 ? null : REGISTERED_CUSTOMER_FIRST
}

export const keepTooltip = (copy: Pick<EditingTicket, 'cid'> | null): string => keepRefusal(copy) ?? KEEP_ALLOWED

export interface KeepRow {
  productId: number
  /** On the ticket, base unit. */
  quantity: number
  unittype: string
  held: number
  available: number
}

/** One row per ticket item: already held = Σ quantity of this ticket's holds of the product that are not voided. */
export function keepRows(copy: Pick<EditingTicket, 'id' | 'items'>, holds: Iterable<CustomerHold>): KeepRow[] {
  const held = new Map<number, number>()
  for (const h of holds) if (h.ticket === copy.id && h.status !== VOIDED) held.set(h.product, (held.get(h.product) ?? 0) + h.quantity)
  return [...copy.items.values()].map((item) => {
    const h = withoutFloatNoise(held.get(item.id) ?? 0)
    return { productId: item.id, quantity: item.quantity, unittype: item.unittype, held: h, available: Math.max(0, withoutFloatNoise(item.quantity - h)) }
  })
}

/**
 * The lines to keep from the typed quantities (product id → typed text), or
 * the warning that stops the request.
 */
export function keepLines(rows: readonly KeepRow[], typed: ReadonlyMap<number, unknown>): { lines: HoldLine[] } | { refusal: string } {
  const lines: HoldLine[] = []
  for (const row of rows) {
    const v = typed.get(row.productId)
    const q = typeof v === 'number' ? v : Number(v ?? 0)
    if (!Number.isFinite(q) || q <= 0) continue
    if (q > row.available + TOLERANCE) return { refusal: `Only ${row.available} can be kept for that product.` }
    lines.push({ id: row.productId, quantity: q })
  }
  return lines.length === 0 ? { refusal: ENTER_KEEP_QUANTITY } : { lines }
}

/** "3 items moved to Customer Holds." */
export const keptMessage = (n: number): string => `${n} item${n === 1 ? '' : 's'} moved to Customer Holds.`
export const keepButtonText = (n: number): string => `Keep ${n} item${n === 1 ? '' : 's'}`
