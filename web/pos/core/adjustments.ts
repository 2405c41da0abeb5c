// Changes to a sold ticket's items. A sold item's quantity is never
// overwritten: goods added after the sale ("+") and goods returned or taken
// off ("-") are recorded as adjustments with their time and staff user, and
// the current quantity is derived from the quantity before any adjustment.
// Every function here leaves the item with
//   quantity = max(0, base quantity + Σ added − Σ returned)
//   total    = quantity × unit price.
import { isAdjustmentType, type AdjustmentType, type TicketAdjustment } from './records/index'
import { withoutFloatNoise } from './numbers'
import { formatDateTimeShort } from '../../foundation/format/date'

/** The members of a ticket item these functions read and keep consistent (a `TicketItem`, or an editor's copy of one). */
export interface AdjustableItem {
  quantity: number
  baseQuantity?: number
  adjustments?: TicketAdjustment[]
  /** Unit price; missing counts as 0. */
  unit?: number
  /** Unit price when the item was put on the ticket. */
  orig?: number
  total?: number
}

const finiteOr0 = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0)

/** The item's adjustments; an empty list when it has none or the member is not a list. */
export function itemAdjustments(item: AdjustableItem | null | undefined): TicketAdjustment[] {
  const list = item?.adjustments
  return Array.isArray(list) ? list : []
}

/** Sums of the "+" and of the "-" quantities; a quantity that is not a number counts as 0. */
export function adjustmentTotals(item: AdjustableItem | null | undefined): { added: number; minus: number } {
  let added = 0
  let minus = 0
  for (const a of itemAdjustments(item)) {
    if (a?.type === '+') added += finiteOr0(a.quantity)
    else if (a?.type === '-') minus += finiteOr0(a.quantity)
  }
  return { added: withoutFloatNoise(added), minus: withoutFloatNoise(minus) }
}

/** The quantity before any adjustment: the recorded one, else the current quantity with the adjustments taken back out. */
export function baseQuantityOf(item: AdjustableItem | null | undefined): number {
  if (!item) return 0
  if (typeof item.baseQuantity === 'number' && Number.isFinite(item.baseQuantity)) return item.baseQuantity
  const { added, minus } = adjustmentTotals(item)
  return Math.max(0, withoutFloatNoise(finiteOr0(item.quantity) - added + minus))
}

/** Fixes the base quantity and derives the quantity and the line total from it. */
export function recomputeItem(item: AdjustableItem): void {
  const base = baseQuantityOf(item)
  const { added, minus } = adjustmentTotals(item)
  item.baseQuantity = base
  item.quantity = Math.max(0, withoutFloatNoise(base + added - minus))
  item.total = withoutFloatNoise(item.quantity * finiteOr0(item.unit))
}

/**
 * Records a pending adjustment of `quantity` (in the base unit) made by
 * `userId`, and returns it. A quantity that is not a number above 0, or a
 * type other than "+" and "-", changes nothing and returns undefined.
 */
export function addAdjustment(
  item: AdjustableItem,
  type: AdjustmentType,
  quantity: number | string,
  userId = 0,
): TicketAdjustment | undefined {
  const q = typeof quantity === 'number' ? quantity : Number(quantity)
  if (!item || !isAdjustmentType(type) || !Number.isFinite(q) || q <= 0) return undefined
  // The base is taken before the new entry counts towards it.
  item.baseQuantity = baseQuantityOf(item)
  if (!Array.isArray(item.adjustments)) item.adjustments = []
  const adjustment: TicketAdjustment = { type, quantity: q, at: new Date().toISOString(), by: finiteOr0(userId), _pending: true }
  item.adjustments.push(adjustment)
  recomputeItem(item)
  return adjustment
}

/** Takes back the adjustment at `index` when it is still pending; saved adjustments stay. */
export function removePendingAdjustment(item: AdjustableItem, index: number): boolean {
  const list = itemAdjustments(item)
  if (!Number.isInteger(index) || index < 0 || index >= list.length || list[index]?._pending !== true) return false
  list.splice(index, 1)
  recomputeItem(item)
  return true
}

/** True when the item's price was changed from the one it was put on the ticket with. */
export function isPriceEdited(item: AdjustableItem | null | undefined): boolean {
  const orig = finiteOr0(item?.orig)
  return orig > 0 && Math.abs(orig - finiteOr0(item?.unit)) > 0.00001
}

/** An adjustment's time for lists: local, such as "Jan 5, 09:30 AM"; "pending" when empty; an unreadable time as written. */
export function formatAdjustmentTime(time: string | null | undefined): string {
  if (!time) return 'pending'
  const d = new Date(time)
  if (Number.isNaN(d.getTime())) return time
  return formatDateTimeShort(d)
}
