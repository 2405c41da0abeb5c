// The product catalogue's staging area: copies of products changed on the
// page, laid over the synced products until one save sends them together.
// The synced records are never changed here; a product is "modified" exactly
// while a staged copy of it is held.
import { PosProduct, type PosCategory } from '../core/records/index'
import { pageCount } from '../../foundation/format/paging'
import type { InventoryState } from '../core/state/inventory'

export interface ProductsStore {
  inventory: InventoryState
  products: Map<number, PosProduct>
  categories: Map<number, PosCategory>
  API_CREATE_UPDATE_PRODUCT(): number
}

export type ProductFilter = 'modified' | 'enabled' | 'disabled' | 'all'
export const PRODUCT_FILTERS: readonly { value: ProductFilter; label: string }[] = [
  { value: 'modified', label: 'Modified' },
  { value: 'enabled', label: 'Enabled' },
  { value: 'disabled', label: 'Disabled' },
  { value: 'all', label: 'All' },
]
export const PRODUCT_PAGE_SIZES = [10, 20, 50, 100] as const

/** Ids a new product may take: above 0 and below this. */
export const PRODUCT_ID_LIMIT = 2_000_000_000

/** The name of a product's category, "Unknown" when it has none. */
export const categoryName = (categories: ReadonlyMap<number, PosCategory>, id: number): string => categories.get(id)?.name ?? 'Unknown'

export interface MergedProducts {
  /** Synced products with the staged copies laid over them: how many, how many enabled, their summed quantity. */
  total: number
  active: number
  stock: number
  /** After filter, sort by `did` and search. */
  filtered: PosProduct[]
  /** The rows of the current page. */
  page: PosProduct[]
  pages: number
}

/** The merged, filtered, searched and paged product list. */
export function mergedProducts(store: Pick<ProductsStore, 'inventory' | 'products' | 'categories'>): MergedProducts {
  const { tempProducts, filterStatus, searchQuery, currentPage, pageSize } = store.inventory
  const query = searchQuery.trim().toLowerCase()
  // The categories whose names match, found once rather than per product;
  // "Unknown" stands for any id without a category.
  const matchingCategories = new Set<number>()
  for (const c of store.categories.values()) if (c.name.toLowerCase().includes(query)) matchingCategories.add(c.id)
  const unknownMatches = 'unknown'.includes(query)
  const idMatters = /\d/.test(query)
  const categoryMatches = (id: number): boolean => matchingCategories.has(id) || (unknownMatches && !store.categories.has(id))
  const keep = (p: PosProduct): boolean => {
    if (filterStatus === 'modified' ? !tempProducts.has(p.id) : filterStatus === 'enabled' ? !p.enabled : filterStatus === 'disabled' ? p.enabled : false) return false
    if (query === '') return true
    return p.name.toLowerCase().includes(query) || (idMatters && String(p.id).includes(query)) || p.sku.toLowerCase().includes(query) || categoryMatches(p.category)
  }
  // One pass over the synced products with the staged copies laid over them,
  // counting as it filters: the merged list itself is never built.
  const filtered: PosProduct[] = []
  let total = 0
  let active = 0
  let stock = 0
  const visit = (p: PosProduct) => {
    total++
    if (p.enabled) active++
    if (Number.isFinite(p.quantity)) stock += p.quantity
    if (keep(p)) filtered.push(p)
  }
  const staged = tempProducts.size > 0
  for (const synced of store.products.values()) visit(staged ? (tempProducts.get(synced.id) ?? synced) : synced)
  for (const [id, copy] of tempProducts) if (!store.products.has(id)) visit(copy)
  filtered.sort((a, b) => a.did - b.did)
  const size = pageSize > 0 ? pageSize : 20
  const start = (Math.max(1, currentPage) - 1) * size
  return { total, active, stock, filtered, page: filtered.slice(start, start + size), pages: pageCount(filtered.length, size) }
}

export interface ProductStats {
  total: number
  filtered: number
  modified: number
  active: number
  /** Sum of the quantities on hand. */
  stock: number
}

export function productStats(store: Pick<ProductsStore, 'inventory'>, list: MergedProducts): ProductStats {
  return { total: list.total, filtered: list.filtered.length, modified: store.inventory.tempProducts.size, active: list.active, stock: list.stock }
}

