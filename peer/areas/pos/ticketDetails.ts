// How the service reads a ticket's details bytes before it keeps or prints
// a ticket: a typed object whose "items" map holds an item per product id
// and whose "payments" map holds an amount per payment method id, both
// keyed by decimal text. Anything else in those maps, or bytes that are not
// a typed object, make the details unreadable, and the ticket is refused
// rather than kept without its goods or its payments.
import { SFSDataType as T, SFSObject } from '../../../web/foundation/sfs/index'
import { parseMapKey } from '../../../web/foundation/records/wire'
import { TicketItem, type PosTicket } from '../../../web/pos/core/records/index'

export interface TicketDetailsRead {
  items: Map<number, TicketItem>
  payments: Map<number, number>
  /** The bytes could not be read as details; items and payments are then empty. */
  failed: boolean
}

const NUMBERS: ReadonlySet<number> = new Set([T.BYTE, T.SHORT, T.INT, T.LONG, T.FLOAT, T.DOUBLE])
const failed = (): TicketDetailsRead => ({ items: new Map(), payments: new Map(), failed: true })

/** The map under `key`: absent is an empty map, anything but an object is null. */
function mapOf(o: SFSObject, key: string): SFSObject | null | undefined {
  if (!o.containsKey(key)) return undefined
  return o.getType(key) === T.SFS_OBJECT ? o.getSFSObject(key) : null
}

/** The ticket's details; no bytes are an empty ticket. */
export function readTicketDetails(ticket: Pick<PosTicket, 'details'> | null | undefined): TicketDetailsRead {
  const bytes = ticket?.details
  if (!bytes || bytes.length === 0) return { items: new Map(), payments: new Map(), failed: false }
  let o: SFSObject
  try {
    o = SFSObject.newFromBinaryData(bytes)
  } catch {
    return failed()
  }
  const items = new Map<number, TicketItem>()
  const itemMap = mapOf(o, 'items')
  if (itemMap === null) return failed()
  for (const key of itemMap?.getKeysArray() ?? []) {
    if (itemMap!.getType(key) !== T.SFS_OBJECT) return failed()
    const item = new TicketItem().decode(itemMap!.getSFSObject(key)!)
    // An item without its own id takes the one it is keyed by.
    if (item.id === 0) item.id = parseMapKey(key) ?? 0
    if (item.id === 0) return failed()
    items.set(item.id, item)
  }
  const payments = new Map<number, number>()
  const paymentMap = mapOf(o, 'payments')
  if (paymentMap === null) return failed()
  for (const key of paymentMap?.getKeysArray() ?? []) {
    const method = parseMapKey(key)
    const type = paymentMap!.getType(key)
    const amount = paymentMap!.getDouble(key)
    if (method === undefined || type === null || !NUMBERS.has(type) || amount === null || !Number.isFinite(amount)) return failed()
    payments.set(method, amount)
  }
  return { items, payments, failed: false }
}
