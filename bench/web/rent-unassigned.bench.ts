// The rent payments page's Unassigned tab: 20,000 transactions of two
// paybills and the till, against 10,000 rental payments (most carrying a
// transaction's reference), made into both lists, against sorting those
// transactions by id, measured in the same run. Prints the ratio; the target
// is within 5×.
// Run: npx tsx bench/web/rent-unassigned.bench.ts
import { PaymentTransaction } from '../../web/payments/records'
import { PaymentStatus } from '../../web/payments/enums'
import { RentPayment } from '../../web/rentals/records'
import { savedWithoutTenant, unmatchedTransactions } from '../../web/rentals/payments/paymentList'
import { printPair, timePair } from './pair'

const TRANSACTIONS = 20_000
const PAYMENTS = 10_000
const ROUNDS = 41
const PAYBILLS = [3, 5]
const at = (i: number) => `2026-${String(1 + (i % 12)).padStart(2, '0')}-${String(1 + (i % 28)).padStart(2, '0')} ${String(i % 24).padStart(2, '0')}:${String(i % 60).padStart(2, '0')}:00`

const transactions = Array.from({ length: TRANSACTIONS }, (_, i) =>
  Object.assign(new PaymentTransaction(), {
    id: (i * 7919) % TRANSACTIONS + 1,
    provider: i % 10 === 0 ? 2 : PAYBILLS[i % 2],
    status: i % 17 === 0 ? PaymentStatus.PAYMENT_PENDING : PaymentStatus.PAYMENT_COMPLETED,
    reference: `S${i.toString(36).toUpperCase().padStart(9, '0')}`,
    completed: at(i),
    amount: 1000 + (i % 300) * 10,
  }),
)
const payments = Array.from({ length: PAYMENTS }, (_, i) =>
  Object.assign(new RentPayment(), {
    id: i + 1,
    uid: i % 50 === 0 ? 0 : 1 + (i % 400),
    code: i % 25 === 0 ? `NOPAY${i}` : transactions[i * 2].reference,
    received: at(i),
  }),
)

const baseline = () => [...transactions].sort((a, b) => a.id - b.id)
const lists = () => ({ unmatched: unmatchedTransactions(transactions, PAYBILLS, payments), saved: savedWithoutTenant(payments, transactions) })

const measure = (rounds: number) =>
  timePair(
    { run: baseline, check: (sorted) => { if (sorted.length !== TRANSACTIONS) throw new Error('baseline lost transactions') } },
    { run: lists, check: (l) => { if (l.unmatched.length === 0 || l.saved.length === 0) throw new Error('the Unassigned lists came out empty') } },
    rounds,
  )

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `rent Unassigned lists, ${TRANSACTIONS} transactions against ${PAYMENTS} rental payments`,
  ['sorting the transactions by id', base],
  ['both Unassigned lists', full],
  ROUNDS,
  '5×',
)
