// Changing a sold ticket's working copy: goods added ("+") and returned
// ("-") as adjustments, prices and units, products added from the picker,
// payments, and the totals. Stock is checked against what the copy already
// takes: returns not yet saved give goods back, additions not yet saved
// take them, so several adds in a row can never pass the stock.
import { formatMoney, formatNumber } from '../../foundation/format/number'
import { addAdjustment, baseQuantityOf, itemAdjustments, recomputeItem, removePendingAdjustment } from '../core/adjustments'
import { withoutFloatNoise } from '../core/numbers'
import { DEFAULT_UNIT, convertUnits } from '../core/units'
import { TicketItem, type PosProduct, type PosTicket } from '../core/records/index'
import type { CashDrawerEntry } from '../core/state/cashier'
import type { EditingTicket, EditingTicketItem } from '../core/state/tickets'
import { decodeTicketDetails } from '../core/ticketBuilding'
import { fromCents, roundToCentsPlusEpsilon, toCents } from '../../foundation/format/money'

export const TOLERANCE = 0.00001
export const ENTER_QUANTITY = 'Enter a quantity greater than zero.'
export const RETURN_TOO_MUCH = 'You cannot return more than the actual quantity on this ticket.'
export const UNREADABLE_ITEMS = "This ticket's items could not be read; it cannot be changed here."

export const stockMessage = (available: number, baseUnit: string): string => `Only ${formatNumber(available)} ${baseUnit} available in stock.`

/** The product's base unit; an empty one reads as pieces. */
export const baseUnitOf = (p: Pick<PosProduct, 'baseunit'> | undefined): string => p?.baseunit || DEFAULT_UNIT

const num = (v: unknown): number => {
  const n = typeof v === 'number' ? v : typeof v === 'string' && v.trim() !== '' ? Number(v) : NaN
  return Number.isFinite(n) ? n : NaN
}

/** A copy of a sold item to edit: its own adjustment list, the base fixed, shown in its unit. */
function editingItem(item: TicketItem): EditingTicketItem {
  const copy = Object.assign(new TicketItem(), item, { adjustments: itemAdjustments(item).map((a) => ({ ...a })) }) as EditingTicketItem
  copy.baseQuantity = baseQuantityOf(copy)
  copy.displayQuantity = copy.quantity
  return copy
}

/**
 * A fresh working copy of a ticket, and whether its details could be read:
 * an unreadable ticket must never be saved over (that would erase the sale).
 */
export function openWorkingCopy(ticket: PosTicket): { copy: EditingTicket; unreadable: boolean } {
  const details = decodeTicketDetails(ticket)
  const items = new Map<number, EditingTicketItem>()
  for (const [id, item] of details.items) items.set(id, editingItem(item))
  return {
    copy: {
      id: ticket.id,
      name: ticket.name,
      cid: ticket.cid,
      address: ticket.address,
      status: ticket.status,
      total: ticket.total,
      discount: ticket.discount,
      tax: ticket.tax,
      created: ticket.created,
      items,
      payments: new Map(details.payments),
    },
    unreadable: details.failed,
  }
}

/** total = Σ item totals − discount + tax. */
export function recomputeTotal(copy: EditingTicket): void {
  let sum = 0
  for (const item of copy.items.values()) sum += Number.isFinite(item.total) ? item.total : 0
  const discount = Number.isFinite(copy.discount) ? copy.discount : 0
  const tax = Number.isFinite(copy.tax) ? copy.tax : 0
  copy.total = withoutFloatNoise(sum - discount + tax)
}

function pendingSums(item: EditingTicketItem | undefined): { added: number; returned: number } {
  let added = 0
  let returned = 0
  for (const a of itemAdjustments(item)) {
    if (a._pending !== true) continue
    if (a.type === '+') added += a.quantity
    else returned += a.quantity
  }
  return { added, returned }
}

/** What more of a product the copy may take: stock, plus pending returns, less pending additions. */
export function availableToAdd(copy: EditingTicket, productId: number, product: Pick<PosProduct, 'quantity'>): number {
  const { added, returned } = pendingSums(copy.items.get(productId))
  return withoutFloatNoise(product.quantity + returned - added)
}

function afterChange(copy: EditingTicket, item: EditingTicketItem, base: string): void {
  item.displayQuantity = convertUnits(item.quantity, base, item.unittype || base)
  recomputeTotal(copy)
}

/**
 * "+ Add" of a quantity typed in the item's unit. Returns the refusal text,
 * or null when the adjustment was recorded.
 */
export function addToItem(copy: EditingTicket, productId: number, typed: unknown, product: PosProduct | undefined, userId: number): string | null {
  const item = copy.items.get(productId)
  const q = num(typed)
  if (!item || !(q > 0)) return ENTER_QUANTITY
  const base = baseUnitOf(product ?? { baseunit: item.unittype })
  const converted = convertUnits(q, item.unittype || base, base)
  if (product) {
    const available = availableToAdd(copy, productId, product)
    if (converted > available + TOLERANCE) return stockMessage(available, base)
  }
  addAdjustment(item, '+', converted, userId)
  afterChange(copy, item, base)
  return null
}

