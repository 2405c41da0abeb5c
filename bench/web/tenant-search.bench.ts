// A search keystroke on the tenants page: filtering 5,000 tenants and
// sorting what is kept "Unit (A-Z)", against sorting the same tenants by
// name with one Intl.Collator, measured in the same run. Prints the ratio;
// the target is within 3×. Run: npx tsx bench/web/tenant-search.bench.ts
import { RentalTenant } from '../../web/rentals/records'
import { printPair, timePair } from './pair'
import { filterTenants, sortTenants } from '../../web/rentals/tenants/tenantList'

const N = 5_000
const ROUNDS = 31
const FIRST = ['Anne', 'Brian', 'Carol', 'Daniel', 'Esther', 'Faith', 'George', 'Hassan', 'Irene', 'James', 'Lucy', 'Mary', 'Peter']
const LAST = ['Kamau', 'Otieno', 'Achieng', 'Mwangi', 'Wanjiru', 'Kiprop', 'Njeri', 'Ali', 'Atieno', 'Mutua']
const BLOCKS = ['Block A', 'Block B', 'Block C', 'Riverside Court', 'Kilimani Heights']

function tenants(): RentalTenant[] {
  return Array.from({ length: N }, (_, i) =>
    Object.assign(new RentalTenant(), {
      id: i + 1,
      name: `${FIRST[i % FIRST.length]} ${LAST[(i * 7) % LAST.length]}`,
      username: `07${String(10_000_000 + ((i * 7919) % 89_999_999)).slice(-8)}`,
      building: BLOCKS[i % BLOCKS.length],
      address: `${String.fromCharCode(65 + (i % 6))}${1 + ((i * 13) % 120)}`,
      exited: '1970-01-01 03:00:00',
      nissue: '1970-01-01 03:00:00',
      status: 'active',
      balance: ((i * 37) % 9000) - 2000,
    }),
  )
}

const collator = new Intl.Collator(undefined)

const list = tenants()
const filter = { search: '', building: 'all', status: 'all' }
const keystroke = () => sortTenants(filterTenants(list, filter), 'unit-asc')
const byName = () => [...list].sort((a, b) => collator.compare(a.name, b.name))

const measure = (rounds: number) =>
  timePair(
    { run: byName, check: (kept) => { if (kept.length !== N) throw new Error('baseline lost tenants') } },
    { run: keystroke, check: (kept) => { if (kept.length !== N) throw new Error('the search lost tenants') } },
    rounds,
  )

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `tenants page, ${N} tenants, a keystroke that keeps them all, sorted "Unit (A-Z)"`,
  ['sort by name, one Intl.Collator', base],
  ['search, filters and unit sort', full],
  ROUNDS,
  '3×',
)
