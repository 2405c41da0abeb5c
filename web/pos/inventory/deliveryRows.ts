// The rows of the delivery editor: one per enabled product, with what the
// delivery holds of it and the price it is bought at, and the figures of a
// delivery. The shown price is the delivery's own, else the supplier's list
// price, else the product's buying price; a new item takes that same price,
// so what is saved is what the row showed.
import { finiteOr0, fromCents, roundQuantity, roundToCents, toCents } from '../../foundation/format/money'
import { pageOf, pageWindow } from '../../foundation/format/paging'
import {
  DeliveryDetails,
  DeliveryItem,
  SupplierPriceList,
  type Delivery,
  type PosProduct,
  type PosSupplier,
} from '../core/records/index'

export interface DeliveryRow {
  id: number
  name: string
  /** The product's stock. */
  inStock: number
  quantity: number
  buy: number
  /** quantity × buy, to the cent. */
  amount: number
}

export interface DeliveryTotals {
  /** Items with a quantity above 0. */
  items: number
  quantity: number
  amount: number
}

export type DeliveryFilter = 'all' | 'entered'

export interface DeliveryView {
  /** The rows of the page shown. */
  rows: DeliveryRow[]
  /** Rows that pass the search and filter, on every page. */
  matching: DeliveryRow[]
  /** 1-based, kept within the pages there are. */
  page: number
  pages: number
}

/** quantity × price to the cent. */
export const lineAmount = (quantity: number, buy: number): number => roundToCents(finiteOr0(quantity) * finiteOr0(buy))

// Decoding a price list is the costly part of a row rebuild: each supplier's
// bytes are decoded once.
const priceLists = new WeakMap<Uint8Array, SupplierPriceList>()

/** A supplier's list prices by product id; empty without a supplier or a readable list. */
export function priceListOf(supplier: Pick<PosSupplier, 'details'> | null | undefined): SupplierPriceList {
  const bytes = supplier?.details
  if (!bytes || bytes.length === 0) return new SupplierPriceList()
  let list = priceLists.get(bytes)
  if (!list) {
    list = readSafely(() => SupplierPriceList.fromBytes(bytes), () => new SupplierPriceList())
    priceLists.set(bytes, list)
  }
  return list
}

function readSafely<T>(read: () => T, empty: () => T): T {
  try {
    return read()
  } catch {
    return empty()
  }
}

/** A delivery's decoded details; empty when there are none or they cannot be read. */
export function deliveryDetailsOf(delivery: Pick<Delivery, 'details'> | null | undefined): DeliveryDetails {
  return readSafely(() => DeliveryDetails.fromBytes(delivery?.details), () => new DeliveryDetails())
}

/** The price a row shows and a new item takes: the item's own when not 0, the list's when not 0, else the product's. */
export function shownBuy(item: DeliveryItem | undefined, listed: number | undefined, product: Pick<PosProduct, 'buy'> | undefined): number {
  const own = finiteOr0(item?.buy ?? 0)
  if (own !== 0) return own
  const fromList = finiteOr0(listed ?? 0)
  if (fromList !== 0) return fromList
  return finiteOr0(product?.buy ?? 0)
}

const collator = new Intl.Collator()

/**
 * The rows that pass the search (lower-cased name or decimal id) and the
 * filter ("entered": a quantity above 0), by product name. Rows are made for
 * the matching products alone: a shop may hold tens of thousands.
 */
export function deliveryRowsOf(
  products: Iterable<PosProduct>,
  details: DeliveryDetails | null,
  prices: SupplierPriceList,
  search = '',
  filter = 'all',
): DeliveryRow[] {
  const q = search.trim().toLowerCase()
  const entered = filter === 'entered'
  const items = details?.items
  // Only a query of digits can be part of an id.
  const byId = /^\d+$/.test(q)
  const rows: DeliveryRow[] = []
  for (const p of products) {
    if (!p.enabled) continue
    if (q !== '' && !p.name.toLowerCase().includes(q) && !(byId && String(p.id).includes(q))) continue
    const item = items?.get(p.id)
    const quantity = finiteOr0(item?.quantity ?? 0)
    if (entered && !(quantity > 0)) continue
    const buy = shownBuy(item, prices.items.get(p.id)?.buy, p)
    rows.push({ id: p.id, name: p.name, inStock: finiteOr0(p.quantity), quantity, buy, amount: lineAmount(quantity, buy) })
  }
  return rows.sort((a, b) => collator.compare(a.name, b.name))
}

/** One page of the matching rows. */
export function pageOfRows(matching: DeliveryRow[], page: number, pageSize: number): DeliveryView {
  const size = pageSize > 0 ? Math.floor(pageSize) : 20
  const { pages, page: current } = pageWindow(matching.length, page, size)
  return { rows: pageOf(matching, current, size), matching, page: current, pages }
}

/**
 * The figures of a delivery over all its rows, whatever page or search is
 * shown: its items of enabled products, each at the price its row shows.
 */
export function deliveryTotalsOf(products: ReadonlyMap<number, PosProduct>, details: DeliveryDetails | null, prices: SupplierPriceList): DeliveryTotals {
  let items = 0
  let quantity = 0
  let amount = 0
  for (const item of details?.items.values() ?? []) {
    const p = products.get(item.id)
    if (!p?.enabled) continue
    const q = finiteOr0(item.quantity)
    if (q > 0) items++
    quantity += q
    amount += toCents(q * shownBuy(item, prices.items.get(item.id)?.buy, p))
  }
  return { items, quantity: roundQuantity(quantity), amount: fromCents(amount) }
}

/** A stored delivery's amount: Σ quantity × buy over its items; 0 when its details cannot be read. */
export function deliveryAmountOf(delivery: Pick<Delivery, 'details'> | null | undefined): number {
  let amount = 0
  for (const item of deliveryDetailsOf(delivery).items.values()) amount += toCents(item.quantity * item.buy)
  return fromCents(amount)
}

/** A typed quantity or price as a number: empty and non-numbers are 0. */
export function typedNumber(value: string | number | null | undefined): number {
  if (typeof value === 'number') return finiteOr0(value)
  const text = (value ?? '').trim()
  if (text === '') return 0
  return finiteOr0(Number(text))
}

/** A new item with the given quantity and price. */
export const newDeliveryItem = (id: number, quantity: number, buy: number): DeliveryItem => Object.assign(new DeliveryItem(), { id, quantity, buy })
