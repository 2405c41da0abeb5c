// The supplier side of the stand-in's shop: deliveries saved through 2005,
// what the generic record request may do to suppliers and supplier
// payments, how range requests select deliveries and payments, and the demo
// data added to the shop's seed (a supplier whose list prices are below the
// shop's own buying prices, and a month of payments, one of them deleted).
import { SFSObject } from '../../../web/foundation/sfs/index'
import { formatDateTime } from '../../../web/foundation/format/date'
import { ModuleType } from '../../../web/foundation/business/types'
import { Delivery, DeliveryDetails, DeliveryItem, PosProduct, PosSupplier, SupplierPayment, SupplierPrice, SupplierPriceList } from '../../../web/pos/core/records/index'
import type { CollectionRule, RecordChange } from '../../collectionRules'
import type { DemoBusiness, DemoCompany } from '../../company'
import { ReplyError } from '../../messageService'
import type { AreaRequest } from '../area'
import { holdsPermission, NOT_PERMITTED } from './backOffice'
import { checkMoneyFields, checkRate } from '../../limits'

export const NO_DELIVERY = 'Send the delivery to save.'
export const UNREADABLE_DELIVERY = 'The delivery lines could not be read.'
export const NO_SUCH_SESSION = 'That session does not exist.'
export const NO_SUCH_SUPPLIER = 'That supplier does not exist.'
export const NO_SUCH_DELIVERY = 'That delivery does not exist.'
export const NO_SUCH_PRODUCT = 'A delivery line names a product that does not exist.'
export const NEGATIVE_LINE = 'Quantities and prices cannot be negative.'
export const SUPPLIER_NAME_REQUIRED = 'Enter the supplier name.'
export const NO_SUCH_METHOD = 'That payment method does not exist.'
export const AMOUNT_NOT_POSITIVE = 'The amount must be more than 0.'
export const PAYMENT_FIELDS_FIXED = 'Who recorded a payment, when, and for which supplier cannot be changed.'

export const BEST_SUPPLIES = 'Best Supplies & Co.'

/** What a user must hold to change suppliers, their deliveries and payments, whichever request carries the change. */
export const SUPPLIERS_PERMISSION = 'sidebar.suppliers'

function requireSuppliers(company: DemoCompany, uid: number, businessId: number): void {
  if (!holdsPermission(company, uid, businessId, SUPPLIERS_PERMISSION)) throw new ReplyError(NOT_PERMITTED)
}

/** A record of a collection of the business held now or in the older months. */
function heldRecord(company: DemoCompany, businessId: number, name: string, key: string): SFSObject | undefined {
  const col = company.collectionsOf(businessId).get(name)
  const live = col?.kind === 'records' ? col.records.get(key) : undefined
  return live ?? company.history.get(businessId)?.get(name)?.get(key)
}

function nextKey(company: DemoCompany, businessId: number, name: string): number {
  let max = 0
  const col = company.collectionsOf(businessId).get(name)
  const keys = [...(col?.kind === 'records' ? col.records.keys() : []), ...(company.history.get(businessId)?.get(name)?.keys() ?? [])]
  for (const k of keys) max = Math.max(max, Number(k) || 0)
  return max + 1
}

/** The lines of a delivery as sent, checked: known products, quantities and prices finite and not negative. */
function checkedLines(details: Uint8Array, products: ReadonlyMap<string, SFSObject>): DeliveryDetails {
  // Lines that cannot be read are refused, never saved as an empty delivery.
  let sent = new DeliveryDetails()
  try {
    if (details.length > 0) sent = new DeliveryDetails().decode(SFSObject.newFromBinaryData(details))
  } catch {
    throw new ReplyError(UNREADABLE_DELIVERY)
  }
  const out = new DeliveryDetails()
  for (const [id, item] of sent.items) {
    if (!products.has(String(id))) throw new ReplyError(NO_SUCH_PRODUCT)
    if (!(Number.isFinite(item.quantity) && item.quantity >= 0 && Number.isFinite(item.buy) && item.buy >= 0)) throw new ReplyError(NEGATIVE_LINE)
    checkRate(item.buy)
    out.items.set(id, Object.assign(new DeliveryItem(), { id, quantity: item.quantity, buy: item.buy }))
  }
  return out
}

/**
 * 2005: id 0 creates a delivery in a held session for a held supplier; a
 * held id is updated in place, keeping its session, supplier and creation.
 */
export function saveDelivery(company: DemoCompany, now: () => Date) {
  return (req: SFSObject, ctx: AreaRequest): SFSObject => {
    const o = req.getSFSObject('delivery')
    requireSuppliers(company, ctx.user.id, ctx.business.id)
    if (!o) throw new ReplyError(NO_DELIVERY)
    const sent = new Delivery().decode(o)
    const bid = ctx.business.id
    const lines = checkedLines(sent.details, ctx.records('products'))
    let delivery: Delivery
    if (sent.id === 0) {
      if (!heldRecord(company, bid, 'sessions', String(sent.session))) throw new ReplyError(NO_SUCH_SESSION)
      if (!heldRecord(company, bid, 'suppliers', String(sent.supplier))) throw new ReplyError(NO_SUCH_SUPPLIER)
      delivery = Object.assign(new Delivery(), { id: nextKey(company, bid, 'deliveries'), session: sent.session, supplier: sent.supplier, created: formatDateTime(now()) })
    } else {
      const held = heldRecord(company, bid, 'deliveries', String(sent.id))
      if (!held) throw new ReplyError(NO_SUCH_DELIVERY)
      delivery = new Delivery().decode(held)
    }
    delivery.details = lines.toBytes()
    ctx.save('deliveries', [[delivery.id, delivery.encode()]])
    const reply = new SFSObject()
    reply.putLong('id', delivery.id)
    return reply
  }
}

