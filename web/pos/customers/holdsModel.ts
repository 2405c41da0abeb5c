// The customer holds ledger: which holds are listed, the figures over the
// open ones, the check before goods are released, and how a hold's
// movements read.
import { formatDateTimeShort } from '../../foundation/format/index'
import type { CustomerHold, HoldMovement, PosCustomer, PosProduct } from '../core/records/index'
import { withoutFloatNoise } from '../core/numbers'
import { parseDateTime } from '../../foundation/format/date'

export type HoldStatusFilter = 'open' | 'closed' | 'all'
const TOLERANCE = 0.00001

export interface HoldLookups {
  customers: ReadonlyMap<number, Pick<PosCustomer, 'name' | 'phone'>>
  products: ReadonlyMap<number, Pick<PosProduct, 'name'>>
}

const createdAt = (h: { created: string }): number => {
  const t = parseDateTime(h.created || 'x').getTime()
  return Number.isNaN(t) ? 0 : t
}

/** Newest first, by status ("open" 0, "closed" 1, "all") and by a search over customer, phone, product, ticket and note. */
export function filteredHolds(holds: Iterable<CustomerHold>, filter: HoldStatusFilter, search: string, look: HoldLookups): CustomerHold[] {
  const text = search.trim().toLowerCase()
  return [...holds]
    .filter((h) => (filter === 'open' ? h.status === 0 : filter === 'closed' ? h.status === 1 : true))
    .filter((h) => {
      if (text === '') return true
      const c = look.customers.get(h.cid)
      const fields = [c?.name ?? '', c?.phone ?? '', look.products.get(h.product)?.name ?? '', String(h.ticket), h.note]
      return fields.some((f) => f.toLowerCase().includes(text))
    })
    .sort((a, b) => createdAt(b) - createdAt(a) || b.id - a.id)
}

export interface HoldSummary {
  openLots: number
  quantityHeld: number
  customers: number
  /** The earliest open hold's time, "—" when none is open. */
  oldest: string
}

export function holdSummary(holds: Iterable<CustomerHold>): HoldSummary {
  const open = [...holds].filter((h) => h.status === 0)
  let quantity = 0
  for (const h of open) quantity += h.remaining
  const earliest = open.filter((h) => h.created).sort((a, b) => createdAt(a) - createdAt(b))[0]
  return {
    openLots: open.length,
    quantityHeld: withoutFloatNoise(quantity),
    customers: new Set(open.map((h) => h.cid)).size,
    oldest: earliest ? formatDateTimeShort(parseDateTime(earliest.created)) || '—' : '—',
  }
}

export const holdBadge = (h: Pick<CustomerHold, 'status'>): string => (h.status === 0 ? 'Open' : 'Collected')

/** The warning that stops a release, as {title, message}, or null when it may go. */
export function releaseRefusal(hold: Pick<CustomerHold, 'remaining'>, typed: unknown): { title: string; message: string } | null {
  const q = typeof typed === 'number' ? typed : Number(typed ?? 0)
  if (!Number.isFinite(q) || q <= 0) return { title: 'Quantity required', message: 'Enter the quantity being collected.' }
  if (q > hold.remaining + TOLERANCE) return { title: 'Too much', message: `Only ${hold.remaining} remains on this hold.` }
  return null
}

const LABELS: Record<string, string> = { open: 'Kept for customer', release: 'Collected by customer', void: 'Hold voided' }

export const movementLabel = (m: Pick<HoldMovement, 'action'>): string => LABELS[m.action] ?? (m.action || 'Movement')

/** A hold's movements, oldest first. */
export function holdMovements(movements: Iterable<HoldMovement>, holdId: number): HoldMovement[] {
  return [...movements].filter((m) => m.hold === holdId).sort((a, b) => createdAt(a) - createdAt(b) || a.id - b.id)
}

/** "+2" for goods kept, "-1" for goods collected. */
export const movementQuantity = (q: number): string => (q > 0 ? `+${q}` : String(q))

export const holdTime = (created: string): string => (created ? formatDateTimeShort(parseDateTime(created)) : '')
