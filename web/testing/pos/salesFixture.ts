// Small held records for the sales page's tests: tickets carry real details
// bytes, read back through the store's own decoder behind the page's cache.
import { CustomerDeposit, PosCustomer, PosSession, PosTicket, TicketDetails, TicketItem } from '../../pos/core/records/index'
import { decodeTicketDetails } from '../../pos/core/ticketBuilding'
import { createTicketDecodeCache } from '../../pos/backoffice/ticketDecodeCache'
import type { DecodeTicket } from '../../pos/backoffice/salesModel'

export interface TicketSpec {
  cid?: number
  uid?: number
  session?: number
  status?: number
  total: number
  created?: string
  /** Provider id → amount. */
  pay?: Record<number, number>
  /** [product id, quantity, line total]. */
  items?: [number, number, number][]
}

export const DAY = '2026-12-17'

export function ticket(id: number, spec: TicketSpec): PosTicket {
  const details = new TicketDetails()
  for (const [pid, quantity, total] of spec.items ?? []) {
    details.items.set(pid, Object.assign(new TicketItem(), { id: pid, quantity, unit: quantity ? total / quantity : 0, total }))
  }
  for (const [k, v] of Object.entries(spec.pay ?? {})) details.payments.set(Number(k), v)
  return Object.assign(new PosTicket(), {
    id,
    cid: spec.cid ?? 1,
    uid: spec.uid ?? 2,
    session: spec.session ?? 7,
    status: spec.status ?? 0,
    total: spec.total,
    created: spec.created ?? `${DAY} 10:00:00`,
    details: details.toBytes(),
  })
}

export const customer = (id: number, name: string, o: Partial<PosCustomer> = {}): PosCustomer => Object.assign(new PosCustomer(), { id, name, ...o })

export const deposit = (id: number, cid: number, amount: number, o: Partial<CustomerDeposit> = {}): CustomerDeposit =>
  Object.assign(new CustomerDeposit(), { id, cid, amount, created: `${DAY} 09:00:00`, ...o })

export const session = (id: number, started: string, o: Partial<PosSession> = {}): PosSession => Object.assign(new PosSession(), { id, started, ...o })

/** A cached decoder over the store's decoder, with the number of real decodes. */
export function countingDecode(): { decode: DecodeTicket; calls: () => number } {
  let calls = 0
  const decode = createTicketDecodeCache((t: Pick<PosTicket, 'id' | 'details'>) => {
    calls++
    return decodeTicketDetails(t)
  })
  return { decode, calls: () => calls }
}
