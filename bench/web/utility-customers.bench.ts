// The utility customers list: filtering 10,000 customers by balance class,
// searching name and account and taking one page of twenty, and the
// customer picker's search over the same customers, each against one plain
// pass over the same array with the same tests, measured in the same run.
// Prints the ratios; the target is within 3×.
// Run: npx tsx bench/web/utility-customers.bench.ts
import { UtilityCustomer } from '../../web/utility/records'
import { filterCustomers, pageOf, pickerMatches } from '../../web/utility/customerFilters'
import { printPair, timePair } from './pair'

const N = 10_000
const ROUNDS = 31
const FIRST = ['Grace', 'John', 'Mary', 'Peter', 'Faith', 'Samuel', 'Esther', 'David', 'Ann', 'Joseph']
const LAST = ['Wanjiru', 'Otieno', 'Kamau', 'Njeri', 'Mutua', 'Chebet', 'Ochieng', 'Wambui', 'Kiprop', 'Achieng']

function customers(): UtilityCustomer[] {
  return Array.from({ length: N }, (_, i) =>
    Object.assign(new UtilityCustomer(), {
      id: i + 1,
      name: `${FIRST[i % FIRST.length]} ${LAST[(i * 7) % LAST.length]}`,
      account: `MS-${String(i + 1).padStart(5, '0')}`,
      address: `Plot ${i % 300}, Estate ${i % 17}, off Namanga Road`,
      phone: `+2547${String(10_000_000 + i * 7919).slice(-8)}`,
      balance: ((i * 37) % 5000) - 3000,
      debt: i % 6 === 0 ? 500 : 0,
      enabled: i % 9 !== 0,
    }),
  )
}

/** The list's tests as one Array.filter, then the same page. */
function plainList(list: UtilityCustomer[], needle: string) {
  const kept = list.filter((c) => (c.balance < -0.001 || c.debt > 0.001) && (c.name.toLowerCase().includes(needle) || c.account.toLowerCase().includes(needle)))
  return kept.slice(0, 20)
}

function plainPicker(list: UtilityCustomer[], text: string) {
  const lower = text.toLowerCase()
  return list
    .filter((c) => c.enabled && (c.name.toLowerCase().includes(lower) || c.account.toLowerCase().includes(lower) || c.address.toLowerCase().includes(lower) || c.phone.includes(text)))
    .slice(0, 5)
}

function measure(label: string, base: () => number, full: () => number): void {
  const expected = base()
  const check = (n: number) => {
    if (n !== expected) throw new Error(`${label}: ${n} results against ${expected}`)
  }
  const [b, f] = timePair({ run: base, check }, { run: full, check }, ROUNDS)
  printPair(label, ['one plain pass, same tests', b], ["the page's module", f], ROUNDS, '3×', 3)
}

const list = customers()
for (let i = 0; i < 5; i++) {
  plainList(list, 'wa')
  pageOf(filterCustomers(list, 'withDebt', ' WA '), 1, 20)
}
measure(`customers list, ${N} customers, "With Debt", search "wa", page 1 of 20`, () => plainList(list, 'wa').length, () => pageOf(filterCustomers(list, 'withDebt', ' WA '), 1, 20).items.length)
// A text that matches few, so that the picker walks the whole array.
measure(`customer picker, ${N} customers, "mary chebet"`, () => plainPicker(list, 'Mary Chebet').length, () => pickerMatches(list, 'Mary Chebet').length)
measure(`customer picker, ${N} customers, phone "+2547999"`, () => plainPicker(list, '+2547999').length, () => pickerMatches(list, '+2547999').length)
