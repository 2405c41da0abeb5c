// The products the ticket's product picker offers.
import type { PosProduct } from '../core/records/index'

/** Products on sale whose name or SKU holds the text (any case), by name. */
export function pickerProducts(products: Iterable<PosProduct>, search: string): PosProduct[] {
  const text = search.trim().toLowerCase()
  return [...products]
    .filter((p) => p.enabled && (text === '' || p.name.toLowerCase().includes(text) || p.sku.toLowerCase().includes(text)))
    .sort((a, b) => a.name.localeCompare(b.name))
}

/** "Fresh Milk 500ml" → "FM". */
export function productInitials(name: string): string {
  const words = name.trim().split(/\s+/).filter((w) => /^[\p{L}\p{N}]/u.test(w))
  return words.slice(0, 2).map((w) => w[0].toUpperCase()).join('') || '?'
}

/** Customers whose name (any case), phone or id holds the text. */
export function customerMatches<C extends { id: number; name: string; phone: string; deleted?: boolean }>(customers: Iterable<C>, search: string): C[] {
  const text = search.trim().toLowerCase()
  if (text === '') return []
  return [...customers].filter((c) => !c.deleted && (c.name.toLowerCase().includes(text) || c.phone.includes(text) || String(c.id).includes(text)))
}