/** "− Minus" of a quantity typed in the item's unit; returns the refusal text or null. */
export function minusFromItem(copy: EditingTicket, productId: number, typed: unknown, product: PosProduct | undefined, userId: number): string | null {
  const item = copy.items.get(productId)
  const q = num(typed)
  if (!item || !(q > 0)) return ENTER_QUANTITY
  const base = baseUnitOf(product ?? { baseunit: item.unittype })
  const converted = convertUnits(q, item.unittype || base, base)
  if (converted > item.quantity + TOLERANCE) return RETURN_TOO_MUCH
  addAdjustment(item, '-', converted, userId)
  afterChange(copy, item, base)
  return null
}

/** Takes back a pending adjustment ("×"); saved ones stay. */
export function removeItemAdjustment(copy: EditingTicket, productId: number, index: number, product?: PosProduct): boolean {
  const item = copy.items.get(productId)
  if (!item || !removePendingAdjustment(item, index)) return false
  afterChange(copy, item, baseUnitOf(product ?? { baseunit: item.unittype }))
  return true
}

/** A new unit price (empty counts 0): the line total follows. */
export function setItemPrice(copy: EditingTicket, productId: number, typed: unknown): void {
  const item = copy.items.get(productId)
  if (!item) return
  const price = num(typed)
  item.unit = Number.isFinite(price) ? price : 0
  recomputeItem(item)
  recomputeTotal(copy)
}

/** The unit an item is shown and typed in; the quantity stays in the base unit. */
export function setItemUnit(copy: EditingTicket, productId: number, unit: string, product: PosProduct | undefined): void {
  const item = copy.items.get(productId)
  if (!item) return
  item.unittype = unit
  item.displayQuantity = convertUnits(item.quantity, baseUnitOf(product ?? { baseunit: unit }), unit)
}

/**
 * Adds a product from the picker (quantity in its base unit). Nothing
 * happens for 0 or less or more than the copy may still take; returns
 * whether it was added.
 */
export function addProductToCopy(copy: EditingTicket, product: PosProduct, typed: unknown, userId: number): boolean {
  const q = num(typed)
  if (!(q > 0) || q > availableToAdd(copy, product.id, product) + TOLERANCE) return false
  let item = copy.items.get(product.id)
  if (!item) {
    item = Object.assign(new TicketItem(), {
      id: product.id,
      quantity: 0,
      baseQuantity: 0,
      orig: product.sell,
      unit: product.sell,
      unittype: baseUnitOf(product),
      total: 0,
    }) as EditingTicketItem
    item.displayQuantity = 0
    copy.items.set(product.id, item)
  }
  addAdjustment(item, '+', q, userId)
  afterChange(copy, item, baseUnitOf(product))
  return true
}

/** The amount still owed on the copy: max(0, roundToCentsPlusEpsilon(total − paid)). */
export function amountDue(copy: Pick<EditingTicket, 'total' | 'payments'>): number {
  let paid = 0
  for (const v of copy.payments.values()) paid += Number.isFinite(v) ? v : 0
  return Math.max(0, roundToCentsPlusEpsilon(copy.total - paid))
}

export const paidOn = (copy: Pick<EditingTicket, 'payments'>): number => {
  let paid = 0
  for (const v of copy.payments.values()) paid += Number.isFinite(v) ? v : 0
  return roundToCentsPlusEpsilon(paid)
}

/** The cash received and change given over the tenders of this edit, in cents. */
export interface CashTally {
  creditCents: number
  debitCents: number
  tenders: number
}

export const newTally = (): CashTally => ({ creditCents: 0, debitCents: 0, tenders: 0 })

/** Adds a non-cash payment; nothing for a missing amount or one of 0 or less. */
export function addPayment(copy: EditingTicket, methodId: number, amount: unknown): boolean {
  const a = num(amount)
  if (!(a > 0)) return false
  copy.payments.set(methodId, roundToCentsPlusEpsilon((copy.payments.get(methodId) ?? 0) + a))
  return true
}

/** A cash tender applied: the bill takes roundToCentsPlusEpsilon(applied); the tally counts the cash in and the change out. */
export function applyCash(copy: EditingTicket, cashId: number, tally: CashTally, tender: { received: number; applied: number; change: number }): void {
  copy.payments.set(cashId, roundToCentsPlusEpsilon((copy.payments.get(cashId) ?? 0) + roundToCentsPlusEpsilon(tender.applied)))
  tally.creditCents += toCents(tender.received)
  tally.debitCents += toCents(tender.change)
  tally.tenders += 1
}

/** The drawer entry of the cash taken in this edit; none without cash received. */
export function drawerEntryOf(tally: CashTally): CashDrawerEntry | null {
  if (!(tally.creditCents > 0)) return null
  const parts = ['Cash sale', `received ${formatMoney(fromCents(tally.creditCents))}`]
  if (tally.debitCents > 0) parts.push(`change ${formatMoney(fromCents(tally.debitCents))}`)
  return { credit: tally.creditCents, debit: tally.debitCents, note: parts.join('; ').slice(0, 60) }
}
