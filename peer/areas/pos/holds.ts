// Goods kept for customers in the stand-in (2032 keep, 2033 collect). A hold
// is a promise on goods already paid for: no stock moves and no sale
// changes. Each change leaves a movement, and both are pushed before the
// reply.
import { roundQuantity } from '../../../web/foundation/format/money'
import { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { ActiveSession, CustomerHold, HoldMovement } from '../../../web/pos/core/records/index'
import { readTicketDetails } from './ticketDetails'
import type { DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaHandler, AreaRequest } from '../area'
import { storedTicket } from './ticketEdits'

export const HOLD_TICKET_NOT_FOUND = 'The ticket was not found.'
export const NOT_REGISTERED_CUSTOMER = 'Goods can be kept only for the registered customer of the ticket.'
export const NOTHING_TO_KEEP = 'Name at least one product and a quantity above zero to keep.'
export const NOT_ON_TICKET = 'A product to keep is not on the ticket.'
export const KEEP_TOO_MUCH = 'More is kept than the ticket has left to keep.'
export const HOLD_NOT_FOUND = 'The hold was not found.'
export const HOLD_NOT_OPEN = 'The hold is no longer open.'
export const BAD_RELEASE = 'The quantity collected must be above zero and at most what remains.'
export const NO_SESSION_FOR_RELEASE = 'There is no open session. Start or resume a session first.'

const TOLERANCE = 0.00001
const VOIDED = 2

function nextKey(records: ReadonlyMap<string, SFSObject>): number {
  let max = 0
  for (const key of records.keys()) max = Math.max(max, Number(key) || 0)
  return max + 1
}

function openSession(company: DemoCompany, ctx: AreaRequest): number {
  const col = company.collectionsOf(ctx.business.id).get('activeSession')
  return col?.kind === 'dict' ? new ActiveSession().decode(col.record).session : 0
}

function movement(id: number, hold: CustomerHold, action: string, quantity: number, session: number, ctx: AreaRequest, created: string, note: string): HoldMovement {
  return Object.assign(new HoldMovement(), { id, hold: hold.id, action, quantity, session, ticket: hold.ticket, uid: ctx.user.id, username: ctx.user.username, created, note })
}

/** 2032: keeps goods of a ticket for its registered customer, one hold per product. */
export function createHolds(company: DemoCompany, now: () => Date): AreaHandler {
  return (req, ctx) => {
    const ticketId = req.getLong('ticket') ?? 0
    const cid = req.getLong('cid') ?? 0
    const held = storedTicket(company, ctx, ticketId)
    if (!held) throw new ReplyError(HOLD_TICKET_NOT_FOUND)
    const ticket = held.ticket
    if (!(cid > 1) || ticket.cid !== cid) throw new ReplyError(NOT_REGISTERED_CUSTOMER)
    const items = readTicketDetails(ticket).items
    const wanted = req.getSFSObject('items')
    const lines: { id: number; quantity: number }[] = []
    for (const key of wanted?.getKeysArray() ?? []) {
      const line = wanted!.getSFSObject(key)
      const id = line?.getLong('id') ?? 0
      const quantity = line?.getDouble('quantity') ?? NaN
      if (!Number.isFinite(quantity) || quantity <= 0) continue
      lines.push({ id, quantity })
    }
    if (lines.length === 0) throw new ReplyError(NOTHING_TO_KEEP)

    const holds = ctx.records('customerHolds')
    const existing = [...holds.values()].map((o) => new CustomerHold().decode(o)).filter((h) => h.ticket === ticketId && h.status !== VOIDED)
    for (const { id, quantity } of lines) {
      const item = items.get(id)
      if (!item) throw new ReplyError(NOT_ON_TICKET)
      const already = existing.filter((h) => h.product === id).reduce((s, h) => s + h.quantity, 0)
      if (quantity > item.quantity - already + TOLERANCE) throw new ReplyError(KEEP_TOO_MUCH)
    }

    const created = formatDateTime(now())
    const session = openSession(company, ctx)
    const note = req.getUtfString('note') ?? ''
    const movements = ctx.records('customerHoldMovements')
    let holdId = nextKey(holds)
    let movementId = nextKey(movements)
    const newHolds: [number, SFSObject][] = []
    const newMovements: [number, SFSObject][] = []
    for (const { id, quantity } of lines) {
      const item = items.get(id)!
      const hold = Object.assign(new CustomerHold(), {
        id: holdId++,
        cid,
        ticket: ticketId,
        session: session || ticket.session,
        product: id,
        quantity: roundQuantity(quantity),
        remaining: roundQuantity(quantity),
        unit: item.unit,
        unittype: item.unittype || 'pcs',
        status: 0,
        note,
        uid: ctx.user.id,
        username: ctx.user.username,
        created,
        updated: created,
        updatedBy: ctx.user.id,
      })
      newHolds.push([hold.id, hold.encode()])
      const m = movement(movementId++, hold, 'open', hold.quantity, hold.session, ctx, created, note)
      newMovements.push([m.id, m.encode()])
    }
    ctx.save('customerHolds', newHolds)
    ctx.save('customerHoldMovements', newMovements)
    const reply = new SFSObject()
    reply.putLongArray('holds', newHolds.map(([id]) => id))
    return reply
  }
}

/** 2033: the customer collects some or all of an open hold, in the open session. */
export function releaseHold(company: DemoCompany, now: () => Date): AreaHandler {
  return (req, ctx) => {
    const record = ctx.records('customerHolds').get(String(req.getLong('hold') ?? 0))
    if (!record) throw new ReplyError(HOLD_NOT_FOUND)
    const hold = new CustomerHold().decode(record)
    if (hold.status !== 0) throw new ReplyError(HOLD_NOT_OPEN)
    const quantity = req.getDouble('quantity') ?? NaN
    if (!Number.isFinite(quantity) || quantity <= 0 || quantity > hold.remaining + TOLERANCE) throw new ReplyError(BAD_RELEASE)
    const session = openSession(company, ctx)
    if (!(session > 0)) throw new ReplyError(NO_SESSION_FOR_RELEASE)

    const created = formatDateTime(now())
    const note = req.getUtfString('note') ?? ''
    hold.remaining = Math.max(0, roundQuantity(hold.remaining - quantity))
    if (hold.remaining <= TOLERANCE) {
      hold.remaining = 0
      hold.status = 1
    }
    hold.updated = created
    hold.updatedBy = ctx.user.id
    const movements = ctx.records('customerHoldMovements')
    const m = movement(nextKey(movements), hold, 'release', -roundQuantity(quantity), session, ctx, created, note)
    ctx.save('customerHolds', [[hold.id, hold.encode()]])
    ctx.save('customerHoldMovements', [[m.id, m.encode()]])
    const reply = new SFSObject()
    reply.putDouble('remaining', hold.remaining)
    return reply
  }
}
