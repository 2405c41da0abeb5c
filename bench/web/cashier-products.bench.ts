// The till's product list as the cashier types: 10,000 products searched by
// text within a category, in scan mode (codes too), with the display limit
// All, against a plain Array.filter on the lower-cased names with includes,
// measured in the same run. Prints the ratio; the target is within 2×.
// Run: npx tsx bench/web/cashier-products.bench.ts
import { PosProduct } from '../../web/pos/core/records/index'
import { listedProducts } from '../../web/pos/kiosk/cashierProducts'
import { printPair, timePair } from './pair'

const N = 10_000
const ROUNDS = 41
const WORDS = ['Milk', 'Bread', 'Soda', 'Sugar', 'Rice', 'Flour', 'Soap', 'Juice', 'Tea', 'Beans', 'Oil', 'Salt']
const SIZES = ['500ml', '1L', '2kg', '250g', '', '1.5 L']

const products = Array.from({ length: N }, (_, i) =>
  Object.assign(new PosProduct(), {
    id: i + 1,
    category: 1 + (i % 6),
    name: `${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]} ${SIZES[i % SIZES.length]}`.trim(),
    sku: `DK-${String(i + 1).padStart(5, '0')}`,
    quantity: i % 40,
    sell: 10 + (i % 500),
  }),
)

const TEXT = 'milk'
const query = { search: TEXT, category: -1, scanMode: true, limit: -1 }
const expected = products.filter((p) => p.name.toLowerCase().includes(TEXT) || p.sku.includes(TEXT)).length

const baseline = () => products.filter((p) => p.name.toLowerCase().includes(TEXT))
const listed = () => listedProducts(products, query)

const measure = (rounds: number) =>
  timePair(
    { run: baseline, check: (kept) => { if (kept.length === 0) throw new Error('baseline kept nothing') } },
    { run: listed, check: (kept) => { if (kept.length !== expected) throw new Error(`the till listed ${kept.length}, not ${expected}`) } },
    rounds,
  )

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `till product list, ${N} products, "${TEXT}" in scan mode, every category, display limit All`,
  ['Array.filter, lower-cased name includes', base],
  ['the till\'s list', full],
  ROUNDS,
  '2×',
)
