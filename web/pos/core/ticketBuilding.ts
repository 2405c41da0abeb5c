// The tickets the store sends, built from the till's cart, an edited ticket
// or several held tickets, and the readings of the details bytes that pages
// decode. Details travel as typed objects in binary form with maps keyed by
// decimal text.
import { SFSArray, SFSDataType, SFSObject } from '../../foundation/sfs/index'
import {
  DeliveryDetails,
  PosTicket,
  TicketDetails,
  TicketItem,
  parseMapKey,
  type Delivery,
} from './records/index'
import type { CashierState } from './state/cashier'
import type { EditingTicket } from './state/tickets'

/** A ticket's details as read, and whether they could be read at all. */
export interface DecodedTicketDetails {
  items: Map<number, TicketItem>
  payments: Map<number, number>
  /**
   * The bytes were there but not readable as details (or held entries that
   * are not items or amounts). Items and payments are then empty, and a page
   * must not save a ticket over them: that would erase the sale.
   */
  failed: boolean
}

const NUMBER_TYPES: ReadonlySet<number> = new Set([
  SFSDataType.BYTE,
  SFSDataType.SHORT,
  SFSDataType.INT,
  SFSDataType.LONG,
  SFSDataType.FLOAT,
  SFSDataType.DOUBLE,
])

const unreadable = (): DecodedTicketDetails => ({ items: new Map(), payments: new Map(), failed: true })

/** Reads a ticket's details bytes; empty bytes are an empty ticket, unreadable ones a failure. */
export function decodeTicketDetails(ticket: Pick<PosTicket, 'details'> | null | undefined): DecodedTicketDetails {
  const bytes = ticket?.details
  if (!bytes || bytes.length === 0) return { items: new Map(), payments: new Map(), failed: false }
  let o: SFSObject
  try {
    o = SFSObject.newFromBinaryData(bytes)
  } catch {
    return unreadable()
  }
  const items = new Map<number, TicketItem>()
  if (o.containsKey('items')) {
    const m = o.getType('items') === SFSDataType.SFS_OBJECT ? o.getSFSObject('items') : null
    if (!m) return unreadable()
    for (const key of m.getKeysArray()) {
      const v = m.getType(key) === SFSDataType.SFS_OBJECT ? m.getSFSObject(key) : null
      if (!v) return unreadable()
      const item = new TicketItem().decode(v)
      if (item.id === 0) item.id = parseMapKey(key) ?? 0
      if (item.id === 0) return unreadable()
      items.set(item.id, item)
    }
  }
  const payments = new Map<number, number>()
  if (o.containsKey('payments')) {
    const m = o.getType('payments') === SFSDataType.SFS_OBJECT ? o.getSFSObject('payments') : null
    if (!m) return unreadable()
    for (const key of m.getKeysArray()) {
      const id = parseMapKey(key)
      const type = m.getType(key)
      const amount = m.getDouble(key)
      if (id === undefined || type === null || !NUMBER_TYPES.has(type) || amount === null || !Number.isFinite(amount)) return unreadable()
      payments.set(id, amount)
    }
  }
  return { items, payments, failed: false }
}

export interface DeliveryLine {
  id: number
  buy: number
  quantity: number
}

/** A delivery's lines by product id and its value (Σ quantity × buy); unreadable bytes read as an empty delivery. */
export function decodeDeliveryDetails(delivery: Pick<Delivery, 'details'> | null | undefined): { items: Map<number, DeliveryLine>; total: number } {
  const items = new Map<number, DeliveryLine>()
  let total = 0
  const details = DeliveryDetails.fromBytes(delivery?.details)
  for (const [id, item] of details.items) {
    items.set(id, { id: item.id, buy: item.buy, quantity: item.quantity })
    total += item.quantity * item.buy
  }
  return { items, total: Number.isFinite(total) ? total : 0 }
}

/** The details bytes of items and payments. */
function detailsBytes(items: Iterable<TicketItem>, payments: Iterable<[number, number]>): Uint8Array {
  const d = new TicketDetails()
  for (const item of items) d.items.set(item.id, item)
  for (const [id, amount] of payments) d.payments.set(id, amount)
  return d.toBytes()
}

