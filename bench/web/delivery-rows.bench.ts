// The delivery editor's rows as the staff search: 20,000 products with a
// supplier's 5,000-price list and a delivery of 300 lines, each rebuild
// pricing every row, searching, filtering, totalling the whole delivery and
// cutting a page, against filtering and locale-sorting a plain array of the
// same rows, measured in the same run. Prints the ratio; the target is
// within 3×.
// Run: npx tsx bench/web/delivery-rows.bench.ts
import { DeliveryDetails, DeliveryItem, PosProduct, PosSupplier, SupplierPrice, SupplierPriceList } from '../../web/pos/core/records/index'
import { deliveryRowsOf, deliveryTotalsOf, pageOfRows, priceListOf } from '../../web/pos/inventory/deliveryRows'
import { printPair, timePair } from './pair'

const N = 20_000
const LISTED = 5_000
const ROUNDS = 21
const WORDS = ['Milk', 'Bread', 'Soda', 'Sugar', 'Rice', 'Flour', 'Soap', 'Juice', 'Tea', 'Beans', 'Oil', 'Salt']
const SIZES = ['500ml', '1L', '2kg', '250g', '', '1.5 L']

const products = Array.from({ length: N }, (_, i) =>
  Object.assign(new PosProduct(), {
    id: i + 1,
    name: `${WORDS[i % WORDS.length]} ${WORDS[(i * 7) % WORDS.length]} ${SIZES[i % SIZES.length]} ${i}`.trim(),
    quantity: i % 40,
    buy: 10 + (i % 500),
  }),
)
const list = new SupplierPriceList()
for (let i = 0; i < LISTED; i++) list.items.set(i * 4 + 1, Object.assign(new SupplierPrice(), { id: i * 4 + 1, buy: 9 + (i % 400) }))
const supplier = Object.assign(new PosSupplier(), { id: 1, name: 'Best Supplies & Co.', details: list.toBytes() })
const details = new DeliveryDetails()
for (let i = 0; i < 300; i++) details.items.set(i * 50 + 1, Object.assign(new DeliveryItem(), { id: i * 50 + 1, quantity: 1 + (i % 7), buy: 0 }))

const TEXT = 'milk'
const byId = new Map(products.map((p) => [p.id, p]))
const collator = new Intl.Collator()
const plain = products.map((p) => ({ id: p.id, name: p.name, inStock: p.quantity, quantity: 0, buy: p.buy, amount: 0 }))

const baseline = () => plain.filter((r) => r.name.toLowerCase().includes(TEXT)).sort((a, b) => collator.compare(a.name, b.name))
const editor = () => {
  const prices = priceListOf(supplier)
  const view = pageOfRows(deliveryRowsOf(products, details, prices, TEXT, 'all'), 2, 20)
  return { view, totals: deliveryTotalsOf(byId, details, prices) }
}
const expected = baseline().length

const measure = (rounds: number) =>
  timePair(
    { run: baseline, check: (kept) => { if (kept.length === 0) throw new Error('baseline kept nothing') } },
    {
      run: editor,
      check: ({ view, totals }) => {
        if (view.matching.length !== expected) throw new Error(`the editor matched ${view.matching.length}, not ${expected}`)
        if (view.rows.length !== 20 || totals.items !== 300) throw new Error('the editor lost its page or its totals')
      },
    },
    rounds,
  )

measure(15) // warm-up: the rows code is compiled before it is timed
const [base, full] = measure(ROUNDS)
printPair(
  `delivery editor rows, ${N} products, a ${LISTED}-price list, "${TEXT}", totals and page 2`,
  ['Array.filter and locale sort of plain rows', base],
  ['the delivery editor\'s rows', full],
  ROUNDS,
  '3×',
)
