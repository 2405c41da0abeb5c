// The catalogue's staging area: new ids, staging single fields, the merged
// list's filters and search, the lock, delete and the save's outcome.
import { describe, expect, it } from 'vitest'
import { posFixture } from '../../testing/pos/posFixture'
import { PosProduct } from '../core/records/index'
import { limitGraphemes, mergedProducts, productStats } from './products'

type F = ReturnType<typeof posFixture>

/** A store holding products and categories as the service pushed them, unlocked. */
function catalogue(products: Record<string, Partial<PosProduct>>, categories: Record<string, { id: number; name: string }> = { '1': { id: 1, name: 'Dairy' } }): F {
  const f = posFixture()
  f.push({ k: 'categories', p: categories }, { k: 'products', p: products })
  f.store.inventory.isLocked = false
  return f
}

const product = (id: number, extra: Partial<PosProduct> = {}) => ({ id, did: id, name: `P${id}`, category: 1, enabled: true, sku: '', ...extra })

describe('product staging', () => {
  it.each([
    { name: 'fills the gaps after the ids held and staged', synced: [1, 2, 4], staged: [3], count: 3, created: [5, 6, 7] },
    { name: 'starts at 1 with nothing held', synced: [], staged: [], count: 2, created: [1, 2] },
    { name: 'ignores ids at or above the limit', synced: [2_000_000_000], staged: [], count: 1, created: [1] },
    { name: 'takes a gap below a staged id', synced: [1], staged: [3], count: 2, created: [2, 4] },
  ])('bulk create $name', ({ synced, staged, count, created }) => {
    const f = catalogue(Object.fromEntries(synced.map((id) => [String(id), product(id)])))
    for (const id of staged) f.store.inventory.tempProducts.set(id, Object.assign(new PosProduct(), product(id)))
    f.store.inventory.bulkCreateCount = count
    f.store.PRODUCTS_HANDLE_BULK_CREATE()
    const added = [...f.store.inventory.tempProducts.values()].filter((p) => !staged.includes(p.id))
    expect(added.map((p) => [p.id, p.did, p.name, p.category, p.enabled])).toEqual(created.map((n) => [n, n, `New Product ${n}`, 1, true]))
    expect(f.store.inventory.bulkCreateCount).toBe(1)
    expect(f.sent).toHaveLength(0)
  })

  it('gives new products category 0 without categories, shown as Unknown', () => {
    const f = catalogue({}, {})
    f.store.PRODUCTS_HANDLE_BULK_CREATE()
    expect(f.store.inventory.tempProducts.get(1)?.category).toBe(0)
    f.store.inventory.searchQuery = 'unknown'
    expect(mergedProducts(f.store).filtered.map((p) => p.id)).toEqual([1])
  })

  it('stages nothing for the current value and keeps a staged copy edited back', () => {
    const f = catalogue({ '1': product(1, { sell: 65 }) })
    const synced = f.store.products.get(1)!
    expect(f.store.PRODUCTS_COPY_TO_TEMP(synced, 'sell', 65)).toBe(synced)
    expect(f.store.inventory.tempProducts.size).toBe(0)
    const staged = f.store.PRODUCTS_COPY_TO_TEMP(synced, 'sell', 70)
    expect([staged.sell, synced.sell]).toEqual([70, 65])
    f.store.PRODUCTS_COPY_TO_TEMP(synced, 'sell', 65)
    expect(f.store.inventory.tempProducts.get(1)?.sell).toBe(65)
    expect(productStats(f.store, mergedProducts(f.store)).modified).toBe(1)
  })

  it('does nothing while locked: toggle, create, save and delete', () => {
    const f = catalogue({ '1': product(1) })
    f.store.inventory.isLocked = true
    f.store.PRODUCTS_TOGGLE_ENABLED(f.store.products.get(1)!)
    f.store.PRODUCTS_HANDLE_BULK_CREATE()
    f.store.inventory.selectedProductId = 1
    f.store.PRODUCTS_HANDLE_DELETE()
    expect(f.store.PRODUCTS_HANDLE_SAVE()).toBe(0)
    expect([f.store.inventory.tempProducts.size, f.sent.length, f.store.inventory.selectedProductId]).toEqual([0, 0, 1])
  })

  it('deletes a never-saved product without a request and only disables (then enables) a synced one', () => {
    const f = catalogue({ '1': product(1) })
    f.store.PRODUCTS_HANDLE_BULK_CREATE()
    f.store.inventory.selectedProductId = 2
    f.store.PRODUCTS_HANDLE_DELETE()
    expect(f.store.inventory.tempProducts.has(2)).toBe(false)
    f.store.inventory.selectedProductId = 1
    f.store.PRODUCTS_HANDLE_DELETE()
    expect(f.store.inventory.tempProducts.get(1)?.enabled).toBe(false)
    expect(f.store.inventory.selectedProductId).toBeNull()
    f.store.PRODUCTS_TOGGLE_ENABLED(f.store.products.get(1)!)
    expect(f.store.inventory.tempProducts.get(1)?.enabled).toBe(true)
    expect(f.sent).toHaveLength(0)
  })

  it('sends whole staged records and keeps them until the service takes them', () => {
    const f = catalogue({ '1': product(1, { sell: 65, quantity: 12, stock: 50 }) })
    f.store.PRODUCTS_COPY_TO_TEMP(f.store.products.get(1)!, 'sell', 70)
    f.store.PRODUCTS_HANDLE_BULK_CREATE()
    expect(f.store.PRODUCTS_HANDLE_SAVE()).toBeGreaterThan(0)
    expect(f.sent[0].code).toBe(2001)
    const items = f.sent[0].json.items as Record<string, Record<string, unknown>>
    expect(Object.keys(items)).toEqual(['1', '2'])
    expect(items['1']).toMatchObject({ id: 1, sell: 70, quantity: 12, stock: 50, name: 'P1' })
    f.fail('Product names may not be blank.')
    expect(f.store.inventory.tempProducts.size).toBe(2)
    expect(f.toasts).toEqual(['error:Products Update:Product names may not be blank.'])
    f.store.PRODUCTS_HANDLE_SAVE()
    f.reply()
    expect(f.store.inventory.tempProducts.size).toBe(0)
    f.store.inventory.filterStatus = 'modified'
    expect(mergedProducts(f.store).filtered).toEqual([])
  })
})

