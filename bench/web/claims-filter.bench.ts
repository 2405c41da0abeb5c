// The claims page after a search keystroke: re-filtering and summarising
// 10,000 claimed payments (whose claims the page decoded once, when the
// window's list changed), against one pass that only decodes their claim
// bytes, measured in the same run. Prints the ratio; the target is within
// 2×. Run: npx tsx bench/web/claims-filter.bench.ts
import { PaymentClaim, PaymentClaims, PaymentTransaction } from '../../web/payments/records'
import { printPair, timePair } from './pair'
import { claimRows, claimSummary, decodePaymentClaims, filterClaimRows, type ClaimFilters } from '../../web/payments/claims/claims'

const N = 10_000
const ROUNDS = 31
const NAMES = ['WANJIRU KAMAU', 'OTIENO OUMA', 'ACHIENG ATIENO', 'KIPROP KIPTOO', 'NJERI WAMBUI', 'MWANGI KARIUKI', 'CHEBET JEPTOO', 'MUTUA MUSYOKA']
const USERS = new Map([[1, 'Wanjiku Admin'], [2, 'Otieno Manager'], [3, 'Akinyi Cashier']])
const pad = (n: number) => String(n).padStart(2, '0')

function payments(): PaymentTransaction[] {
  return Array.from({ length: N }, (_, i) => {
    const amount = 100 + ((i * 37) % 9_900)
    const claims = new PaymentClaims()
    const who = 1 + (i % 3)
    const part = i % 4 === 0 ? Math.round(amount / 2) : amount
    claims.claims.set(who, Object.assign(new PaymentClaim(), { uid: who, timestamp: 1_773_000_000_000 + i * 1000, total: part }))
    if (part !== amount) claims.claims.set(who === 3 ? 1 : who + 1, Object.assign(new PaymentClaim(), { uid: who === 3 ? 1 : who + 1, timestamp: 1_773_000_000_000 + i * 1000, total: (amount - part) / 2 }))
    const processed = `2026-03-${pad(1 + (i % 14))} ${pad(i % 24)}:${pad(i % 60)}:00`
    return Object.assign(new PaymentTransaction(), {
      id: i + 1, provider: 2, status: 100, amount, processed, completed: processed,
      name: NAMES[i % NAMES.length], phone: `07${String(10_000_000 + i * 7).slice(-8)}`, reference: `S${(i * 7919).toString(36).toUpperCase().padStart(9, 'Q')}`,
      details: claims.toBytes(),
    })
  })
}

const list = payments()
const rows = claimRows(list, 3, USERS)
const filters: ClaimFilters = { search: 'wa', claim: 'all', user: 'all' }

function decodeOnly(): number {
  let n = 0
  for (const t of list) n += decodePaymentClaims(t.details)?.claims.size ?? 0
  return n
}
function keystroke(): number {
  const kept = filterClaimRows(rows, filters)
  return claimSummary(kept, filters.user).withClaims
}

const measure = (rounds: number) =>
  timePair(
    { run: decodeOnly, check: (n) => { if (n === 0) throw new Error('nothing decoded') } },
    { run: keystroke, check: (n) => { if (n === 0) throw new Error('nothing kept') } },
    rounds,
  )

measure(5) // warm-up
const [base, full] = measure(ROUNDS)
printPair(
  `claims page, ${N} claimed payments, search "${filters.search}" (${filterClaimRows(rows, filters).length} kept)`,
  ['decoding every claim once', base],
  ['re-filter and summary per keystroke', full],
  ROUNDS,
  '2×',
)