/** The payment methods the shop may pay with: the payments business's and its own. */
function methodKnown(company: DemoCompany, businessId: number, method: number): boolean {
  const holds = (id: number, name: string) => {
    const col = company.collectionsOf(id).get(name)
    return col?.kind === 'records' && col.records.has(String(method))
  }
  if (holds(businessId, 'paymentProviders')) return true
  return [...company.businesses.values()].some((b) => b.type === ModuleType.SUITE_USER_PAYMENTS && holds(b.id, 'providerModels'))
}

function checkSupplier(company: DemoCompany, change: RecordChange): void {
  requireSuppliers(company, change.uid, change.businessId)
  if (!change.item) return
  const s = new PosSupplier().decode(change.item)
  if (s.name.trim() === '') throw new ReplyError(SUPPLIER_NAME_REQUIRED)
  // The price list is the service's: an edit of the name keeps it.
  if (change.before) change.item.putByteArray('details', new PosSupplier().decode(change.before).details)
}

function checkPayment(company: DemoCompany, now: () => Date, change: RecordChange): void {
  requireSuppliers(company, change.uid, change.businessId)
  if (!change.item) return
  const p = new SupplierPayment().decode(change.item)
  const stored = change.before ?? company.history.get(change.businessId)?.get(change.name)?.get(change.key)
  if (stored) {
    const before = new SupplierPayment().decode(stored)
    if (p.uid !== before.uid || p.created !== before.created || p.supplier !== before.supplier) throw new ReplyError(PAYMENT_FIELDS_FIXED)
  } else {
    if (!change.records('suppliers').has(String(p.supplier))) throw new ReplyError(NO_SUCH_SUPPLIER)
    change.item.putLong('uid', change.uid)
    change.item.putUtfString('created', formatDateTime(now()))
    change.item.putBool('deleted', false)
  }
  if (!methodKnown(company, change.businessId, p.method)) throw new ReplyError(NO_SUCH_METHOD)
  checkMoneyFields(change.item, ['amount'])
  if (!(Number.isFinite(p.amount) && p.amount > 0)) throw new ReplyError(AMOUNT_NOT_POSITIVE)
}

/** Rules of the supplier collections: generic edits with their checks, and range requests filtered by supplier. */
export function supplierCollectionRules(company: DemoCompany, now: () => Date = () => new Date()): Record<string, CollectionRule> {
  return {
    suppliers: { crud: true, check: (c) => checkSupplier(company, c) },
    supplierPayments: { crud: true, filterField: 'supplier', check: (c) => checkPayment(company, now, c) },
    deliveries: { filterField: 'supplier' },
  }
}

const CASH = 1
const TILL = 2
const MANAGER_UID = 2

/**
 * Adds to a seeded shop: "Best Supplies & Co." with list prices a tenth
 * below the shop's buying prices of every third product, and a payment to a
 * supplier every other day of the last month, alternately in cash and by
 * till; the one of four days ago was keyed twice and is deleted.
 */
export function seedSuppliers(business: DemoBusiness, company: DemoCompany): void {
  const live = company.collectionsOf(business.id)
  const records = (name: string): Map<string, SFSObject> => {
    const col = live.get(name)
    if (col?.kind === 'records') return col.records
    const fresh = new Map<string, SFSObject>()
    live.set(name, { kind: 'records', records: fresh })
    return fresh
  }
  const suppliers = records('suppliers')
  const products = [...records('products').values()].map((o) => new PosProduct().decode(o)).sort((a, b) => a.id - b.id)
  const list = new SupplierPriceList()
  products.forEach((p, i) => {
    if (i % 3 === 0 && p.buy >= 10) list.items.set(p.id, Object.assign(new SupplierPrice(), { id: p.id, buy: Math.round(p.buy * 0.9) }))
  })
  const bestId = nextKey(company, business.id, 'suppliers')
  suppliers.set(String(bestId), Object.assign(new PosSupplier(), { id: bestId, name: BEST_SUPPLIES, details: list.toBytes() }).encode())

  const supplierIds = [...suppliers.keys()].map(Number).sort((a, b) => a - b)
  const payments = records('supplierPayments')
  const now = company.createdAt
  let id = nextKey(company, business.id, 'supplierPayments')
  for (let day = 28; day >= 0; day -= 2) {
    const supplier = supplierIds[(day / 2) % supplierIds.length]
    // Today's is made before the stand-in started, so that it is never in the future.
    const at = day === 0 ? new Date(now.getTime() - 60_000) : new Date(now.getFullYear(), now.getMonth(), now.getDate() - day, 11, 30)
    const deleted = day === 4
    const payment = Object.assign(new SupplierPayment(), {
      id,
      uid: MANAGER_UID,
      supplier,
      method: (day / 2) % 2 === 0 ? CASH : TILL,
      amount: 2_500 + ((day * 1_750) % 12_000),
      deleted,
      notes: deleted ? 'Keyed twice' : `Invoice ${4_100 + day}`,
      created: formatDateTime(at),
    })
    payments.set(String(id++), payment.encode())
  }
}