describe('merged product list', () => {
  const f = catalogue(
    {
      '1': product(1, { did: 3, name: 'Fresh Milk', sku: 'DK-0101' }),
      '2': product(2, { did: 1, name: 'Bread', category: 2 }),
      '3': product(3, { did: 2, name: 'Ghee', enabled: false }),
      '14': product(14, { did: 4, name: 'Sugar', category: 9 }),
    },
    { '1': { id: 1, name: 'Dairy' }, '2': { id: 2, name: 'Bakery' } },
  )
  // Staged: product 1 disabled, a new product 5.
  f.store.PRODUCTS_TOGGLE_ENABLED(f.store.products.get(1)!)
  f.store.PRODUCTS_HANDLE_BULK_CREATE()

  it.each([
    { filter: 'enabled', query: '', ids: [2, 14, 4] },
    { filter: 'disabled', query: '', ids: [3, 1] },
    { filter: 'modified', query: '', ids: [1, 4] },
    { filter: 'all', query: '', ids: [2, 3, 1, 14, 4] },
    { filter: 'all', query: 'MILK', ids: [1] },
    { filter: 'all', query: 'dk-01', ids: [1] },
    { filter: 'all', query: 'bakery', ids: [2] },
    { filter: 'all', query: 'unknown', ids: [14] },
    { filter: 'all', query: '4', ids: [14, 4] },
    { filter: 'enabled', query: 'milk', ids: [] },
  ])('filter $filter, search "$query"', ({ filter, query, ids }) => {
    f.store.inventory.filterStatus = filter
    f.store.inventory.searchQuery = query
    expect(mergedProducts(f.store).filtered.map((p) => p.id)).toEqual(ids)
  })

  it('pages the filtered rows and counts the merged list', () => {
    f.store.inventory.filterStatus = 'all'
    f.store.inventory.searchQuery = ''
    f.store.inventory.pageSize = 2
    f.store.inventory.currentPage = 3
    const list = mergedProducts(f.store)
    expect([list.page.map((p) => p.id), list.pages]).toEqual([[4], 3])
    expect(productStats(f.store, list)).toEqual({ total: 5, filtered: 5, modified: 2, active: 3, stock: 0 })
  })
})

describe('category icons', () => {
  it.each([
    ['🏷️', 2, '🏷️'],
    ['🏷️📦🛒', 2, '🏷️📦'],
    ['👨‍👩‍👧x', 1, '👨‍👩‍👧'],
    ['abc', 2, 'ab'],
    ['', 2, ''],
  ])('%s keeps %i characters', (text, max, kept) => {
    expect(limitGraphemes(text, max)).toBe(kept)
  })
})