/** Provider id → amount of the till's payments; keys that are not whole numbers are left out. */
function cashierPayments(payments: Record<number, number>): [number, number][] {
  const out: [number, number][] = []
  for (const [key, amount] of Object.entries(payments)) {
    const id = parseMapKey(key)
    if (id !== undefined) out.push([id, Number.isFinite(amount) ? amount : 0])
  }
  return out
}

/**
 * The sale of the till's cart. With `asQuote` the payments stay empty: a
 * quote takes no money.
 */
export function buildCartTicket(cashier: CashierState, asQuote = false): PosTicket {
  const ticket = new PosTicket()
  ticket.cid = cashier.customerId
  ticket.address = cashier.tableNumber
  ticket.total = cashier.cart.total
  ticket.discount = cashier.cart.discount
  ticket.tax = cashier.cart.tax
  const items: TicketItem[] = []
  for (const line of cashier.cart.items) {
    const item = new TicketItem()
    item.id = line.product.id
    item.quantity = line.quantity
    item.unit = line.unitPrice
    item.unittype = line.unitType
    item.total = line.subtotal
    // Details hold one item per product: a second line of the same product
    // is added to the first rather than replacing it, so no goods go unbilled.
    const same = items.find((x) => x.id === item.id)
    if (same) {
      same.quantity += item.quantity
      same.total += item.total
    } else {
      items.push(item)
    }
  }
  // Zero amounts are sent too: a payment reset leaves its entries at 0.
  ticket.details = detailsBytes(items, asQuote ? [] : cashierPayments(cashier.payments))
  return ticket
}

/** The record sent when an edited ticket is saved. */
export function buildEditedTicket(ticketId: number, copy: EditingTicket): PosTicket {
  const ticket = new PosTicket()
  ticket.id = ticketId
  ticket.cid = copy.cid
  ticket.address = copy.address
  ticket.total = copy.total
  ticket.discount = copy.discount
  ticket.tax = copy.tax
  ticket.created = copy.created
  const items: TicketItem[] = []
  for (const [id, item] of copy.items) {
    // The sold item's own fields travel (base quantity, adjustments, price at
    // creation), never the page's display quantity.
    const sent = new TicketItem().decode(TicketItem.prototype.encode.call(item))
    if (sent.id === 0) sent.id = id
    items.push(sent)
  }
  ticket.details = detailsBytes(items, copy.payments)
  return ticket
}

interface MergedItem {
  id: number
  quantity: number
  unit: number
  total: number
  unittype: string
}

/**
 * The combined bill of several tickets: the first ticket's customer, table
 * and time; items merged by product (quantities and totals summed, the first
 * occurrence's price and unit); totals summed. Ids not held are skipped.
 * Returns null when the first id is not held.
 */
export function buildCombinedTicket(ids: readonly number[], tickets: ReadonlyMap<number, PosTicket>): SFSObject | null {
  const first = ids.length > 0 ? tickets.get(ids[0]) : undefined
  if (!first) return null
  const merged = new Map<number, MergedItem>()
  let total = 0
  let discount = 0
  let tax = 0
  for (const id of ids) {
    const t = tickets.get(id)
    if (!t) continue
    total += t.total
    discount += t.discount
    tax += t.tax
    for (const item of decodeTicketDetails(t).items.values()) {
      const m = merged.get(item.id)
      if (m) {
        m.quantity += item.quantity
        m.total += item.total
      } else {
        merged.set(item.id, { id: item.id, quantity: item.quantity, unit: item.unit, total: item.total, unittype: item.unittype || 'pcs' })
      }
    }
  }
  const o = new SFSObject()
  o.putLong('ticketId', first.id)
  o.putUtfString('name', first.name ?? '')
  o.putUtfString('address', first.address ?? '')
  o.putLong('cid', first.cid)
  o.putDouble('total', total)
  o.putDouble('discount', discount)
  o.putDouble('tax', tax)
  o.putUtfString('created', first.created)
  const list = new SFSArray()
  for (const m of merged.values()) {
    const e = new SFSObject()
    e.putLong('id', m.id)
    e.putDouble('quantity', m.quantity)
    e.putDouble('unit', m.unit)
    e.putDouble('total', m.total)
    e.putUtfString('unittype', m.unittype)
    list.addSFSObject(e)
  }
  o.putSFSArray('items', list)
  o.putLongArray('ticketIds', [...ids])
  return o
}
