// A provider's transaction list: filtering 20,000 transactions of one
// provider with a search term, sorting them newest first and adding the
// Balance column, against one plain Array.filter with the same tests on the
// same objects, measured in the same run. Prints the ratio; the target is
// within 3×. Run: npx tsx bench/web/provider-transactions.bench.ts
import { PaymentTransaction } from '../../web/payments/records'
import { filterProviderTransactions, rangeBounds, withRunningBalance, type TransactionFilter } from '../../web/payments/transactionList'
import { paymentStatusName } from '../../web/payments/enums'
import { printPair, timePair } from './pair'

const N = 20_000
const ROUNDS = 31
const NOW = new Date(2026, 2, 15, 12, 0, 0)
const NAMES = ['Wanjiru Kamau', 'Otieno Ouma', 'Achieng Atieno', 'Kiprop Kiptoo', 'Njeri Wambui', 'Mwangi Kariuki', 'Chebet Jeptoo', 'Mutua Musyoka']
const STATUSES = [100, 100, 100, 100, 100, 100, 0, 98, 99, 2]
const pad = (n: number) => String(n).padStart(2, '0')

/** A month of transactions of provider 3, a few of them older than the range. */
function transactions(): PaymentTransaction[] {
  return Array.from({ length: N }, (_, i) => {
    const day = 1 + (i % 40) // days 31..40 fall before the range
    const stamp = day <= 30 ? `2026-03-${pad(Math.min(day, 15))} ${pad(i % 24)}:${pad(i % 60)}:00` : `2026-01-${pad(day - 20)} 10:00:00`
    const status = STATUSES[i % STATUSES.length]
    return Object.assign(new PaymentTransaction(), {
      id: i + 1,
      provider: 3,
      status,
      mode: i % 3 === 0 ? 1 : 0,
      uid: 1 + (i % 4),
      amount: 50 + ((i * 37) % 24_950),
      name: NAMES[i % NAMES.length],
      phone: `07${pad(i % 100)}${String(100_000 + i).slice(-6)}`,
      reference: `SL${(i * 7919).toString(36).toUpperCase().padStart(8, 'Q')}`,
      created: stamp,
      completed: status === 100 ? stamp : '',
    })
  })
}

const filter: TransactionFilter = {
  searchTerm: 'wa',
  selectedStatus: 'all',
  selectedUser: 'all',
  customDateRange: { timeFilter: 'month', startDate: '', endDate: '' },
}

/** The same tests as one Array.filter: provider, tab, effective date in range, user, status, search. */
function plainFilter(list: PaymentTransaction[], tab: number): PaymentTransaction[] {
  const { start, end } = rangeBounds(filter.customDateRange, NOW)
  const term = filter.searchTerm.toLowerCase()
  return list.filter((t) => {
    const date = t.status === 100 ? t.completed : t.created
    return (
      t.provider === 3 &&
      (tab === 3 || t.mode === tab) &&
      date >= start &&
      date <= end &&
      (filter.selectedUser === 'all' || t.uid === Number(filter.selectedUser)) &&
      (filter.selectedStatus === 'all' || paymentStatusName(t.status) === filter.selectedStatus) &&
      (t.name.toLowerCase().includes(term) || t.phone.includes(term) || String(t.amount).includes(term) || t.reference.toLowerCase().includes(term))
    )
  })
}

function fullList(list: PaymentTransaction[], tab: number) {
  return withRunningBalance(filterProviderTransactions(list, 3, tab, filter, NOW), tab, { hasBalance: false, balance: 0 })
}

function measure(list: PaymentTransaction[], tab: number, rounds: number): [number, number, number] {
  const shown = plainFilter(list, tab).length
  const [base, full] = timePair(
    { run: () => plainFilter(list, tab), check: (kept) => { if (kept.length !== shown) throw new Error('baseline changed') } },
    {
      run: () => fullList(list, tab),
      check: (rows) => { if (rows.length !== shown) throw new Error(`lists differ: ${rows.length} rows against ${shown}`) },
    },
    rounds,
  )
  return [base, full, shown]
}

const list = transactions()
measure(list, 3, 5) // warm-up
for (const tab of [3, 0]) {
  const [base, full, shown] = measure(list, tab, ROUNDS)
  printPair(
    `provider transactions, ${N} of one provider, search "${filter.searchTerm}", tab ${tab} (${shown} shown)`,
    ['one Array.filter, same tests', base],
    ['filter, sort and Balance column', full],
    ROUNDS,
    '3×',
  )
}
