// What the till lists and finds: the products shown for the search text,
// category, scan mode and display limit; the product a scanned code adds;
// a tile's size badge and stock colour; and the customer search.
import type { PosCustomer, PosProduct } from '../core/index'

export interface ProductQuery {
  search: string
  /** −1 = every category. */
  category: number
  scanMode: boolean
  /** −1 = no limit. */
  limit: number
}

/** A scanner types at least this many characters before the code is looked up. */
export const SCAN_MIN_LENGTH = 4
/** Quiet time after the scanner's last character before the code is taken. */
export const SCAN_SETTLE_MS = 250
/** The list view's dropdown shows at most this many products. */
export const DROPDOWN_LIMIT = 20
/** The display limits offered, −1 standing for all. */
export const DISPLAY_LIMITS: readonly number[] = [50, 100, 150, 200, 250, -1]

const cut = <T>(list: T[], limit: number): T[] => (limit >= 0 && list.length > limit ? list.slice(0, limit) : list)

/**
 * The desktop's matches before the display limit: with no text every
 * product; otherwise those of the category whose name holds the text (any
 * case) or, in scan mode, whose SKU holds it exactly.
 */
export function matchingProducts(products: Iterable<PosProduct>, q: Omit<ProductQuery, 'limit'>): PosProduct[] {
  const text = q.search.trim()
  if (text === '') return [...products]
  const lower = text.toLowerCase()
  const out: PosProduct[] = []
  for (const p of products) {
    if (q.category !== -1 && p.category !== q.category) continue
    if (p.name.toLowerCase().includes(lower) || (q.scanMode && p.sku.includes(text))) out.push(p)
  }
  return out
}

/** The products the desktop lists. */
export function listedProducts(products: Iterable<PosProduct>, q: ProductQuery): PosProduct[] {
  return cut(matchingProducts(products, q), q.limit)
}

/**
 * The product a scanned code adds: the one whose SKU is the code, so a code
 * that is also part of a longer SKU adds its own product; else the first
 * listed, as a partial code would.
 */
export function scannedProduct(products: Iterable<PosProduct>, q: ProductQuery): PosProduct | undefined {
  const code = q.search.trim()
  const matches = matchingProducts(products, q)
  return matches.find((p) => p.sku === code) ?? cut(matches, q.limit)[0]
}

/** The phone's list: the category's products (chips filter with no text too) whose name holds the text. */
export function phoneProducts(products: Iterable<PosProduct>, q: Pick<ProductQuery, 'search' | 'category' | 'limit'>): PosProduct[] {
  const lower = q.search.trim().toLowerCase()
  const out: PosProduct[] = []
  for (const p of products) {
    if (q.category !== -1 && p.category !== q.category) continue
    if (lower === '' || p.name.toLowerCase().includes(lower)) out.push(p)
  }
  return cut(out, q.limit)
}

const SIZE = /(\d+(?:\.\d+)?)\s?(ml|kg|l|g)\b/i

/** "Fresh Milk 500ml" → name "Fresh Milk", size "500ML"; no size, the name as it is. */
export function tileName(name: string): { name: string; size: string } {
  const m = SIZE.exec(name)
  if (!m) return { name, size: '' }
  const rest = (name.slice(0, m.index) + name.slice(m.index + m[0].length)).replace(/\s+/g, ' ').trim()
  return { name: rest || name, size: m[0].toUpperCase() }
}

export type StockTone = 'danger' | 'caution' | 'neutral'

/** Red with none, orange up to 5, grey above. */
export const stockTone = (quantity: number): StockTone => (!(quantity > 0) ? 'danger' : quantity <= 5 ? 'caution' : 'neutral')

/** A tile cannot be tapped when the product is withdrawn or, outside quotes, has no stock. */
export const tileDisabled = (p: PosProduct, quoteMode: boolean): boolean => !p.enabled || (!quoteMode && !(p.quantity > 0))

export const limitLabel = (limit: number): string => (limit === -1 ? 'All' : String(limit))

/** A customer search needs this many characters. */
export const CUSTOMER_SEARCH_MIN = 3

/** Customers (not deleted) whose name (any case), phone or id holds the text; none below three characters. */
export function searchCustomers(customers: Iterable<PosCustomer>, text: string): PosCustomer[] {
  const q = text.trim()
  if (q.length < CUSTOMER_SEARCH_MIN) return []
  const lower = q.toLowerCase()
  const out: PosCustomer[] = []
  for (const c of customers) {
    if (c.deleted) continue
    if (c.name.toLowerCase().includes(lower) || c.phone.includes(q) || String(c.id).includes(q)) out.push(c)
  }
  return out
}
