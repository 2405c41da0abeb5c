// What a ticket of the sales page shows: its standing with the deposit share
// counted, who bought and sold, each item with its changes after the sale
// and an edited price, and the payments with the deposit share as a line of
// its own.
import { localeMoneyUpToCents } from '../../foundation/format/money'
import { baseQuantityOf, formatAdjustmentTime, isPriceEdited, itemAdjustments } from '../core/adjustments'
import { WALK_IN_CUSTOMER } from '../core/allocateDeposits'
import type { TicketAdjustment, TicketItem } from '../core/records/index'
import { coverage, quantityText, type DecodeTicket, type MethodKey, type SaleTicket, type TicketStatus } from './salesModel'
import { parseLocalDateTime, formatTimeShort } from '../../foundation/format/date'

export interface TicketItemLine {
  id: number
  name: string
  quantity: string
  /** "Base 3" when the item was changed after the sale; else empty. */
  base: string
  /** "+2", "-1" per change. */
  chips: string[]
  /** "Added 2" / "Returned 1" with the change's time. */
  audit: { text: string; time: string }[]
  /** "Price 120 → 100" when the price was edited; else empty. */
  price: string
  total: string
}

export interface TicketCard {
  id: number
  status: TicketStatus
  badge: 'PAID' | 'PARTIAL' | 'PENDING'
  total: string
  /** Empty when paid. */
  due: string
  customer: string
  table: string
  cashier: string
  time: string
  items: TicketItemLine[]
  payments: { label: string; amount: string }[]
  /** Empty unless the payments and the deposit share fall short of the total. */
  balanceDue: string
}

export interface TicketCardContext {
  decode: DecodeTicket
  allocation: ReadonlyMap<number, number>
  customerName(cid: number): string | undefined
  userName(uid: number): string
  productName(id: number): string
  methodName(key: MethodKey): string
}

/** A ticket's time as en-US hour and minute: "09:05 PM"; as written when unreadable. */
export function ticketTime(created: string): string {
  const ms = parseLocalDateTime(created)
  if (Number.isNaN(ms)) return created
  return formatTimeShort(ms)
}

const NO_SHARE: ReadonlyMap<number, number> = new Map()

const chip = (a: TicketAdjustment): string => `${a.type === '+' ? '+' : '-'}${quantityText(a.quantity)}`

function itemLine(item: TicketItem, name: string): TicketItemLine {
  const adjustments = itemAdjustments(item)
  const changed = adjustments.length > 0
  return {
    id: item.id,
    name,
    quantity: quantityText(item.quantity),
    base: changed ? `Base ${quantityText(baseQuantityOf(item))}` : '',
    chips: changed ? adjustments.map(chip) : [],
    audit: changed
      ? adjustments.map((a) => ({ text: `${a.type === '+' ? 'Added' : 'Returned'} ${quantityText(a.quantity)}`, time: formatAdjustmentTime(a.at) }))
      : [],
    price: isPriceEdited(item) ? `Price ${localeMoneyUpToCents(item.orig)} → ${localeMoneyUpToCents(item.unit)}` : '',
    total: localeMoneyUpToCents(item.total),
  }
}

export function ticketCard(t: SaleTicket & { address?: string }, ctx: TicketCardContext): TicketCard {
  const details = ctx.decode(t)
  // The walk-in customer's tickets are never given a deposit share.
  const c = coverage(t, t.cid === WALK_IN_CUSTOMER ? NO_SHARE : ctx.allocation, ctx.decode)
  const payments = [...details.payments].map(([id, amount]) => ({ label: ctx.methodName(id), amount: localeMoneyUpToCents(amount) }))
  if (c.allocated > 0) payments.push({ label: ctx.methodName('deposit'), amount: localeMoneyUpToCents(c.allocated) })
  return {
    id: t.id,
    status: c.status,
    badge: c.status === 'paid' ? 'PAID' : c.status === 'partial' ? 'PARTIAL' : 'PENDING',
    total: localeMoneyUpToCents(t.total),
    due: c.status === 'paid' ? '' : localeMoneyUpToCents(c.due),
    customer: ctx.customerName(t.cid) ?? 'Walk-in',
    table: t.address || 'N/A',
    cashier: ctx.userName(t.uid),
    time: ticketTime(t.created),
    items: [...details.items.values()].map((item) => itemLine(item as TicketItem, ctx.productName(item.id))),
    payments,
    balanceDue: c.due > 0 ? localeMoneyUpToCents(c.due) : '',
  }
}