/** The fields of a product the page may stage. */
export type ProductField = 'name' | 'category' | 'sku' | 'sell' | 'buy' | 'baseunit' | 'unitsperpackage' | 'enabled' | 'icon'

/** A fresh copy of a product, through its wire form, so that no field is shared with the synced record. */
export const copyProduct = (p: PosProduct): PosProduct => new PosProduct().decode(p.encode())

/** Ids held that a new product must not take: positive whole numbers below the limit. */
function idsInUse(store: Pick<ProductsStore, 'inventory' | 'products'>): Set<number> {
  const used = new Set<number>()
  for (const keys of [store.products.keys(), store.inventory.tempProducts.keys()]) {
    for (const k of keys) {
      const n = Number(k)
      if (Number.isFinite(n) && n > 0 && n < PRODUCT_ID_LIMIT) used.add(n)
    }
  }
  return used
}

export function createProductActions(store: ProductsStore) {
  const inv = () => store.inventory
  const blocked = () => inv().isLocked || inv().submittingSaveProducts

  const actions = {
    /** Stages one field change; returns the staged copy, or the synced record when nothing had to be staged. */
    PRODUCTS_COPY_TO_TEMP<F extends ProductField>(product: PosProduct, field: F, value: PosProduct[F]): PosProduct {
      const staged = inv().tempProducts.get(product.id)
      if (staged) {
        staged[field] = value
        return staged
      }
      if (product[field] === value) return product
      const copy = copyProduct(product)
      copy[field] = value
      inv().tempProducts.set(copy.id, copy)
      return inv().tempProducts.get(copy.id)!
    },

    PRODUCTS_TOGGLE_ENABLED(product: PosProduct): void {
      if (blocked()) return
      const current = inv().tempProducts.get(product.id) ?? product
      actions.PRODUCTS_COPY_TO_TEMP(product, 'enabled', !current.enabled)
    },

    PRODUCTS_SELECT(product: PosProduct): void {
      inv().selectedProductId = product.id
    },

    PRODUCTS_HANDLE_SAVE(): number {
      if (blocked() || inv().tempProducts.size === 0) return 0
      return store.API_CREATE_UPDATE_PRODUCT()
    },

    /** Stages `bulkCreateCount` new products under the lowest free ids. */
    PRODUCTS_HANDLE_BULK_CREATE(): void {
      if (blocked()) return
      const used = idsInUse(store)
      const firstCategory = store.categories.values().next().value
      const count = Math.max(1, Math.floor(Number(inv().bulkCreateCount) || 1))
      let n = 1
      for (let i = 0; i < count; i++) {
        while (used.has(n)) n++
        if (n >= PRODUCT_ID_LIMIT) break
        const p = Object.assign(new PosProduct(), {
          id: n,
          did: n,
          name: `New Product ${n}`,
          category: firstCategory?.id ?? 0,
          enabled: true,
          quantity: 0,
          buy: 0,
          sell: 0,
          sku: '',
        })
        inv().tempProducts.set(n, p)
        used.add(n)
        n++
      }
      inv().bulkCreateCount = 1
    },

    /** The form's delete: a never-saved product leaves the staging area; any other is disabled (or enabled again). */
    PRODUCTS_HANDLE_DELETE(): void {
      const id = inv().selectedProductId
      if (id === null || blocked()) return
      const staged = inv().tempProducts.get(id)
      if (staged && !store.products.has(id)) {
        inv().tempProducts.delete(id)
      } else {
        const product = store.products.get(id)
        if (product) actions.PRODUCTS_TOGGLE_ENABLED(product)
      }
      inv().selectedProductId = null
    },
  }
  return actions
}

/** The product a page shows for an id: the staged copy, else the synced record. */
export const shownProduct = (store: Pick<ProductsStore, 'inventory' | 'products'>, id: number | null): PosProduct | undefined =>
  id === null ? undefined : (store.inventory.tempProducts.get(id) ?? store.products.get(id))

/** At most `max` user-perceived characters (an emoji with its variation selector is one). */
export function limitGraphemes(text: string, max: number): string {
  const seg = new Intl.Segmenter(undefined, { granularity: 'grapheme' })
  let out = ''
  let n = 0
  for (const { segment } of seg.segment(text)) {
    if (n++ >= max) break
    out += segment
  }
  return out
}
