// A search keystroke on the tenants page: filtering 5,000 tenants and
// sorting what is kept "Unit (A-Z)", against sorting the same tenants by
// name with one Intl.Collator, measured in the same run. Prints the ratio;
// the target is within 3×. Run: npx tsx bench/web/tenant-search.bench.ts
import { RentalTenant } from '../../web/rentals/records'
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
const median = (x: number[]) => [...x].sort((p, q) => p - q)[Math.floor(x.length / 2)]

const list = tenants()
const filter = { search: '', building: 'all', status: 'all' }
const keystroke = () => sortTenants(filterTenants(list, filter), 'unit-asc')
const byName = () => [...list].sort((a, b) => collator.compare(a.name, b.name))

function measure(rounds: number): [number, number] {
  const base: number[] = []
  const full: number[] = []
  for (let r = 0; r < rounds; r++) {
    const runBase = () => {
      const t0 = performance.now()
      if (byName().length !== N) throw new Error('baseline lost tenants')
      base.push(performance.now() - t0)
    }
    const runFull = () => {
      const t0 = performance.now()
      if (keystroke().length !== N) throw new Error('the search lost tenants')
      full.push(performance.now() - t0)
    }
    // Alternate the order so that a busy machine slows both alike.
    if (r % 2 === 0) {
      runBase()
      runFull()
    } else {
      runFull()
      runBase()
    }
  }
  return [median(base), median(full)]
}

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
console.log(`tenants page, ${N} tenants, a keystroke that keeps them all, sorted "Unit (A-Z)":`)
console.log(`  sort by name, one Intl.Collator:     ${base.toFixed(2)} ms (median of ${ROUNDS})`)
console.log(`  search, filters and unit sort:       ${full.toFixed(2)} ms (median of ${ROUNDS})`)
console.log(`  ratio: ${(full / base).toFixed(2)}× (target within 3×)`)
