// The invoices page over 20,000 meter readings: the range, search and
// customer filter, the newest-first sort and the summary, against sorting
// the same array by reading date, measured in the same run. Prints the
// ratio; the target is within 3×.
// Run: npx tsx bench/web/utility-readings.bench.ts
import { UtilityCustomer, UtilityReading } from '../../web/utility/records'
import { filterReadings, summarizeReadings } from '../../web/utility/readings'
import { printPair, timePair } from './pair'

const N = 20_000
const ROUNDS = 41
const CUSTOMERS = 400

const customers = new Map(
  Array.from({ length: CUSTOMERS }, (_, i) => [i + 1, Object.assign(new UtilityCustomer(), { id: i + 1, name: `${['Grace', 'John', 'Mary', 'Peter'][i % 4]} ${['Wanjiru', 'Otieno', 'Kamau'][i % 3]} ${i}` })]),
)
const day = (i: number) => {
  const d = new Date(2026, 0, 1 + (i % 365))
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')} 00:00:00`
}
const readings = Array.from({ length: N }, (_, i) =>
  Object.assign(new UtilityReading(), {
    id: i + 1, cid: 1 + ((i * 7) % CUSTOMERS), prev: 100, reading: 120, units: 20, rate: 130, amount: 2600,
    photo: i % 5 ? `/uploads/4/reading-${i}.webp` : '', notes: i % 11 ? '' : 'Meter replaced', rdate: day((i * 13) % 365),
  }),
)
const bounds = { start: '2026-01-01 00:00:00', end: '2026-12-31 23:59:59' }
const filter = { search: 'a', customerId: null }

const baseline = () => [...readings].sort((a, b) => (a.rdate < b.rdate ? 1 : a.rdate > b.rdate ? -1 : 0))
const page = () => {
  const list = filterReadings(readings, customers, bounds, filter)
  return { list, summary: summarizeReadings(list) }
}

const measure = (rounds: number) =>
  timePair(
    { run: baseline, check: (sorted) => { if (sorted.length !== N) throw new Error('baseline lost readings') } },
    { run: page, check: (r) => { if (r.list.length === 0 || r.summary.count !== r.list.length) throw new Error('the page listed nothing') } },
    rounds,
  )

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `invoices page, ${N} readings of ${CUSTOMERS} customers over a year, a search on names and notes`,
  ['sorting the array by reading date', base],
  ['the page\'s filter, sort and summary', full],
  ROUNDS,
  '3×',
)
