// The inventory pages' lists at size: the merged product list (20,000 synced
// products, 500 staged copies laid over them, filter, search, sort by display
// number, one page) and the stock sheet's rows with their totals (5,000 items,
// 2,000 customer holds), each against filtering, sorting and summing a plain
// array of the same data, measured in the same run. Prints the ratios; the
// target is within 3×.
// Run: npx tsx bench/web/inventory-lists.bench.ts
import { CustomerHold, PosCategory, PosProduct, StockSheetDetails, StockSheetItem } from '../../web/pos/core/records/index'
import type { InventoryState, StocksheetState } from '../../web/pos/core/state/inventory'
import { mergedProducts } from '../../web/pos/inventory/products'
import { stockSheetRows, stockSheetTotals } from '../../web/pos/inventory/stocksheetRows'
import { printPair, timePair } from './pair'

const ROUNDS = 41
const WORDS = ['Milk', 'Bread', 'Soda', 'Sugar', 'Rice', 'Flour', 'Soap', 'Juice', 'Tea', 'Beans', 'Oil', 'Salt']

// --- the merged product list -------------------------------------------------
const N = 20_000
const STAGED = 500
const categories = new Map(Array.from({ length: 6 }, (_, i) => [i + 1, Object.assign(new PosCategory(), { id: i + 1, name: `${WORDS[i]} goods` })]))
const product = (i: number) =>
  Object.assign(new PosProduct(), {
    id: i + 1,
    did: N - i,
    category: 1 + (i % 6),
    enabled: i % 9 !== 0,
    name: `${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]} ${i}`,
    sku: `DK-${String(i + 1).padStart(5, '0')}`,
    quantity: i % 40,
  })
const products = new Map(Array.from({ length: N }, (_, i) => [i + 1, product(i)]))
const staged = new Map(Array.from({ length: STAGED }, (_, k) => {
  const p = product(k * 37)
  p.sell = 99
  return [p.id, p] as const
}))
const inventory: InventoryState = {
  searchQuery: 'milk',
  showKeyboard: false,
  isLocked: false,
  bulkCreateCount: 1,
  selectedProductId: null,
  tempProducts: staged,
  filterStatus: 'enabled',
  submittingSaveProducts: false,
  currentPage: 1,
  pageSize: 20,
}
const plainProducts = [...products.values()]
const expectedProducts = mergedProducts({ inventory, products, categories }).filtered.length

const productPair = (rounds: number) =>
  timePair(
    {
      run: () => {
        const kept = plainProducts.filter((p) => p.enabled && (p.name.toLowerCase().includes('milk') || p.sku.toLowerCase().includes('milk')))
        kept.sort((a, b) => a.did - b.did)
        return kept.slice(0, 20)
      },
      check: (kept) => { if (kept.length === 0) throw new Error('baseline kept nothing') },
    },
    {
      run: () => mergedProducts({ inventory, products, categories }),
      check: (list) => { if (list.filtered.length !== expectedProducts || list.page.length !== 20) throw new Error('the merged list changed') },
    },
    rounds,
  )

// --- the stock sheet's rows --------------------------------------------------
const ITEMS = 5_000
const HOLDS = 2_000
const details = new StockSheetDetails()
for (let i = 1; i <= ITEMS; i++) details.items.set(i, Object.assign(new StockSheetItem(), { id: i, open: i % 50, add: i % 7, total: (i % 50) + (i % 7), sold: i % 11, close: i % 13 }))
const sheetProducts = new Map(Array.from({ length: ITEMS }, (_, i) => [i + 1, product(i)]))
const holds = new Map(Array.from({ length: HOLDS }, (_, i) => [i + 1, Object.assign(new CustomerHold(), { id: i + 1, product: 1 + ((i * 13) % ITEMS), remaining: 1 + (i % 3), status: i % 4 === 0 ? 1 : 0 })]))
const stocksheet = {
  tempStocksheetDetails: details,
  openEdits: new Map<number, number>(),
  closeEdits: new Map(Array.from({ length: 300 }, (_, i) => [i * 11 + 1, 4] as const)),
} as unknown as StocksheetState
const plainItems = [...details.items.values()].map((item) => ({ item, did: sheetProducts.get(item.id)!.did }))
const plainHolds = [...holds.values()]

const sheetPair = (rounds: number) =>
  timePair(
    {
      run: () => {
        const held = new Map<number, number>()
        for (const h of plainHolds) if (h.status === 0) held.set(h.product, (held.get(h.product) ?? 0) + h.remaining)
        const rows = plainItems.map(({ item, did }) => ({ did, e: item.open + item.add - item.sold, held: held.get(item.id) ?? 0 }))
        rows.sort((a, b) => a.did - b.did)
        let sum = 0
        for (const r of rows) sum += r.e + r.held
        return sum
      },
      check: (sum) => { if (!(sum > 0)) throw new Error('baseline summed nothing') },
    },
    {
      run: () => stockSheetTotals(stockSheetRows({ stocksheet, products: sheetProducts, customerHolds: holds })),
      check: (t) => { if (!(t.total > 0) || !(t.held > 0)) throw new Error('the sheet summed nothing') },
    },
    rounds,
  )

productPair(5) // warm-up
const [pBase, pFull] = productPair(ROUNDS)
printPair(`merged products, ${N} synced and ${STAGED} staged, "enabled", "milk", by display number, one page`, ['Array.filter, sort, slice', pBase], ['mergedProducts', pFull], ROUNDS, '3×')

sheetPair(5)
const [sBase, sFull] = sheetPair(ROUNDS)
printPair(`stock sheet rows and totals, ${ITEMS} items, ${HOLDS} holds`, ['map, sort and sum of a plain array', sBase], ['stockSheetRows + stockSheetTotals', sFull], ROUNDS, '3×')
